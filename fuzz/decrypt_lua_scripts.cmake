brem_fuzz(decrypt_lua_scripts ${CMAKE_CURRENT_LIST_DIR}/decrypt_lua_scripts.cpp DEPS brem_net)

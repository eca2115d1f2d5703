brem_fuzz(decode_lua_bytes ${CMAKE_CURRENT_SOURCE_DIR}/decode_lua_bytes.cpp DEPS brem_lua_host)

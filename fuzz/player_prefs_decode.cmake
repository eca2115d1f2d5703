brem_fuzz(player_prefs_decode "${CMAKE_CURRENT_LIST_DIR}/player_prefs_decode.cpp" MAX_LEN 262144
  DEPS brem_platform_engine ZLIB::ZLIB)

brem_fuzz(framework_settings ${CMAKE_CURRENT_LIST_DIR}/framework_settings.cpp MAX_LEN 262144
  DEPS brem_platform_framework ZLIB::ZLIB)

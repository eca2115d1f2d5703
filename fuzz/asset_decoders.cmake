brem_fuzz(asset_decoders ${CMAKE_CURRENT_LIST_DIR}/asset_decoders.cpp MAX_LEN 65536 DEPS brem_platform_framework)

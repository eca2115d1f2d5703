brem_fuzz(version_list ${CMAKE_CURRENT_LIST_DIR}/version_list.cpp MAX_LEN 65536 DEPS brem_platform_framework)
brem_fuzz(resource_pack ${CMAKE_CURRENT_LIST_DIR}/resource_pack.cpp MAX_LEN 65536 DEPS brem_platform_framework)

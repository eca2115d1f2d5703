brem_fuzz(kcp_input ${CMAKE_CURRENT_LIST_DIR}/kcp_input.cpp DEPS brem_platform_kcp)

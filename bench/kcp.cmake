brem_bench(kcp_bench ${CMAKE_CURRENT_LIST_DIR}/kcp_bench.cpp DEPS brem_net brem_platform_kcp brem_platform_framework)

brem_bench(network_framing_bench ${CMAKE_CURRENT_LIST_DIR}/network_framing_bench.cpp DEPS brem_net)
brem_bench(network_echo_bench ${CMAKE_CURRENT_LIST_DIR}/network_echo_bench.cpp DEPS brem_net brem_platform_framework)

brem_bench(kcp_bench ${CMAKE_CURRENT_LIST_DIR}/kcp_bench.cpp DEPS brem_net brem_platform_kcp brem_platform_framework)
# It runs the bremecho of its own build folder.
if(TARGET kcp_bench)
  add_dependencies(kcp_bench bremecho)
endif()

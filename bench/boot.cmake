brem_bench(boot_idle_frame_bench ${CMAKE_CURRENT_LIST_DIR}/boot_idle_frame_bench.cpp DEPS brem_shell)
if(TARGET boot_idle_frame_bench)
  target_compile_definitions(boot_idle_frame_bench PRIVATE BREM_DEMO="${CMAKE_SOURCE_DIR}/examples/demo")
endif()

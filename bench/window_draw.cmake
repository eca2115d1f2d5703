# The UI's draw cost in a window (software renderer, under Xvfb it starts)
# against the same frame headless.
brem_bench(window_draw_bench ${CMAKE_CURRENT_LIST_DIR}/window_draw_bench.cpp DEPS brem_platform_window brem_platform_exports)
if(TARGET window_draw_bench)
  target_compile_definitions(window_draw_bench PRIVATE BREM_BENCH_TILE="${CMAKE_CURRENT_LIST_DIR}/window_draw_tile.png")
endif()

brem_bench(timer_wheel_bench ${CMAKE_CURRENT_LIST_DIR}/timer_wheel_bench.cpp DEPS brem_timer)

brem_bench(scripting_calls "${CMAKE_CURRENT_SOURCE_DIR}/scripting_calls.cpp" DEPS brem_platform_scripting)

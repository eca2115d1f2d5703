# bremhost: runs a project (the demo when none is given).
add_executable(bremhost ${CMAKE_CURRENT_SOURCE_DIR}/bremhost_main.cpp)
target_compile_options(bremhost PRIVATE ${BREM_WARNINGS})
target_include_directories(bremhost PRIVATE "${CMAKE_SOURCE_DIR}")
target_compile_definitions(bremhost PRIVATE BREM_DEFAULT_PROJECT="${CMAKE_SOURCE_DIR}/examples/demo")
target_link_libraries(bremhost PRIVATE brem_shell)

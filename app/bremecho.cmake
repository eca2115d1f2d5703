# bremecho: a game server for tests and the demo, speaking the packet framing.
add_executable(bremecho "${CMAKE_CURRENT_SOURCE_DIR}/bremecho_main.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/bremecho_kcp.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/bremecho_websocket.cpp")
target_compile_options(bremecho PRIVATE ${BREM_WARNINGS})
target_include_directories(bremecho PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(bremecho PRIVATE brem_platform_kcp brem_net brem_platform_framework brem_platform_engine OpenSSL::SSL)

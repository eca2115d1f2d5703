# brempack: packs and seals scripts and resources. Every app/brempack_*.cpp is
# part of it; subcommands register in the table of brempack_main.cpp.
file(GLOB brempack_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/brempack_*.cpp")
add_executable(brempack ${brempack_sources})
target_compile_options(brempack PRIVATE ${BREM_WARNINGS})
target_include_directories(brempack PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(brempack PRIVATE brem_lua_host brem_net brem_platform_framework brem_platform_engine)

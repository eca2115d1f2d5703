# bremfleet: runs many bremhost clients here, on Slurm or as a Kubernetes job.
file(GLOB bremfleet_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bremfleet_*.cpp")
add_executable(bremfleet ${bremfleet_sources})
target_compile_options(bremfleet PRIVATE ${BREM_WARNINGS})
target_include_directories(bremfleet PRIVATE "${CMAKE_SOURCE_DIR}")
target_compile_definitions(bremfleet PRIVATE BREM_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(bremfleet PRIVATE brem_platform_framework nlohmann_json::nlohmann_json)

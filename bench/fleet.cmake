brem_bench(fleet_clients_bench ${CMAKE_CURRENT_LIST_DIR}/fleet_clients_bench.cpp DEPS nlohmann_json::nlohmann_json)
if(TARGET fleet_clients_bench)
  add_dependencies(fleet_clients_bench bremhost bremecho)
  target_compile_definitions(fleet_clients_bench PRIVATE BREM_BREMHOST="$<TARGET_FILE:bremhost>"
    BREM_BREMECHO="$<TARGET_FILE:bremecho>" BREM_BOTS="${CMAKE_SOURCE_DIR}/examples/bots")
endif()

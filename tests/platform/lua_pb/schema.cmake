# The descriptor sets the "pb" tests load, compiled by protoc at build time.
find_program(BREM_PROTOC protoc REQUIRED)
set(schema_dir "${CMAKE_SOURCE_DIR}/tests/platform/lua_pb/schema")
set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/lua_pb_schema")
file(MAKE_DIRECTORY "${out_dir}")
# name, include folder, proto file, extra protoc flags
set(sets
  "kinds|${schema_dir}|messages3.proto|--include_imports"
  "late|${schema_dir}|late.proto|"
  "extra|${schema_dir}|extra.proto|"
  "extra_v2|${schema_dir}/v2|extra.proto|")
set(outputs "")
foreach(entry IN LISTS sets)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 include)
  list(GET parts 2 proto)
  list(LENGTH parts count)
  set(flags "")
  if(count GREATER 3)
    list(GET parts 3 flags)
  endif()
  add_custom_command(OUTPUT "${out_dir}/${name}.pb"
    COMMAND "${BREM_PROTOC}" -I "${include}" -I "${schema_dir}" ${flags} -o "${out_dir}/${name}.pb" "${include}/${proto}"
    DEPENDS "${include}/${proto}" "${schema_dir}/kinds2.proto"
    COMMENT "protoc ${name}.pb" VERBATIM)
  list(APPEND outputs "${out_dir}/${name}.pb")
endforeach()
add_custom_target(lua_pb_test_schema DEPENDS ${outputs})
foreach(target platform_lua_pb_unit_tests platform_lua_pb_integration_tests)
  if(TARGET ${target})
    add_dependencies(${target} lua_pb_test_schema)
    target_compile_definitions(${target} PRIVATE
      BREM_PB_SCHEMA_OUT="${out_dir}" BREM_PB_SCHEMA_SRC="${schema_dir}" BREM_PROTOC="${BREM_PROTOC}")
  endif()
endforeach()
# One test reads a ".pb" script through the booted host's loader.
if(TARGET platform_lua_pb_unit_tests)
  target_link_libraries(platform_lua_pb_unit_tests PRIVATE brem_test_boot)
endif()

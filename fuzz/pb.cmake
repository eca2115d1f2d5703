# The pb family: descriptor sets, payloads and slice unpacking.
brem_fuzz(pb_load ${CMAKE_CURRENT_SOURCE_DIR}/pb_load.cpp DEPS brem_platform_lua_pb)
brem_fuzz(pb_slice_unpack ${CMAKE_CURRENT_SOURCE_DIR}/pb_slice_unpack.cpp DEPS brem_platform_lua_pb)
brem_fuzz(pb_decode ${CMAKE_CURRENT_SOURCE_DIR}/pb_decode.cpp DEPS brem_platform_lua_pb)
if(TARGET pb_decode)
  # The decode target reads the tests' schema, compiled here by protoc.
  find_program(BREM_PROTOC protoc REQUIRED)
  set(pb_schema_dir "${CMAKE_SOURCE_DIR}/tests/platform/lua_pb/schema")
  set(pb_schema "${CMAKE_CURRENT_BINARY_DIR}/pb_decode_schema.pb")
  add_custom_command(OUTPUT "${pb_schema}"
    COMMAND "${BREM_PROTOC}" -I "${pb_schema_dir}" --include_imports -o "${pb_schema}" "${pb_schema_dir}/messages3.proto"
    DEPENDS "${pb_schema_dir}/messages3.proto" "${pb_schema_dir}/kinds2.proto" VERBATIM)
  add_custom_target(pb_decode_schema DEPENDS "${pb_schema}")
  add_dependencies(pb_decode pb_decode_schema)
  target_compile_definitions(pb_decode PRIVATE BREM_PB_FUZZ_SCHEMA="${pb_schema}")
endif()

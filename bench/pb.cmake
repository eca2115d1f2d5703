# pb encode+decode from Lua against libprotobuf's generated classes.
if(NOT BREM_TESTS_THREADS_ONLY)
  find_package(Protobuf REQUIRED)
  find_program(BREM_PROTOC protoc REQUIRED)
  set(pb_bench_dir "${CMAKE_CURRENT_BINARY_DIR}/pb_bench")
  file(MAKE_DIRECTORY "${pb_bench_dir}")
  set(pb_bench_proto "${CMAKE_CURRENT_SOURCE_DIR}/pb_message.proto")
  add_custom_command(
    OUTPUT "${pb_bench_dir}/pb_message.pb.cc" "${pb_bench_dir}/pb_message.pb.h" "${pb_bench_dir}/pb_message.pb"
    COMMAND "${BREM_PROTOC}" -I "${CMAKE_CURRENT_SOURCE_DIR}" --cpp_out "${pb_bench_dir}"
            -o "${pb_bench_dir}/pb_message.pb" "${pb_bench_proto}"
    DEPENDS "${pb_bench_proto}" VERBATIM)
  brem_bench(pb_codec_bench "${CMAKE_CURRENT_SOURCE_DIR}/pb_codec_bench.cpp" DEPS brem_platform_lua_pb protobuf::libprotobuf)
  target_sources(pb_codec_bench PRIVATE "${pb_bench_dir}/pb_message.pb.cc")
  target_include_directories(pb_codec_bench PRIVATE "${pb_bench_dir}")
  target_compile_definitions(pb_codec_bench PRIVATE BREM_PB_BENCH_SCHEMA="${pb_bench_dir}/pb_message.pb")
endif()

brem_bench(web_download_bench ${CMAKE_CURRENT_LIST_DIR}/web_download_bench.cpp DEPS brem_platform_framework)
if(TARGET web_download_bench)
  # The threading test server it downloads from.
  target_compile_definitions(web_download_bench PRIVATE BREM_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# Helpers shared by every folder of the tree.

set(BREM_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Woverloaded-virtual -Wnull-dereference -Wformat=2)

# Calls of std::move, std::forward and their kin compile to what they do
# instead of to one more function per type, which unoptimised builds of
# template-heavy code otherwise spend much of their time on (GCC 12 and later).
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-ffold-simple-inlines BREM_FOLD_SIMPLE_INLINES)
if(BREM_FOLD_SIMPLE_INLINES)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-ffold-simple-inlines>)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/precompiled.cmake)

# brem_library(NAME folder/target DEPS ...): one static library per folder, built
# from every source file of the folder. Headers are included as
# "folder/file.hpp" from the top of the tree.
function(brem_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${BREM_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  brem_precompile(${name})
endfunction()

option(BREM_TESTS_THREADS_ONLY "Build only the test programs with tests labelled threads (tsan)" OFF)

# brem_tests(FOLDER DEPS ...): the unit tests of a folder are every *_test.cpp in
# tests/<folder>; files named *_integration_test.cpp (tests that start real peers)
# go to a second binary labelled "integration". The folder's *_support.cpp files
# build once and serve both binaries; every test program links the shared
# support of tests/support.
#
# The tests of program <folder>_<kind>_tests that start threads are named by
# the list BREM_THREAD_TESTS_<folder>_<kind> of GoogleTest filter patterns
# ("*" for all), set by the caller; they also carry the label "threads". With
# BREM_TESTS_THREADS_ONLY only programs with such tests are built.
function(brem_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  string(REPLACE "/" "_" stem "${folder}")
  set(dir "${CMAKE_SOURCE_DIR}/tests/${folder}")
  file(GLOB all CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  file(GLOB integration CONFIGURE_DEPENDS "${dir}/*_integration_test.cpp")
  file(GLOB support CONFIGURE_DEPENDS "${dir}/*_support.cpp")
  set(unit ${all})
  if(integration)
    list(REMOVE_ITEM unit ${integration})
  endif()
  if(BREM_TESTS_THREADS_ONLY)
    foreach(kind unit integration)
      if(NOT BREM_THREAD_TESTS_${stem}_${kind})
        set(${kind} "")
      endif()
    endforeach()
    if(NOT unit AND NOT integration)
      return()
    endif()
  endif()
  set(deps ${ARG_DEPS} brem_test_support GTest::gmock GTest::gtest)
  if(support)
    set(support_target "${stem}_test_support")
    add_library(${support_target} OBJECT ${support})
    target_compile_options(${support_target} PRIVATE ${BREM_WARNINGS})
    target_include_directories(${support_target} PRIVATE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${support_target} PUBLIC ${deps})
    brem_precompile(${support_target} TEST)
    list(PREPEND deps ${support_target})
  endif()
  foreach(kind unit integration)
    if(NOT ${kind})
      continue()
    endif()
    set(target "${stem}_${kind}_tests")
    add_executable(${target} ${${kind}})
    target_compile_options(${target} PRIVATE ${BREM_WARNINGS})
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ${deps} GTest::gtest_main)
    brem_precompile(${target} TEST)
    list(JOIN BREM_THREAD_TESTS_${stem}_${kind} ":" threads)
    if(NOT threads)
      brem_discover_tests(${target} "*" ${kind} FALSE)
    elseif(threads STREQUAL "*")
      brem_discover_tests(${target} "*" ${kind} TRUE)
    else()
      if(NOT BREM_TESTS_THREADS_ONLY)
        brem_discover_tests(${target} "-${threads}" ${kind} FALSE)
      endif()
      brem_discover_tests(${target} "${threads}" ${kind} TRUE)
    endif()
  endforeach()
endfunction()

# Registers the tests of TARGET that FILTER (GoogleTest's syntax) selects,
# labelled KIND, and also "threads" when THREADS is true.
function(brem_discover_tests target filter kind threads)
  set(list "${target}_TESTS")
  if(threads)
    set(list "${target}_THREAD_TESTS")
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    TEST_FILTER "${filter}"
    TEST_LIST ${list}
    PROPERTIES LABELS ${kind} ENVIRONMENT "BREM_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
  if(threads)
    # The discovery writes each property value as one word, so a list of
    # labels comes apart; CTest reads this file after the discovered tests.
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_threads_label.cmake")
    file(WRITE "${file}" "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES LABELS \"${kind};threads\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
  endif()
endfunction()

# brem_bench(NAME SOURCE DEPS ...): a benchmark program; built by every preset
# but tsan, run by hand.
function(brem_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(BREM_TESTS_THREADS_ONLY)
    return()
  endif()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${BREM_WARNINGS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# brem_fuzz(NAME SOURCE [MAX_LEN BYTES] DEPS ...): a libFuzzer target; MAX_LEN
# raises libFuzzer's default input size of 4,096 bytes. Without BREM_FUZZ it is
# linked with a replay main and CTest runs it over fuzz/corpus/NAME, except in
# the tsan preset, which runs only the tests labelled threads.
function(brem_fuzz name source)
  cmake_parse_arguments(ARG "" "MAX_LEN" "DEPS" ${ARGN})
  if(BREM_TESTS_THREADS_ONLY AND NOT BREM_FUZZ)
    return()
  endif()
  if(BREM_FUZZ)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(ARG_MAX_LEN)
      target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/fuzz/max_len.cpp")
      target_compile_definitions(${name} PRIVATE BREM_FUZZ_MAX_LEN="${ARG_MAX_LEN}")
    endif()
  else()
    # One replay main for all targets, compiled once.
    if(NOT TARGET brem_fuzz_replay_main)
      add_library(brem_fuzz_replay_main OBJECT "${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp")
    endif()
    add_executable(${name} ${source} $<TARGET_OBJECTS:brem_fuzz_replay_main>)
    add_test(NAME fuzz_replay_${name}
      COMMAND ${name} "${CMAKE_SOURCE_DIR}/fuzz/corpus/${name}")
    set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS unit)
  endif()
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

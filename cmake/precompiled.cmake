# Precompiled headers: most of a translation unit's compile time went to
# parsing the same heavy headers again: the standard library, GoogleTest and
# GMock in tests, the Lua binding's templates where types are exported.
#
# brem_precompile(TARGET [TEST]) gives TARGET the precompiled headers that fit
# it: the standard library headers the tree uses most; with them the
# binding's public headers when it links the binding (and is not the binding
# itself), GoogleTest and GMock when it is a test program or test library
# (TEST).
#
# GCC takes a precompiled header only when it was built with the options of
# the translation unit that uses it (-fPIC and -fPIE differ), so each set of
# headers is built once per kind of position-independent code, in a host
# target of its own, and every user reuses it.
#
# The headers come in ahead of each source's own includes, so a missing
# include of one of them goes unnoticed; configure with
# -DBREM_PRECOMPILED_HEADERS=OFF to build every source on its own includes.

option(BREM_PRECOMPILED_HEADERS "Use precompiled headers" ON)

set(BREM_PCH_STD_HEADERS
  <algorithm> <any> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <deque> <exception>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <sstream> <stdexcept>
  <string> <string_view> <system_error> <thread> <typeindex> <unordered_map> <variant> <vector>)
set(BREM_PCH_TEST_HEADERS <gmock/gmock.h> <gtest/gtest.h>)
set(BREM_PCH_BINDING_HEADERS "${CMAKE_SOURCE_DIR}/platform/scripting/scripting.hpp")

# ccache caches translation units built with a precompiled header only when
# it may ignore the header's timestamps and the compiler's __DATE__ macros.
if(BREM_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()

# True in OUT when TARGET links LIBRARY, directly or through other targets.
function(_brem_links target library out)
  set(found FALSE)
  set(pending ${target})
  set(seen "")
  while(pending AND NOT found)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    if(links)
      if(library IN_LIST links)
        set(found TRUE)
      endif()
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The host of one set of headers for one kind of position-independent code
# (PIE for programs, PIC for libraries), made on first use.
function(_brem_pch_host kind pic out)
  set(host "brem_pch_${kind}_${pic}")
  if(NOT TARGET ${host})
    # CMake builds a target's precompiled headers along with its sources; the
    # host has one empty source for that.
    set(source "${CMAKE_BINARY_DIR}/precompiled/${host}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// The precompiled headers of ${host} are built with this file.\n")
    add_library(${host} OBJECT "${source}")
    target_compile_options(${host} PRIVATE ${BREM_WARNINGS})
    if(pic STREQUAL "pie")
      set_target_properties(${host} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${host} PRIVATE -fPIE)
    endif()
    set(headers ${BREM_PCH_STD_HEADERS})
    if(kind MATCHES "binding")
      target_link_libraries(${host} PRIVATE brem_platform_scripting)
      list(APPEND headers ${BREM_PCH_BINDING_HEADERS})
    endif()
    if(kind MATCHES "tests")
      target_link_libraries(${host} PRIVATE GTest::gmock GTest::gtest)
      list(APPEND headers ${BREM_PCH_TEST_HEADERS})
    endif()
    target_precompile_headers(${host} PRIVATE ${headers})
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

function(brem_precompile target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  if(NOT BREM_PRECOMPILED_HEADERS)
    return()
  endif()
  set(kind "")
  if(NOT target STREQUAL "brem_platform_scripting" AND TARGET brem_platform_scripting)
    _brem_links(${target} brem_platform_scripting binding)
    if(binding)
      set(kind "binding")
    endif()
  endif()
  if(ARG_TEST)
    string(APPEND kind "tests")
  endif()
  if(kind STREQUAL "")
    set(kind "std")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(pic "pie")
  elseif(ARG_TEST)
    # A test library goes only into test programs: built as they are, it
    # shares their precompiled headers.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE -fPIE)
    set(pic "pie")
  else()
    set(pic "pic")
  endif()
  _brem_pch_host(${kind} ${pic} host)
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

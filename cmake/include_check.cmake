# Keeps Lua's C API and the binding's internals behind platform/scripting, and SDL
# behind platform/window:
#
#   - outside platform/scripting, only the folders in BREM_LUA_C_API_USERS
#     include Lua's C headers (or the binding's wrapper of them);
#   - nothing outside platform/scripting includes a platform/scripting/detail/
#     header;
#   - SDL's headers are included by platform/window's sources (and its
#     internal sdl_painter.hpp) only;
#   - no header of platform/scripting other than the wrapper and the
#     sources-only detail/state.hpp reaches Lua's C headers, even through
#     other headers, so that the public headers never pull them in.
#
# Included from CMakeLists.txt, it registers itself as a test; CTest runs it as
#   cmake -DBREM_SOURCE_DIR=<tree> -DBREM_BINARY_DIR=<build> -P include_check.cmake

# Who may include Lua's C headers outside the binding: native Lua modules, the
# binding's own tests, and the benchmarks' hand-written baselines.
set(BREM_LUA_C_API_USERS
  platform/lua_pb
  tests/platform/scripting
  bench
)
set(BREM_LUA_C_HEADERS lua.h lua.hpp lauxlib.h lualib.h luaconf.h)
set(BREM_LUA_WRAPPERS platform/scripting/lua_headers.hpp platform/scripting/detail/state.hpp)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME include_check
    COMMAND "${CMAKE_COMMAND}" "-DBREM_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "-DBREM_BINARY_DIR=${CMAKE_BINARY_DIR}"
            -P "${CMAKE_CURRENT_LIST_FILE}")
  set_tests_properties(include_check PROPERTIES LABELS unit)
  return()
endif()
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE files RELATIVE "${BREM_SOURCE_DIR}"
  "${BREM_SOURCE_DIR}/*.hpp" "${BREM_SOURCE_DIR}/*.cpp" "${BREM_SOURCE_DIR}/*.h" "${BREM_SOURCE_DIR}/*.c")
file(RELATIVE_PATH binary "${BREM_SOURCE_DIR}" "${BREM_BINARY_DIR}")
list(FILTER files EXCLUDE REGEX "^(build/|\\.git/)")
if(NOT binary MATCHES "^\\.\\.")
  list(FILTER files EXCLUDE REGEX "^${binary}/")
endif()

set(problems "")
set(lua_includers "")
foreach(file IN LISTS files)
  file(STRINGS "${BREM_SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(inside_binding FALSE)
  if(file MATCHES "^platform/scripting/")
    set(inside_binding TRUE)
  endif()
  set(may_use_lua ${inside_binding})
  foreach(folder IN LISTS BREM_LUA_C_API_USERS)
    if(file MATCHES "^${folder}/")
      set(may_use_lua TRUE)
    endif()
  endforeach()
  set(local "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" included "${line}")
    get_filename_component(name "${included}" NAME)
    if(name IN_LIST BREM_LUA_C_HEADERS OR included IN_LIST BREM_LUA_WRAPPERS)
      list(APPEND lua_includers ${file})
      string(MAKE_C_IDENTIFIER "${file}" key)
      set(lua_${key} ${included})
      if(NOT may_use_lua)
        list(APPEND problems "${file} includes Lua's C API (${included})")
      endif()
    endif()
    # SDL stays inside platform/window's sources and its one internal header.
    if(name MATCHES "^SDL.*\\.h$" OR included STREQUAL "platform/window/sdl_painter.hpp")
      if(NOT file MATCHES "^platform/window/" OR
         (file MATCHES "\\.hpp$" AND NOT file STREQUAL "platform/window/sdl_painter.hpp"))
        list(APPEND problems "${file} includes SDL (${included}); only platform/window's sources may")
      endif()
    endif()
    if(included MATCHES "^platform/scripting/detail/" AND NOT inside_binding)
      list(APPEND problems "${file} includes the binding's internal ${included}")
    endif()
    if(EXISTS "${BREM_SOURCE_DIR}/${included}")
      list(APPEND local ${included})
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${file}" key)
  set(includes_${key} ${local})
endforeach()

# The headers that reach Lua's C API, found by spreading from the files that
# include it directly to the files that include those.
set(reaching ${lua_includers})
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(file IN LISTS files)
    if(file IN_LIST reaching)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${file}" key)
    foreach(included IN LISTS includes_${key})
      if(included IN_LIST reaching)
        list(APPEND reaching ${file})
        set(via_${key} ${included})
        set(changed TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

foreach(file IN LISTS reaching)
  if(file MATCHES "^platform/scripting/.*\\.hpp$" AND NOT file IN_LIST BREM_LUA_WRAPPERS)
    set(path ${file})
    set(step ${file})
    string(MAKE_C_IDENTIFIER "${step}" key)
    while(DEFINED via_${key})
      set(step ${via_${key}})
      string(APPEND path " -> ${step}")
      string(MAKE_C_IDENTIFIER "${step}" key)
    endwhile()
    string(APPEND path " -> ${lua_${key}}")
    list(APPEND problems "${file} pulls in Lua's C API: ${path}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "include check failed:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "include check: ${count} files, Lua's C API and the binding's internals stay behind platform/scripting, SDL behind platform/window")

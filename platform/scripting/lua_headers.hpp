#pragma once

// Lua's C API. Only the binding's own sources, native Lua modules, the
// binding's tests and the benchmarks' hand-written baselines include it (the
// include check in cmake/include_check.cmake keeps it so); everything else
// reaches Lua through the binding's public headers.
//
// Debian's Lua 5.4 is compiled as C: lua_error unwinds with longjmp, so no C++
// object with a destructor may be live in a frame when a Lua error is raised.
#include <lua.hpp>

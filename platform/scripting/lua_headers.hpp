#pragma once

// Debian's Lua 5.4 is compiled as C: lua_error unwinds with longjmp, so no C++
// object with a destructor may be live in a frame when a Lua error is raised.
#include <lua.hpp>

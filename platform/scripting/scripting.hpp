#pragma once

// The Lua binding: environment, type registration, held Lua values.
#include "platform/scripting/builtin_modules.hpp"
#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/environment.hpp"
#include "platform/scripting/lua_error.hpp"
#include "platform/scripting/lua_value.hpp"
#include "platform/scripting/traceback.hpp"

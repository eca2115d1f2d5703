#pragma once

// Every converter, in a fixed order over the forward header. Each converter
// builds on convert_fwd.hpp (and shared helpers) only, never on another
// converter: their specializations all have to be visible before any of them
// is instantiated, and this header is where that happens.

#include "platform/scripting/detail/convert_fwd.hpp"
#include "platform/scripting/detail/transfer.hpp"
#include "platform/scripting/lua_value.hpp"

// clang-format off
#include "platform/scripting/detail/convert_number.hpp"    // booleans, numbers, enumerations, times
#include "platform/scripting/detail/convert_text.hpp"      // text and bytes
#include "platform/scripting/detail/convert_any.hpp"       // optionals, held Lua values, std::any, types
#include "platform/scripting/detail/convert_object.hpp"    // registered classes
#include "platform/scripting/detail/convert_list.hpp"      // native lists
#include "platform/scripting/detail/convert_callback.hpp"  // callbacks
#include "platform/scripting/detail/convert_table.hpp"     // maps and JSON values, as tables
// clang-format on

#include "platform/scripting/detail/primitive.hpp"

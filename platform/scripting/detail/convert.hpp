#pragma once

// Every converter, in a fixed order over the forward header. Each converter
// builds on convert_fwd.hpp (and shared helpers) only, never on another
// converter: their specializations all have to be visible before any of them
// is instantiated, and this header is where that happens.

#include "platform/scripting/lua_value.hpp"

#include "platform/scripting/detail/convert_fwd.hpp"
#include "platform/scripting/detail/transfer.hpp"

#include "platform/scripting/detail/convert_number.hpp"
#include "platform/scripting/detail/convert_text.hpp"
#include "platform/scripting/detail/convert_any.hpp"
#include "platform/scripting/detail/convert_object.hpp"
#include "platform/scripting/detail/convert_list.hpp"
#include "platform/scripting/detail/convert_callback.hpp"

#include "platform/scripting/detail/primitive.hpp"

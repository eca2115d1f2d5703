#pragma once

#include <functional>
#include <string_view>

namespace scripting {

// The binding logs through a hook the host connects (the framework log); with
// no hook, `print` writes to stdout as in plain Lua and other records are dropped.
enum class LogLevel { Info, Warning, Error };
using LogHook = std::function<void(LogLevel level, std::string_view message)>;

}  // namespace scripting

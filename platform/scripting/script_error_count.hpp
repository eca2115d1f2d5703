#pragma once

#include <cstdint>

namespace scripting {

// Script errors of this process: calls into Lua that ended in an error and
// chunks that did not compile, caught by a script's pcall or not. Any thread.
std::int64_t ScriptErrorCount() noexcept;
void CountScriptError() noexcept;

}  // namespace scripting

#pragma once

#include <string>

namespace scripting {

// The Lua traceback of the script that calls the running native code
// ("stack traceback:" and a tab-indented line per Lua frame, innermost first,
// as Lua's own tracebacks read), or the empty text when no script calls into
// native code on this thread. Raises nothing into Lua and calls no Lua code.
std::string CurrentTraceback();

}  // namespace scripting

#pragma once

#include <stdexcept>
#include <string>

namespace scripting {

// A failure inside the Lua environment seen from native code: a Lua error in a
// chunk or a call (the message carries the Lua traceback), a call on a disposed
// environment, or a call from a thread other than the environment's.
class LuaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace scripting

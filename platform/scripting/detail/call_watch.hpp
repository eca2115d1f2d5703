#pragma once

struct lua_State;

namespace scripting::detail {

// Raises MESSAGE (a text that lives for the process) in the outermost native
// call into Lua that runs at this moment, at its next instruction, so the
// error carries its traceback; nothing (and false) when no call runs. Safe to
// call from a signal handler or from Lua's allocator.
bool RaiseInRunningScript(const char* message) noexcept;

// Marks the outermost call from native code into Lua while it runs, so that
// InterruptRunningScript reaches it; on leaving it drops an interruption
// that came too late for the call. Main thread only.
class CallWatch {
 public:
  explicit CallWatch(lua_State* L) noexcept;
  ~CallWatch();
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

 private:
  lua_State* L_;
};

}  // namespace scripting::detail

#pragma once

struct lua_State;

namespace scripting::detail {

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

#pragma once

struct lua_State;

namespace scripting::detail {

// The state of the script whose call into native code runs on this thread
// now, or null; only the thread that runs Lua ever sets it.
extern constinit thread_local lua_State* calling_script;

// Marks a call from a script into native code while it runs. Native calls
// return their errors instead of raising them, so no longjmp skips this.
class CallingScript {
 public:
  explicit CallingScript(lua_State* L) noexcept : outer_(calling_script) { calling_script = L; }
  ~CallingScript() { calling_script = outer_; }
  CallingScript(const CallingScript&) = delete;
  CallingScript& operator=(const CallingScript&) = delete;

 private:
  lua_State* outer_;
};

}  // namespace scripting::detail

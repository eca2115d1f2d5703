#include "platform/scripting/interrupt.hpp"

#include <atomic>
#include <cstdint>

#include "platform/scripting/detail/call_watch.hpp"
#include "platform/scripting/detail/state.hpp"

namespace scripting {

namespace {

// The state of the outermost native call into Lua, or null; each such call
// has a number of its own, and an interruption names the call it is for.
// Lock-free atomics only: a signal handler reads and writes them. Only the
// main thread writes running_state and running_call, so it publishes them
// with plain stores (release) instead of locked instructions: every call from
// native code into Lua passes here.
std::atomic<lua_State*> running_state{nullptr};
std::atomic<std::uint64_t> running_call{0};
std::atomic<std::uint64_t> interrupted_call{0};
std::atomic<const char*> raised_message{"interrupted"};
static_assert(std::atomic<lua_State*>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
int depth = 0;  // main thread only

void InterruptHook(lua_State* L, lua_Debug* /*where*/) {
  lua_sethook(L, nullptr, 0, 0);
  // A hook set for a call that ended before it fired is dropped unused.
  if (running_state.load() == L && interrupted_call.load() == running_call.load()) {
    luaL_error(L, "%s", raised_message.load());
  }
}

}  // namespace

void InterruptRunningScript() noexcept {
  detail::RaiseInRunningScript("interrupted");
}

namespace detail {

bool RaiseInRunningScript(const char* message) noexcept {
  lua_State* L = running_state.load(std::memory_order_acquire);
  if (L == nullptr) {
    return false;
  }
  raised_message.store(message);
  interrupted_call.store(running_call.load(std::memory_order_relaxed), std::memory_order_release);
  // Lua allows setting a hook from a signal handler; it fires at the next
  // instruction, call or return of the running function.
  lua_sethook(L, InterruptHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
  return true;
}

CallWatch::CallWatch(lua_State* L) noexcept : L_(L) {
  if (depth++ == 0) {
    running_call.store(running_call.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    running_state.store(L, std::memory_order_release);
  }
}

CallWatch::~CallWatch() {
  if (--depth == 0) {
    running_state.store(nullptr, std::memory_order_release);
    // Only an interruption of this call can have left the hook set; one that
    // arrives later is dropped by the hook itself.
    if (interrupted_call.load(std::memory_order_acquire) == running_call.load(std::memory_order_relaxed) &&
        lua_gethook(L_) == InterruptHook) {
      lua_sethook(L_, nullptr, 0, 0);
    }
  }
}

}  // namespace detail

}  // namespace scripting

#pragma once

// The Lua environment of the host.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scripting/builtin_modules.hpp"
#include "platform/scripting/detail/native_call.hpp"
#include "platform/scripting/detail/transfer.hpp"
#include "platform/scripting/log_hook.hpp"
#include "platform/scripting/lua_value.hpp"

struct lua_State;

namespace scripting {

struct EnvironmentOptions {
  // Lua does not verify bytecode: allow binary chunks only for trusted, sealed
  // script bundles.
  bool allow_binary_chunks = false;
  // os.execute, io.popen and package.loadlib: downloaded scripts must not run
  // programs or load native code on the player's machine.
  bool allow_commands = false;
  // The whole debug library (it can break the binding's assumptions); without
  // it scripts get debug.traceback and debug.getinfo only.
  bool allow_debug = false;
  // Bytes the Lua state may hold; beyond it allocations fail with Lua's "not
  // enough memory" error. 0: no limit.
  std::size_t memory_limit = 0;
  // Receives print() and Lua warnings; without it print writes to stdout.
  LogHook log;
};

// The one Lua state of the host, with every registered type exported and the
// built-in modules preloaded. Used on the thread that created it; other
// threads hand their work to the main thread. After Dispose every reference
// native code still holds is inert: releasing it does nothing, using it
// raises LuaError.
class LuaEnvironment {
 public:
  explicit LuaEnvironment(EnvironmentOptions options = {});
  ~LuaEnvironment();
  LuaEnvironment(const LuaEnvironment&) = delete;
  LuaEnvironment& operator=(const LuaEnvironment&) = delete;

  void Dispose() noexcept;
  bool IsDisposed() const noexcept;
  // The raw state, for native modules; null once disposed.
  lua_State* State() const noexcept;

  LuaValue GetGlobal(std::string_view name) const;
  // A value by dotted path from the global table ("UIClass.Login"); nil when a
  // step is missing or not indexable.
  LuaValue GetPath(std::string_view path) const;
  template <class T>
  void SetGlobal(std::string_view name, const T& value);

  // Loaders are asked in the order they were added, after the built-in modules.
  void AddLoader(ModuleLoader loader);

  // Runs source text as one chunk; chunk names read as file names in messages.
  // Returns the chunk's results (none when it returned nothing); throws
  // LuaError with the message and the traceback.
  LuaResults DoString(std::string_view code, std::string_view chunk_name);
  // Runs a byte chunk: text, or precompiled Lua where the options allow it.
  LuaResults DoBytes(std::span<const std::uint8_t> bytes, std::string_view chunk_name);

  // Calls the global when it is a function; otherwise does nothing and gives
  // none.
  template <class... A>
  LuaResults Call(std::string_view global, A&&... args);

  // Releases the native objects that finalizers queued and the references
  // other threads dropped (not a collection, except after a script was
  // stopped near the memory limit); cheap when nothing waits. Call
  // it at the end of every frame and at other safe points, never inside a
  // native iteration. Returns how many it released.
  std::size_t Cleanup();
  // The periodic clean-up: one step of Lua's incremental collector, so that
  // objects scripts dropped are finalized even when scripts make little Lua
  // garbage (Lua does not see native memory), then Cleanup. Not a full
  // collection. Returns how many it released.
  std::size_t PeriodicCleanup();
  // The end of a frame: one step of Lua's incremental collector when native
  // objects were handed to scripts since the last one (Lua counts only their
  // small userdata), then Cleanup.
  std::size_t FrameCleanup();
  // A full collection, then the clean-up.
  void FullCollect();
  std::size_t MemoryInUse() const;

 private:
  LuaResults RunChunk(const char* data, std::size_t size, std::string_view chunk_name, const char* mode);

  std::shared_ptr<detail::Anchor> anchor_;
  std::unique_ptr<detail::Context> context_;
};

template <class T>
void LuaEnvironment::SetGlobal(std::string_view name, const T& value) {
  detail::NativeCall call(*anchor_, 4);
  call.PushFunction(detail::SetGlobalThunk);
  call.PushPointer(&name);
  detail::PushArgument(call.State(), call.Ctx(), value);
  call.Invoke(2, 0);
}

template <class... A>
LuaResults LuaEnvironment::Call(std::string_view global, A&&... args) {
  LuaValue function = GetGlobal(global);
  if (!function.IsFunction()) {
    return {};
  }
  return function.Call(std::forward<A>(args)...);
}

}  // namespace scripting

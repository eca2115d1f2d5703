#pragma once

// Internals shared by the binding's templates: the per-state context, the
// userdata layout of native objects, and the staging of values whose push
// allocates (and so may raise) until no C++ frame with destructors is live.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/bytes.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/thread_identity.hpp"
#include "platform/scripting/builtin_modules.hpp"
#include "platform/scripting/detail/calling_script.hpp"
#include "platform/scripting/detail/members.hpp"
#include "platform/scripting/log_hook.hpp"
#include "platform/scripting/type_info.hpp"

namespace scripting::detail {

// A C function as Lua calls it (lua_CFunction).
using CFunction = int (*)(lua_State* L);

// A reference that refers to nothing (LUA_NOREF).
inline constexpr int kNoRef = -2;

// Slots of the binding's tables on the vault's stack.
enum VaultSlot : int {
  kReferences = 1,   // references native code holds (luaL_ref)
  kObjects,          // TypeInfo* -> (native address -> userdata, weak values)
  kFunctions,        // function identity -> function, weak values
  kClasses,          // TypeInfo* -> class table
  kMetatables,       // TypeInfo* -> instance metatable
  kHolderMetatable,  // of the userdata that keep native callables alive
  kVaultSlots = kHolderMetatable,
};

// A conversion failure of one argument; becomes "bad argument #n to 'f' (...)".
class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Userdata of every native object or value pushed to Lua.
struct Box {
  std::uintptr_t tag;                   // Context::Tag of this box: the binding's own
  const TypeInfo* type;                 // null once finalized
  void* object;                         // an object of exactly `type`
  const engine::Object* engine_object;  // engine objects: valid while `weak` is
  std::shared_ptr<void> strong;         // records, and objects Lua owns
  std::weak_ptr<engine::Object> weak;   // engine objects
};

// Room for a value type's copy after the Box header.
inline void* ValueStorage(Box* box, std::size_t align) noexcept {
  auto address = reinterpret_cast<std::uintptr_t>(box + 1);
  address = (address + align - 1) / align * align;
  return reinterpret_cast<void*>(address);
}

// A value pushed after the native frames have unwound: a nil placeholder at
// `slot` is replaced by it.
struct Staged {
  enum class Kind : std::uint8_t { String, Object, Value, Closure, Class, Table };
  static constexpr std::size_t kInlineValue = 64;

  Kind kind = Kind::String;
  int slot = 0;
  std::string text;
  const TypeInfo* type = nullptr;
  void* object = nullptr;     // Object: the object; Value: heap copy (when not inline)
  const void* key = nullptr;  // identity in the object cache
  const engine::Object* engine_object = nullptr;
  std::shared_ptr<void> strong;  // Table: the TableData
  std::weak_ptr<engine::Object> weak;
  bool inline_value = false;
  alignas(16) unsigned char value[kInlineValue];
  CFunction function = nullptr;  // Closure: called with the holder as upvalue 1
};

// The staged values of the native calls in progress, innermost last. Entries
// keep their address while later ones are added (nested calls) or removed.
class StageList {
 public:
  std::size_t size() const noexcept { return size_; }
  Staged& operator[](std::size_t index) noexcept { return entries_[index]; }
  Staged& emplace_back() {
    Staged& staged = entries_.emplace_back();
    ++size_;
    return staged;
  }
  void pop_back() noexcept {
    entries_.pop_back();
    --size_;
  }

 private:
  std::deque<Staged> entries_;
  std::size_t size_ = 0;  // the deque computes its size; calls ask it often
};

class Context;

using engine::ThisThread;

// What references held by native code share: the state while it is open and
// the thread that may use it.
struct Anchor {
  lua_State* state = nullptr;  // null once disposed
  Context* context = nullptr;
  const void* owner = nullptr;  // ThisThread() of that thread
  std::mutex mutex;             // guards the two below
  bool closed = false;
  std::vector<int> foreign_releases;  // registry references dropped on other threads
  // Set with foreign_releases filled: the drain at each frame's end skips the
  // lock when nothing waits.
  std::atomic<bool> foreign_pending = false;
};

[[noreturn]] void ThrowUnusable(const Anchor& anchor);

// The state that an anchor names, for a call from native code: throws LuaError
// when the environment is disposed or when called off its thread.
inline lua_State* UsableState(const Anchor& anchor) {
  if (ThisThread() != anchor.owner || anchor.state == nullptr) [[unlikely]] {
    ThrowUnusable(anchor);
  }
  return anchor.state;
}

// What Lua's allocator counts against the environment's memory limit.
struct MemoryBudget {
  std::size_t limit = 0;  // 0: none
  std::size_t used = 0;
  // A running script was told to stop near the limit; cleared when memory
  // falls back below the stop line or after the collection that follows.
  bool stop_raised = false;
};

class Context {
 public:
  // The context of a state the binding created (kept in its extra space).
  static Context& Of(lua_State* L) noexcept;

  std::shared_ptr<Anchor> anchor;
  StageList stage;
  std::vector<std::shared_ptr<void>> releases;  // queued by finalizers
  // Userdata holding native objects made since the last clean-up: Lua counts
  // only their small boxes, so the clean-up moves its collector on for them.
  std::size_t native_boxes_made = 0;
  std::string error;  // of the failed native call
  bool error_has_position = false;
  bool allow_binary_chunks = false;
  bool allow_commands = false;
  bool allow_debug = false;
  MemoryBudget memory;
  LogHook log;
  // By the address of the type's type_info, which costs no hashing of its
  // name; a type with two type_info objects just has two entries.
  std::unordered_map<const std::type_info*, const TypeInfo*> dynamic_types;
  // Staged arguments of the native call being started (see NativeCall).
  std::size_t pending_base = 0;
  int pending_offset = 0;
  // require: the custom loaders, and the script being loaded.
  std::vector<ModuleLoader> loaders;
  base::Bytes module_bytes;
  std::string module_chunk;
  std::string warning;  // pieces of a Lua warning
  bool warnings_on = true;

  // A thread that never runs, anchored at the bottom of the main thread's
  // stack, whose own stack holds the binding's tables (the slots below):
  // no script reaches them, not even through debug.getregistry().
  lua_State* vault = nullptr;
  // Marks the binding's userdata (Tag): a random secret scripts never see.
  std::uintptr_t secret = 0;
  std::uintptr_t Tag(const void* box) const noexcept {
    return secret ^ reinterpret_cast<std::uintptr_t>(box);
  }

  // The address that marks the binding's class metatables (at index 1).
  const char class_marker = 0;

  Staged& Stage(int slot);
  void Truncate(std::size_t size) noexcept;
  void SetError(std::string_view message, bool with_position) noexcept;
  void Log(LogLevel level, std::string_view message) const noexcept;
  // Finalizers never release native objects themselves: the release waits for
  // a safe point (DrainReleases), outside any native iteration.
  void QueueRelease(std::shared_ptr<void>&& object) noexcept;
  const TypeInfo* DynamicType(const std::type_info& type);
  // Runs every queued release; returns how many ran.
  std::size_t DrainReleases() noexcept;
};

// Pushes the staged values of a native call (replacing their placeholders)
// and returns `results`, or raises the call's error when `results` is -1.
// Must be called from the lua_CFunction itself, with no C++ object alive.
int FinishStaged(lua_State* L, Context& context, std::size_t base, int results);
// Most calls stage nothing and succeed: that case costs no call.
inline int Finish(lua_State* L, Context& context, std::size_t base, int results) {
  if (results >= 0 && context.stage.size() == base) [[likely]] {
    return results;
  }
  return FinishStaged(L, context, base, results);
}
// Pushes one staged value; may raise a memory error, owns nothing meanwhile.
void PushStaged(lua_State* L, Context& context, Staged& staged);
// Pushes the userdata Lua already has for an object, when it has one (which
// allocates nothing, so nothing needs staging); false when it has none.
// `staged` holds what a staged push would: kind, type, key, owners.
bool PushCachedObject(lua_State* L, Context& context, const Staged& staged) noexcept;

// The native box at idx, or null when the value is not one of ours.
Box* TestBox(lua_State* L, int idx) noexcept;
// The TypeInfo of a class table at idx, or null.
const TypeInfo* TestClassTable(lua_State* L, int idx) noexcept;
// Type name for messages: the registered name of a native object, or Lua's.
std::string TypeNameAt(lua_State* L, int idx);

// Pushes the instance metatable / class table of a type, building it on first
// use; the type must be sealed already. Raise only memory errors.
void PushMetatable(lua_State* L, Context& context, const TypeInfo* type);
void PushClassTable(lua_State* L, Context& context, const TypeInfo* type);
// The metatable of the userdata that keep native callables of closures alive.
void PushHolderMetatable(lua_State* L);
// Engine.IsNull(x): true for nil and for destroyed engine objects.
int IsNull(lua_State* L);
// Adjusts the standard libraries (require, load, print); see libraries.cpp.
void ConfigureLibraries(lua_State* L, Context& context,
                        const std::vector<std::pair<std::string, ModuleOpener>>& modules);

// A registry reference to the value at idx, made under protection (throws
// LuaError on a memory error). Functions are also recorded by identity.
int ProtectedRef(lua_State* L, int idx);

inline int RunOverload(lua_State* L, Context& context, const Overload& overload, int self_index, int first,
                       int count) noexcept {
  const CallingScript calling(L);
  return overload.run(L, context, overload.callable.get(), overload.name, self_index, first, count);
}

// The errors of a failed native call, set in the context; both return -1.
// CallFailed classifies the exception being handled (`argument` names the
// argument at fault: 0 the receiver, -1 none).
int TooManyArguments(Context& context, const std::string& name, int most, int count) noexcept;
int CallFailed(Context& context, const std::string& name, int argument) noexcept;

// Selects the overload for the Lua arguments and runs it; -1 on failure with
// the error in the context.
int Dispatch(lua_State* L, Context& context, const MethodSet& set, int self_index, int first,
             int count) noexcept;

// Resolves a box to its live object: throws ArgError for a destroyed engine
// object; `keep` holds engine objects alive while native code uses them.
void* LiveEngineObject(const Box& box, std::shared_ptr<engine::Object>* keep);
inline void* LiveObject(const Box& box, std::shared_ptr<engine::Object>* keep) {
  return box.engine_object == nullptr ? box.object : LiveEngineObject(box, keep);
}

}  // namespace scripting::detail

#pragma once

// Native code calling into Lua: references to Lua values held by native code,
// and the protected call that every such use goes through.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/scripting/detail/context.hpp"

namespace scripting {

// lua_value.hpp defines these; its member templates need this header, so it
// cannot come first.
enum class LuaType;
class LuaValue;
class LuaResults;

}  // namespace scripting

namespace scripting::detail {

// A registry reference held by native code. Released when the last holder
// goes: at once on the environment's thread, queued from other threads, not at
// all once the environment is disposed.
struct Ref {
  Ref(std::shared_ptr<Anchor> owner, LuaType value_type, const void* address)
      : anchor(std::move(owner)), type(value_type), identity(address) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref();

  std::shared_ptr<Anchor> anchor;
  LuaType type;
  const void* identity;  // the Lua object's address
  int ref = kNoRef;
};

// The reference of a value to call; throws LuaError for primitives.
const Ref& CallableReference(const LuaValue& value);

// A protected operation from native code on an environment's state: checks
// the thread and the state, pushes a message handler, and restores the stack
// and the stage when it ends.
class NativeCall {
 public:
  NativeCall(const Anchor& anchor, int slots);
  // The same, with the value `ref` holds pushed after the handler (the
  // function to call, or the value to convert).
  NativeCall(const Ref& ref, int slots);
  NativeCall(const NativeCall&) = delete;
  NativeCall& operator=(const NativeCall&) = delete;
  ~NativeCall();

  lua_State* State() const noexcept { return L_; }
  Context& Ctx() const noexcept { return *context_; }

  void PushReference(const Ref& ref) const noexcept;
  void PushFunction(CFunction function) const noexcept;
  void PushPointer(const void* pointer) const noexcept;
  // Calls the function pushed after the handler with `args` arguments;
  // throws LuaError with the traceback.
  void Invoke(int args, int results);
  int FirstResult() const noexcept { return top_ + 2; }
  int ResultCount() const noexcept;
  LuaResults Results() const;

 private:
  void Open(int slots);

  lua_State* L_;
  Context* context_;
  int top_ = 0;
  std::size_t stage_base_ = 0;
};

// Protected bodies of NativeCall: the value or the pointer after the function
// is a std::string_view* naming the field or global.
int GetFieldThunk(lua_State* L);
int SetFieldThunk(lua_State* L);
int SetGlobalThunk(lua_State* L);

}  // namespace scripting::detail

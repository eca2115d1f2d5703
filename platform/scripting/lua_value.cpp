/*
 * Converts Lua values to native ones and back, and runs native calls into Lua under protection. A
 * NativeCall puts the message handler on the stack, the function and its arguments go above it,
 * Invoke runs them, results are captured from the same place, and the destructor restores the
 * stack. Strings take a detour: LuaValue::Push leaves a nil and stages the text in the context,
 * and Invoke fills it in inside a protected call. Tables, functions and other objects are held
 * through a Ref, whose registry slot its destructor gives back.
 */
#include "platform/scripting/lua_value.hpp"
#include "platform/scripting/script_error_count.hpp"

#include "platform/scripting/detail/call_watch.hpp"
#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/detail/native_call.hpp"
#include "platform/scripting/detail/state.hpp"

namespace scripting {

namespace detail {

namespace {

// Turns an error into its text with the Lua traceback, as the lua program does.
int MessageHandler(lua_State* L) {
  // lua_tostring also accepts numbers, so error(42) is reported as "42". An error object without a
  // string form falls through to __tostring, and error({}) ends as "(error object is a table
  // value)".
  const char* message = lua_tostring(L, 1);
  if (message == nullptr) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
      message = lua_tostring(L, -1);
    } else {
      message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
  }
  // Level 1 starts the traceback at the function that raised the error, leaving this handler out.
  luaL_traceback(L, L, message, 1);
  return 1;
}

// Replaces the placeholders of a native call's staged arguments (the
// function and its arguments are this function's arguments) and returns them
// all: a memory error while pushing is caught by the caller's pcall, and the
// call itself runs afterwards, so no frame of this function shows in its
// traceback.
int PushStagedArguments(lua_State* L) {
  Context& context = ContextOf(L);
  // Both pending values are copied before anything is pushed, because pushing can run the
  // collector, and a finalizer could start another native call that overwrites them.
  std::size_t base = context.pending_base;
  int offset = context.pending_offset;
  for (std::size_t i = base; i < context.stage.size(); ++i) {
    Staged& staged = context.stage[i];
    PushStaged(L, context, staged);
    // Staged slots are indices in the caller's frame. With top_ = 5 the offset is 6, so an
    // argument staged at slot 8 is index 2 here, just after the function at index 1.
    lua_replace(L, staged.slot - offset);
  }
  return lua_gettop(L);
}

std::string ErrorText(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TSTRING) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, idx, &size);
    return std::string(text, size);
  }
  return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

// Capture handles nil, booleans, numbers and strings itself, so the default case is left with full
// userdata.
LuaType TypeOfReference(int lua_type) {
  switch (lua_type) {
    case LUA_TTABLE:
      return LuaType::Table;
    case LUA_TFUNCTION:
      return LuaType::Function;
    case LUA_TTHREAD:
      return LuaType::Thread;
    case LUA_TLIGHTUSERDATA:
      return LuaType::LightUserdata;
    default:
      return LuaType::Userdata;
  }
}

}  // namespace

// May run on any thread. The owner releases the registry slot at once; another thread, or an owner
// whose Lua stack cannot grow, queues it on the anchor instead.
Ref::~Ref() {
  if (ref == LUA_NOREF || ref == LUA_REFNIL) {
    return;
  }
  if (ThisThread() == anchor->owner) {
    if (anchor->state == nullptr) {
      return;
    }
    if (lua_checkstack(anchor->state, 3)) {
      DropReference(anchor->state, *anchor->context, ref);
      return;
    }
  }
  try {
    std::lock_guard lock(anchor->mutex);
    // Checked under the mutex: once the environment is closed there is no registry left to release
    // into, and the number is dropped.
    if (!anchor->closed) {
      anchor->foreign_releases.push_back(ref);
      anchor->foreign_pending.store(true, std::memory_order_release);
    }
  } catch (...) {
    // Out of memory: the registry slot stays taken until the state closes.
  }
}

// The extra slots leave room for the handler and for the PushStagedArguments function that Invoke
// may add. A throw here comes before anything is pushed, so the destructor, which does not run
// then, is not missed.
void NativeCall::Open(int slots) {
  if (!lua_checkstack(L_, slots + 4)) [[unlikely]] {
    throw LuaError("Lua stack overflow");
  }
  top_ = lua_gettop(L_);
  stage_base_ = context_->stage.size();
  lua_pushcfunction(L_, MessageHandler);
}

NativeCall::NativeCall(const Anchor& anchor, int slots) : L_(UsableState(anchor)), context_(anchor.context) {
  Open(slots);
}

// Places the function directly above the handler, at top_ + 2, where Invoke expects it; it takes
// the one additional slot.
NativeCall::NativeCall(const Ref& ref, int slots)
    : L_(UsableState(*ref.anchor)), context_(ref.anchor->context) {
  Open(slots + 1);
  detail::PushReferenced(L_, *context_, ref.ref);
}

NativeCall::~NativeCall() {
  lua_settop(L_, top_);
  // Only entries staged since Open are dropped. If an outer call had staged two and this one added
  // a third, the stage goes back to two.
  if (context_->stage.size() > stage_base_) {
    context_->Truncate(stage_base_);
  }
}

void NativeCall::PushReference(const Ref& ref) const noexcept {
  detail::PushReferenced(L_, *context_, ref.ref);
}

void NativeCall::PushFunction(CFunction function) const noexcept {
  lua_pushcfunction(L_, function);
}

void NativeCall::PushPointer(const void* pointer) const noexcept {
  lua_pushlightuserdata(L_, const_cast<void*>(pointer));
}

// Expects the function at top_ + 2 with its arguments above it. On failure it counts the error and
// throws; the error value stays on the stack until the destructor resets it.
void NativeCall::Invoke(int args, int results) {
  const CallWatch watch(L_);
  if (context_->stage.size() == stage_base_) [[likely]] {
    if (lua_pcall(L_, args, results, top_ + 1) == LUA_OK) [[likely]] {
      return;
    }
  } else {
    // Staged arguments are pushed by a function of their own, under
    // protection of their own.
    lua_pushcfunction(L_, PushStagedArguments);
    // Moves the helper from the top to just below the function, so that the function and its
    // arguments become the helper's own arguments. The first pcall returns them to the same slots,
    // ready for the second.
    lua_rotate(L_, top_ + 2, 1);
    context_->pending_base = stage_base_;
    context_->pending_offset = top_ + 1;
    if (lua_pcall(L_, args + 1, LUA_MULTRET, top_ + 1) == LUA_OK &&
        lua_pcall(L_, args, results, top_ + 1) == LUA_OK) {
      return;
    }
  }
  CountScriptError();
  // The text is copied into the exception before unwinding destroys the call and pops the message.
  throw LuaError(ErrorText(L_, -1));
}

int NativeCall::ResultCount() const noexcept {
  // With top_ = 5 the handler is at 6; two results end at 8, and 8 - 6 = 2.
  return lua_gettop(L_) - (top_ + 1);
}

LuaResults NativeCall::Results() const {
  std::vector<LuaValue> values;
  int count = ResultCount();
  values.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    values.push_back(LuaValue::Capture(L_, FirstResult() + i));
  }
  return LuaResults(std::move(values));
}

// Rejects values that hold no reference, with Lua's own wording. A table passes even without
// __call; calling it then fails inside the protected call.
const Ref& CallableReference(const LuaValue& value) {
  const Ref* ref = value.Reference();
  if (ref == nullptr) {
    throw LuaError("attempt to call a " + LuaTypeName(value.Type()) + " value");
  }
  return *ref;
}


// Runs under Invoke, because both pushing the key and a metamethod of the table can raise. The key
// arrives as a pointer to the caller's string_view, which stays alive until Invoke returns.
int GetFieldThunk(lua_State* L) {
  const auto* key = static_cast<const std::string_view*>(lua_touserdata(L, 2));
  lua_pushlstring(L, key->data(), key->size());
  lua_gettable(L, 1);
  return 1;
}

int SetFieldThunk(lua_State* L) {
  const auto* key = static_cast<const std::string_view*>(lua_touserdata(L, 2));
  lua_pushlstring(L, key->data(), key->size());
  // Puts the key below the value, the order lua_settable takes them in.
  lua_insert(L, 3);
  lua_settable(L, 1);
  return 0;
}

}  // namespace detail

std::string LuaTypeName(LuaType type) {
  switch (type) {
    case LuaType::Nil:
      return "nil";
    case LuaType::Boolean:
      return "boolean";
    case LuaType::Integer:
    case LuaType::Number:
      return "number";
    case LuaType::String:
      return "string";
    case LuaType::Table:
      return "table";
    case LuaType::Function:
      return "function";
    case LuaType::Thread:
      return "thread";
    default:
      return "userdata";
  }
}

LuaType LuaValue::Type() const noexcept {
  // The cases are positions in the variant value_, here and in Push; reordering its alternatives
  // means changing both.
  switch (value_.index()) {
    case 1:
      return LuaType::Boolean;
    case 2:
      return LuaType::Integer;
    case 3:
      return LuaType::Number;
    case 4:
      return LuaType::String;
    case 5:
      return std::get<5>(value_)->type;
    default:
      return LuaType::Nil;
  }
}

bool LuaValue::ToBoolean() const noexcept {
  if (const bool* b = std::get_if<bool>(&value_)) {
    return *b;
  }
  // What is left is true unless nil, so 0 and the empty string count as true, as in Lua.
  return value_.index() != 0;
}

std::optional<std::int64_t> LuaValue::Integer() const noexcept {
  if (const auto* i = std::get_if<std::int64_t>(&value_)) {
    return *i;
  }
  return std::nullopt;
}

// Integers beyond 2^53 may be rounded by the conversion to double.
std::optional<double> LuaValue::Number() const noexcept {
  if (const auto* i = std::get_if<std::int64_t>(&value_)) {
    return static_cast<double>(*i);
  }
  if (const auto* d = std::get_if<double>(&value_)) {
    return *d;
  }
  return std::nullopt;
}

const void* LuaValue::Identity() const noexcept {
  const detail::Ref* ref = Reference();
  return ref == nullptr ? nullptr : ref->identity;
}

const detail::Ref* LuaValue::Reference() const noexcept {
  const auto* ref = std::get_if<std::shared_ptr<detail::Ref>>(&value_);
  return ref == nullptr ? nullptr : ref->get();
}

bool operator==(const LuaValue& a, const LuaValue& b) noexcept {
  const detail::Ref* ra = a.Reference();
  const detail::Ref* rb = b.Reference();
  if (ra != nullptr || rb != nullptr) {
    // Each capture makes its own Ref, so the object's address is compared, along with the anchor,
    // since an address means something only within one environment.
    return ra != nullptr && rb != nullptr && ra->identity == rb->identity && ra->anchor == rb->anchor;
  }
  // The variant compares the alternative first, so integer 1 and float 1.0 differ here although
  // Lua finds them equal.
  return a.value_ == b.value_;
}

LuaValue LuaValue::Capture(lua_State* L, int idx) {
  LuaValue value;
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL:
      break;
    case LUA_TBOOLEAN:
      value.value_ = lua_toboolean(L, idx) != 0;
      break;
    case LUA_TNUMBER:
      if (lua_isinteger(L, idx)) {
        value.value_ = static_cast<std::int64_t>(lua_tointeger(L, idx));
      } else {
        value.value_ = static_cast<double>(lua_tonumber(L, idx));
      }
      break;
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(L, idx, &size);
      value.value_ = std::string(text, size);
      break;
    }
    default: {
      // The Ref is allocated before the registry slot is taken, so a failed allocation cannot
      // leave a slot without an owner.
      auto ref = std::make_shared<detail::Ref>(
          detail::ContextOf(L).anchor, detail::TypeOfReference(lua_type(L, idx)), lua_topointer(L, idx));
      ref->ref = detail::ProtectedRef(L, idx);
      value.value_ = std::move(ref);
      break;
    }
  }
  return value;
}

void LuaValue::Push(lua_State* L, detail::Context& context) const {
  switch (value_.index()) {
    case 1:
      lua_pushboolean(L, std::get<1>(value_));
      return;
    case 2:
      lua_pushinteger(L, std::get<2>(value_));
      return;
    case 3:
      lua_pushnumber(L, std::get<3>(value_));
      return;
    case 4:
      // Pushing a string can raise a memory error, which would jump over C++ frames. The nil keeps
      // the argument's position until the text is pushed under protection.
      lua_pushnil(L);
      context.Stage(lua_gettop(L)).text = std::get<4>(value_);
      return;
    case 5: {
      const detail::Ref& ref = *std::get<5>(value_);
      // A registry number is valid only in the registry it came from; elsewhere it could name an
      // unrelated object.
      if (ref.anchor->context != &context || ref.anchor->state == nullptr) {
        throw LuaError("a Lua value of another environment");
      }
      detail::PushReferenced(L, context, ref.ref);
      return;
    }
    default:
      lua_pushnil(L);
      return;
  }
}

const LuaValue& LuaResults::operator[](std::size_t index) const noexcept {
  static const LuaValue nil;
  return index < values_.size() ? values_[index] : nil;
}

std::optional<std::vector<LuaValue>> LuaResults::List() const {
  if (values_.empty()) {
    return std::nullopt;
  }
  return values_;
}

// Nil leaves state_ null, which is what operator bool tests. Copies of a LuaTable share one State,
// and with it the method cache.
LuaTable::LuaTable(LuaValue table) {
  if (table.IsNil()) {
    return;
  }
  if (!table.IsTable()) {
    throw LuaError("a table was expected");
  }
  state_ = std::make_shared<State>();
  state_->table = std::move(table);
}

const LuaValue& LuaTable::Value() const noexcept {
  static const LuaValue nil;
  return state_ ? state_->table : nil;
}

LuaValue LuaTable::Get(std::string_view key) const {
  if (!state_) {
    throw LuaError("field '" + std::string(key) + "' of a null table");
  }
  const detail::Ref& ref = *state_->table.Reference();
  detail::NativeCall call(*ref.anchor, 3);
  lua_State* L = call.State();
  lua_pushcfunction(L, detail::GetFieldThunk);
  detail::PushReferenced(L, *ref.anchor->context, ref.ref);
  lua_pushlightuserdata(L, &key);
  call.Invoke(2, 1);
  return LuaValue::Capture(L, call.FirstResult());
}

// The reference returned stays valid until ClearMethodCache. Misses are cached as nil, so a method
// the script adds later is not seen before the cache is cleared.
const LuaValue& LuaTable::Method(std::string_view name) const {
  static const LuaValue nil;
  if (!state_) {
    return nil;
  }
  auto it = state_->methods.find(name);
  if (it != state_->methods.end()) {
    return it->second;
  }
  LuaValue method = Get(name);
  // If the lookup ran a metamethod that cached the same name meanwhile, emplace keeps that earlier
  // entry.
  return state_->methods.emplace(std::string(name), std::move(method)).first->second;
}

void LuaTable::ClearMethodCache() const {
  if (state_) {
    state_->methods.clear();
  }
}

}  // namespace scripting

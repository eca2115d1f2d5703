/*
 * Turns the results of native calls into Lua values and recognises those values when scripts hand
 * them back. A call appends entries to the context's stage, and FinishStaged then either pushes
 * each into its stack slot or raises the stored error. Objects pass through a weak cache by type
 * and address, so a live object keeps one userdata, while values are copied into a new userdata
 * each time. The context also queues owners and Lua references for DrainReleases to let go of
 * later.
 */
#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/detail/convert_table.hpp"

#include <cstring>
#include <new>

#include "platform/scripting/detail/state.hpp"
#include "platform/scripting/lua_error.hpp"

namespace scripting::detail {

static_assert(kNoRef == LUA_NOREF);

namespace {

// An address alone does not prove identity, since a new object may reuse a dead one's. Two
// pointers share an owner when neither orders before the other by owner_before. A record box
// without a strong owner never matches.
bool SameOwner(const Box& box, const Staged& staged) noexcept {
  if (staged.engine_object != nullptr) {
    return box.engine_object == staged.engine_object && !box.weak.expired() &&
           !box.weak.owner_before(staged.weak) && !staged.weak.owner_before(box.weak);
  }
  return box.strong != nullptr && !box.strong.owner_before(staged.strong) &&
         !staged.strong.owner_before(box.strong);
}

// Pushes the cache of the userdata of one exact type by address, creating it
// on first use. Caches are per type because a record and its first member
// share an address.
void PushTypeCache(lua_State* L, Context& context, const TypeInfo* type) {
  PushVault(L, context, kObjects);
  if (lua_rawgetp(L, -1, type) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_createtable(L, 0, 1);
    // Weak values let Lua collect a userdata that only the cache still refers to; the next push
    // then makes a new one.
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, type);
  }
  lua_remove(L, -2);
}

// With the type's cache on top, replaces it with the cached userdata of the
// object when there is one; otherwise leaves the cache and returns false.
bool TakeCached(lua_State* L, const Staged& staged) noexcept {
  if (lua_rawgetp(L, -1, staged.key) == LUA_TUSERDATA) {
    auto* cached = static_cast<Box*>(lua_touserdata(L, -1));
    if (cached->type == staged.type && SameOwner(*cached, staged)) {
      // Only engine objects get here with an empty strong pointer, because SameOwner rejects such
      // boxes for records.
      if (cached->strong == nullptr && staged.strong != nullptr) {
        cached->strong = staged.strong;  // Lua becomes an owner of an object nobody else holds
      }
      lua_remove(L, -2);
      return true;
    }
  }
  // A stale entry is only popped, not erased; PushObject overwrites it under the same key.
  lua_pop(L, 1);
  return false;
}

// Pushes the one userdata of a native object as its type, creating it when
// the cache has none for this object.
void PushObject(lua_State* L, Context& context, Staged& staged) {
  PushTypeCache(L, context, staged.type);
  if (TakeCached(L, staged)) {
    return;
  }
  // The metatable is fetched before the Box exists, so no fetch can fail between constructing its
  // owners and attaching the metatable, through which alone Lua finalizes a userdata.
  PushMetatable(L, context, staged.type);
  auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box), 0));
  new (box) Box{context.Tag(box), staged.type, staged.object, staged.engine_object, staged.strong, staged.weak};
  if (staged.strong != nullptr) {
    ++context.native_boxes_made;
  }
  // The stack goes from cache, metatable, box to cache, box, metatable; setmetatable pops the
  // last. The box is then stored under its key and the cache removed, leaving the box alone.
  lua_rotate(L, -2, 1);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, staged.key);
  lua_remove(L, -2);
}

void PushValue(lua_State* L, Context& context, Staged& staged) {
  const ValueOps& ops = staged.type->Values();
  PushMetatable(L, context, staged.type);
  // The extra ops.align bytes leave room to shift the storage to its alignment: with size 12 and
  // alignment 16, at most 15 bytes are skipped and 28 are reserved.
  auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box) + ops.size + ops.align, 0));
  void* storage = ValueStorage(box, ops.align);
  if (staged.inline_value) {
    std::memcpy(storage, staged.value, ops.size);
  } else {
    ops.copy(storage, staged.object);
  }
  // The Box is written after the value, so a valid tag appears only once the storage holds a copy.
  new (box) Box{context.Tag(box), staged.type, storage, nullptr, nullptr, {}};
  lua_rotate(L, -2, 1);
  lua_setmetatable(L, -2);
}

// The closure's only upvalue is a userdata holding a shared_ptr, so the native state lives at
// least as long as the Lua function.
void PushClosure(lua_State* L, Context& context, Staged& staged) {
  PushVault(L, context, kHolderMetatable);
  auto* holder = static_cast<std::shared_ptr<void>*>(lua_newuserdatauv(L, sizeof(std::shared_ptr<void>), 0));
  new (holder) std::shared_ptr<void>(staged.strong);
  lua_rotate(L, -2, 1);
  lua_setmetatable(L, -2);
  lua_pushcclosure(L, staged.function, 1);
}

// Runs inside ProtectedRef's pcall, since the table writes can run out of memory. Functions are
// also recorded under their address in kFunctions before the reference is taken.
int RefThunk(lua_State* L) {
  if (lua_type(L, 1) == LUA_TFUNCTION) {
    PushVault(L, ContextOf(L), kFunctions);
    lua_pushvalue(L, 1);
    lua_rawsetp(L, -2, lua_topointer(L, 1));
    lua_pop(L, 1);
  }
  lua_pushvalue(L, 1);
  PushVault(L, ContextOf(L), kReferences);
  lua_insert(L, -2);
  lua_pushinteger(L, luaL_ref(L, -2));
  return 1;
}

}  // namespace

void ThrowUnusable(const Anchor& anchor) {
  // The thread is checked first, so a caller on the wrong thread gets that message even when the
  // environment is also disposed.
  if (ThisThread() != anchor.owner) {
    throw LuaError("Lua called off the thread that owns the environment; post the work to the main thread");
  }
  throw LuaError("the Lua environment is disposed");
}

Context& Context::Of(lua_State* L) noexcept {
  return ContextOf(L);
}

Staged& Context::Stage(int slot) {
  Staged& staged = stage.emplace_back();
  staged.slot = slot;
  return staged;
}

// Drops entries from the end only, so those of an outer call survive: with five entries and size
// 2, three go and the first two stay.
void Context::Truncate(std::size_t size) noexcept {
  while (stage.size() > size) {
    stage.pop_back();
  }
}

void Context::SetError(std::string_view message, bool with_position) noexcept {
  error_has_position = with_position;
  try {
    error.assign(message);
  } catch (...) {
    error.clear();  // out of memory: the error is still raised, without its text
  }
}

// Takes over the owner so that its destructor runs in DrainReleases and not here. If push_back
// fails to allocate, the object has not been moved from and can still be reset.
void Context::QueueRelease(std::shared_ptr<void>&& object) noexcept {
  if (object == nullptr) {
    return;
  }
  try {
    releases.push_back(std::move(object));
  } catch (...) {
    object.reset();  // no room to queue: releasing now beats leaking
  }
}

void Context::Log(LogLevel level, std::string_view message) const noexcept {
  if (!log) {
    return;
  }
  try {
    log(level, message);
  } catch (...) {
    // A failing log hook must not take the binding down with it.
  }
}

const TypeInfo* Context::DynamicType(const std::type_info& type) {
  auto it = dynamic_types.find(&type);
  if (it != dynamic_types.end()) {
    return it->second;
  }
  const TypeInfo* info = TypeRegistry::Find(std::type_index(type));
  // The registry's answer is stored even when it is a miss, so a type registered after its first
  // lookup is not searched for again here.
  dynamic_types.emplace(&type, info);
  return info;
}

std::size_t Context::DrainReleases() noexcept {
  std::size_t count = 0;
  // The flag spares the mutex when no other thread has left references.
  if (anchor && anchor->state != nullptr && anchor->foreign_pending.load(std::memory_order_acquire)) {
    std::vector<int> refs;
    {
      // The list is swapped out under the lock and the references are dropped after it is
      // released, so no Lua work runs while other threads wait.
      std::lock_guard lock(anchor->mutex);
      refs.swap(anchor->foreign_releases);
      anchor->foreign_pending.store(false, std::memory_order_relaxed);
    }
    if (lua_checkstack(anchor->state, 3)) {
      for (int ref : refs) {
        DropReference(anchor->state, *this, ref);
      }
      count += refs.size();
    }
  }
  // Destructors may call QueueRelease, so each round empties a separate batch while new entries
  // collect in releases. A record owning another that is queued in turn takes two rounds and
  // counts 2.
  while (!releases.empty()) {
    std::vector<std::shared_ptr<void>> batch;
    batch.swap(releases);
    count += batch.size();
    batch.clear();  // may queue more (records holding records)
  }
  return count;
}

int FinishStaged(lua_State* L, Context& context, std::size_t base, int results) {
  if (results < 0) {
    // The entries are dropped before lua_error, which does not return and would leave them on the
    // stage.
    context.Truncate(base);
    if (context.error_has_position) {
      luaL_where(L, 1);
    } else {
      // An empty prefix keeps the concatenation at two strings whether or not a position is
      // wanted.
      lua_pushliteral(L, "");
    }
    lua_pushlstring(L, context.error.data(), context.error.size());
    lua_concat(L, 2);
    return lua_error(L);
  }
  // Each value is pushed on top and moved into its slot, so the stack height is the same for every
  // entry. The slots must already exist.
  for (std::size_t i = base; i < context.stage.size(); ++i) {
    Staged& staged = context.stage[i];
    PushStaged(L, context, staged);
    lua_replace(L, staged.slot);
  }
  context.Truncate(base);
  return results;
}

// Looks up without creating anything, not even the type's cache table. True leaves the userdata on
// the stack; false leaves the stack as it was.
bool PushCachedObject(lua_State* L, Context& context, const Staged& staged) noexcept {
  if (!lua_checkstack(L, 3)) {
    return false;
  }
  PushVault(L, context, kObjects);
  if (lua_rawgetp(L, -1, staged.type) != LUA_TTABLE) {
    lua_pop(L, 2);
    return false;
  }
  lua_remove(L, -2);
  if (TakeCached(L, staged)) {
    return true;
  }
  lua_pop(L, 1);
  return false;
}

void PushStaged(lua_State* L, Context& context, Staged& staged) {
  switch (staged.kind) {
    case Staged::Kind::String:
      lua_pushlstring(L, staged.text.data(), staged.text.size());
      return;
    case Staged::Kind::Object:
      PushObject(L, context, staged);
      return;
    case Staged::Kind::Value:
      PushValue(L, context, staged);
      return;
    case Staged::Kind::Closure:
      PushClosure(L, context, staged);
      return;
    case Staged::Kind::Class:
      PushClassTable(L, context, staged.type);
      return;
    case Staged::Kind::Table:
      // For this kind, strong must own a TableData; the cast does not check it.
      PushTableData(L, *static_cast<const TableData*>(staged.strong.get()));
      return;
  }
}

// Our userdata by their tag, never by their metatable: scripts with the debug
// library can give any userdata the metatable of an engine object.
Box* TestBox(lua_State* L, int idx) noexcept {
  // The size check comes first because a smaller foreign userdata has no tag to read.
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) < sizeof(Box)) {
    return nullptr;
  }
  auto* box = static_cast<Box*>(lua_touserdata(L, idx));
  // The expected tag is worked out by this context for this very address.
  if (box->tag != ContextOf(L).Tag(box)) {
    return nullptr;
  }
  return box->type != nullptr ? box : nullptr;
}

const TypeInfo* TestClassTable(lua_State* L, int idx) noexcept {
  if (lua_type(L, idx) != LUA_TTABLE || !lua_getmetatable(L, idx)) {
    return nullptr;
  }
  // A class table's metatable holds the context's marker address at 1 and the type at 2. Until the
  // final check the type pointer serves only as a key and is not dereferenced.
  lua_rawgeti(L, -1, 1);
  bool ours = lua_touserdata(L, -1) == &ContextOf(L).class_marker;
  lua_rawgeti(L, -2, 2);
  auto* type = static_cast<const TypeInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 3);
  if (!ours) {
    return nullptr;
  }
  // Scripts can reach a class table's metatable: the type it names counts
  // only when the binding's own table says this is its class table.
  PushVault(L, ContextOf(L), kClasses);
  // Two more values are on the stack by now, so idx must be absolute; a negative one would name
  // another slot in the comparison.
  lua_rawgetp(L, -1, type);
  ours = lua_rawequal(L, -1, idx) != 0;
  lua_pop(L, 2);
  return ours ? type : nullptr;
}

// Exported values are tried first, as Lua would call them just "userdata" or "table". The class
// table of Brem.TimerHelper gives "class Brem.TimerHelper".
std::string TypeNameAt(lua_State* L, int idx) {
  if (const Box* box = TestBox(L, idx)) {
    return box->type->FullName();
  }
  if (const TypeInfo* type = TestClassTable(L, idx)) {
    return "class " + type->FullName();
  }
  if (lua_type(L, idx) == LUA_TNONE) {
    return "no value";
  }
  return luaL_typename(L, idx);
}

int ProtectedRef(lua_State* L, int idx) {
  // The pushes below would shift a relative index.
  idx = lua_absindex(L, idx);
  if (!lua_checkstack(L, 4)) {
    throw LuaError("Lua stack overflow");
  }
  lua_pushcfunction(L, RefThunk);
  lua_pushvalue(L, idx);
  // The pcall turns a Lua error into a C++ exception, so callers can rely on normal unwinding.
  if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
    lua_pop(L, 1);
    throw LuaError("not enough memory");
  }
  auto ref = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return ref;
}

// An object can be destroyed while owners remain, so both the lock and IsDestroyed are checked.
// Pass keep to hold the object alive while using the raw pointer; without it this function's own
// hold ends on return.
void* LiveEngineObject(const Box& box, std::shared_ptr<engine::Object>* keep) {
  std::shared_ptr<engine::Object> locked = box.weak.lock();
  if (!locked || locked->IsDestroyed()) {
    throw ArgError("attempt to use a destroyed " + box.type->FullName());
  }
  if (keep != nullptr) {
    *keep = std::move(locked);
  }
  return box.object;
}

}  // namespace scripting::detail

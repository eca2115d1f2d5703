#include "platform/scripting/environment.hpp"
#include "platform/scripting/script_error_count.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/scripting/builtin_modules.hpp"
#include "platform/scripting/detail/call_watch.hpp"
#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/detail/state.hpp"

namespace scripting {

namespace detail {

namespace {

// Where an exported type appears: in the values of its outer class, or under
// a path of namespace tables from the globals.
struct Placement {
  const TypeInfo* type = nullptr;
  // When this is set, path stays empty, because the outer class stands in for the namespace
  // tables.
  const TypeInfo* outer = nullptr;
  std::vector<std::string_view> path;
  std::string_view name;
};

struct SetupData {
  const std::vector<Placement>* placements;
  const std::vector<std::pair<std::string, ModuleOpener>>* modules;
};

std::vector<Placement> PlaceTypes() {
  std::vector<Placement> placements;
  for (const TypeInfo* type : TypeRegistry::All()) {
    std::string_view full = type->FullName();
    if (full.find('<') != std::string_view::npos) {
      continue;  // lists and other generated types have no name in Lua
    }
    type->Sealed();
    Placement placement;
    placement.type = type;
    placement.name = type->Name();
    // With "A.B.C" the prefix is "A.B" and the name "C". If "A.B" is a registered type it becomes
    // outer; otherwise the loop takes "A" (start 0, end 1), then "B" (start 2, end 3), and stops
    // at start 4. A name without a dot goes straight into the globals.
    std::size_t dot = full.rfind('.');
    if (dot != std::string_view::npos) {
      std::string_view prefix = full.substr(0, dot);
      placement.outer = TypeRegistry::Find(prefix);
      for (std::size_t start = 0; placement.outer == nullptr && start <= prefix.size();) {
        std::size_t end = std::min(prefix.find('.', start), prefix.size());
        placement.path.push_back(prefix.substr(start, end - start));
        start = end + 1;
      }
    }
    placements.push_back(std::move(placement));
  }
  return placements;
}

// Lua's allocator with the environment's limit. Past the stop line, close to
// the limit, the running script is stopped with "not enough memory" at its
// next instruction, which carries a traceback (Lua gives none to its own
// memory errors); an allocation that would jump past the limit is granted a
// little headroom for that, so that the stop comes first. Beyond the limit
// (the headroom while a stop is on its way), allocations fail.
void* Allocate(void* data, void* block, std::size_t old_size, std::size_t new_size) noexcept {
  auto* budget = static_cast<MemoryBudget*>(data);
  const std::size_t old = block != nullptr ? old_size : 0;
  const std::size_t stop = budget->limit - budget->limit / 16;
  if (new_size == 0) {
    std::free(block);
    budget->used -= old;
    budget->stop_raised = budget->stop_raised && budget->used > stop;
    return nullptr;
  }
  if (budget->limit != 0 && new_size > old) {
    const std::size_t after = budget->used - old + new_size;
    const std::size_t headroom = budget->limit + budget->limit / 8;
    if (after > stop && !budget->stop_raised && after <= headroom &&
        RaiseInRunningScript("not enough memory")) {
      budget->stop_raised = true;
    } else if (after > (budget->stop_raised ? headroom : budget->limit)) {
      // While a stop is on its way the error and its traceback may use the
      // headroom.
      return nullptr;
    }
  }
  void* resized = std::realloc(block, new_size);
  if (resized != nullptr) {
    budget->used = budget->used - old + new_size;
  }
  return resized;
}

int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  std::fprintf(stderr, "unprotected error in a call to Lua: %s\n", message != nullptr ? message : "?");
  return 0;  // Lua aborts
}

void PushWeakTable(lua_State* L) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
}

// Leaves exactly one table on the stack, whichever branch runs; Setup writes the type into it and
// pops it.
void PushContainer(lua_State* L, Context& context, const Placement& placement) {
  if (placement.outer != nullptr) {
    PushClassTable(L, context, placement.outer);
    // The stack grows to class, metatable, values; the replace puts values in the place of class,
    // and the pop drops the metatable.
    lua_getmetatable(L, -1);
    lua_rawgeti(L, -1, 3);
    lua_replace(L, -3);
    lua_pop(L, 1);
    return;
  }
  lua_pushglobaltable(L);
  for (std::string_view segment : placement.path) {
    lua_pushlstring(L, segment.data(), segment.size());
    // A table made for an earlier type is reused, so types of one namespace share it. Anything
    // else under that key is overwritten by a new table.
    if (lua_rawget(L, -2) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, segment.data(), segment.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
  }
}

int Setup(lua_State* L) {
  const auto* data = static_cast<const SetupData*>(lua_touserdata(L, 1));
  Context& context = ContextOf(L);
  luaL_openlibs(L);
  lua_State* vault = lua_newthread(L);  // index 2, returned to stay below every call
  if (!lua_checkstack(vault, kVaultSlots + 2)) {
    return luaL_error(L, "not enough memory");
  }
  lua_newtable(L);  // in the order of VaultSlot
  lua_newtable(L);
  PushWeakTable(L);
  lua_newtable(L);
  lua_newtable(L);
  PushHolderMetatable(L);
  lua_xmove(L, vault, kVaultSlots);
  context.vault = vault;
  ConfigureLibraries(L, context, *data->modules);

  for (const Placement& placement : *data->placements) {
    PushContainer(L, context, placement);
    lua_pushlstring(L, placement.name.data(), placement.name.size());
    PushClassTable(L, context, placement.type);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }

  if (lua_getglobal(L, "Engine") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "Engine");
  }
  lua_pushcfunction(L, IsNull);
  lua_setfield(L, -2, "IsNull");
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  return 1;
}

// Lua reads a leading '@' as a file name and '=' as text to show as it stands. Thus "ui/login"
// becomes "@ui/login", while "=stdin" is kept.
std::string ChunkName(std::string_view name) {
  std::string chunk;
  if (name.empty() || (name.front() != '@' && name.front() != '=')) {
    chunk.push_back('@');
  }
  chunk.append(name);
  return chunk;
}

int GetGlobalThunk(lua_State* L) {
  const auto* name = static_cast<const std::string_view*>(lua_touserdata(L, 1));
  lua_pushglobaltable(L);
  lua_pushlstring(L, name->data(), name->size());
  lua_gettable(L, -2);
  return 1;
}

// For "UIClass.Login" the first pass looks up "UIClass" and moves start to 8; the second finds no
// further dot and returns "Login". Each parent is removed after its lookup, so a long path needs
// no more stack than a short one.
int GetPathThunk(lua_State* L) {
  const auto* path = static_cast<const std::string_view*>(lua_touserdata(L, 1));
  lua_pushglobaltable(L);
  std::size_t start = 0;
  while (true) {
    std::size_t dot = path->find('.', start);
    std::size_t end = dot == std::string_view::npos ? path->size() : dot;
    int type = lua_type(L, -1);
    // Checked before every step, so a path through nil, a number or a string ends in nil instead
    // of an indexing error.
    if (type != LUA_TTABLE && type != LUA_TUSERDATA) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushlstring(L, path->data() + start, end - start);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (dot == std::string_view::npos) {
      return 1;
    }
    start = dot + 1;
  }
}

}  // namespace

// Has external linkage because the SetGlobal template in the header refers to it. The value to
// store is the second argument.
int SetGlobalThunk(lua_State* L) {
  const auto* name = static_cast<const std::string_view*>(lua_touserdata(L, 1));
  lua_pushglobaltable(L);
  lua_pushlstring(L, name->data(), name->size());
  lua_pushvalue(L, 2);
  lua_settable(L, -3);
  return 0;
}

}  // namespace detail

LuaEnvironment::LuaEnvironment(EnvironmentOptions options)
    : anchor_(std::make_shared<detail::Anchor>()), context_(std::make_unique<detail::Context>()) {
  std::vector<detail::Placement> placements = detail::PlaceTypes();
  std::vector<std::pair<std::string, ModuleOpener>> modules = BuiltinModules();
  context_->memory.limit = options.memory_limit;
  lua_State* L = lua_newstate(detail::Allocate, &context_->memory);
  if (L == nullptr) {
    throw LuaError("cannot create a Lua state");
  }
  lua_atpanic(L, detail::Panic);
  anchor_->state = L;
  anchor_->context = context_.get();
  anchor_->owner = detail::ThisThread();
  context_->anchor = anchor_;
  std::random_device random;
  context_->secret = (static_cast<std::uintptr_t>(random()) << 32) ^ random();
  context_->allow_binary_chunks = options.allow_binary_chunks;
  context_->allow_commands = options.allow_commands;
  context_->allow_debug = options.allow_debug;
  context_->log = std::move(options.log);
  *static_cast<detail::Context**>(lua_getextraspace(L)) = context_.get();

  detail::SetupData data{&placements, &modules};
  lua_pushcfunction(L, detail::Setup);
  lua_pushlightuserdata(L, &data);
  // The vault thread it returns stays at the bottom of the main thread's
  // stack, where no script's debug library reaches.
  if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
    std::string message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "out of memory";
    Dispose();
    throw LuaError("cannot set up the Lua environment: " + message);
  }
}

LuaEnvironment::~LuaEnvironment() {
  Dispose();
}

// May be called repeatedly: a null state pointer ends every later call at once.
void LuaEnvironment::Dispose() noexcept {
  lua_State* L = anchor_->state;
  if (L == nullptr) {
    return;
  }
  {
    std::lock_guard lock(anchor_->mutex);
    anchor_->closed = true;
    anchor_->foreign_releases.clear();
  }
  // References held by native code go inert before the state closes; the
  // finalizers run by lua_close only queue their releases.
  anchor_->state = nullptr;
  lua_close(L);
  // Must follow lua_close, whose finalizers add the last releases to the queue.
  context_->DrainReleases();
  context_->Truncate(0);
}

bool LuaEnvironment::IsDisposed() const noexcept {
  return anchor_->state == nullptr;
}

lua_State* LuaEnvironment::State() const noexcept {
  return anchor_->state;
}

LuaValue LuaEnvironment::GetGlobal(std::string_view name) const {
  detail::NativeCall call(*anchor_, 3);
  lua_State* L = call.State();
  lua_pushcfunction(L, detail::GetGlobalThunk);
  // Passing the address is enough, since the call finishes before name goes out of scope.
  lua_pushlightuserdata(L, &name);
  call.Invoke(1, 1);
  return LuaValue::Capture(L, call.FirstResult());
}

LuaValue LuaEnvironment::GetPath(std::string_view path) const {
  detail::NativeCall call(*anchor_, 3);
  lua_State* L = call.State();
  lua_pushcfunction(L, detail::GetPathThunk);
  lua_pushlightuserdata(L, &path);
  call.Invoke(1, 1);
  return LuaValue::Capture(L, call.FirstResult());
}

void LuaEnvironment::AddLoader(ModuleLoader loader) {
  detail::UsableState(*anchor_);
  context_->loaders.push_back(std::move(loader));
}

LuaResults LuaEnvironment::DoString(std::string_view code, std::string_view chunk_name) {
  return RunChunk(code.data(), code.size(), chunk_name, "t");
}

LuaResults LuaEnvironment::DoBytes(std::span<const std::uint8_t> bytes, std::string_view chunk_name) {
  return RunChunk(reinterpret_cast<const char*>(bytes.data()), bytes.size(), chunk_name,
                  context_->allow_binary_chunks ? "bt" : "t");
}

LuaResults LuaEnvironment::RunChunk(const char* data, std::size_t size, std::string_view chunk_name,
                                    const char* mode) {
  detail::NativeCall call(*anchor_, 2);
  lua_State* L = call.State();
  std::string name = detail::ChunkName(chunk_name);
  if (luaL_loadbufferx(L, data, size, name.c_str(), mode) != LUA_OK) {
    std::size_t length = 0;
    const char* message = lua_tolstring(L, -1, &length);
    CountScriptError();
    throw LuaError(message != nullptr ? std::string(message, length) : "cannot load chunk " + name);
  }
  call.Invoke(0, LUA_MULTRET);
  return call.Results();
}

std::size_t LuaEnvironment::Cleanup() {
  if (IsDisposed()) {
    return 0;
  }
  lua_State* L = detail::UsableState(*anchor_);
  if (context_->memory.stop_raised) {
    // What the stopped script left is garbage now; without a collection the
    // next script would stop at once, and past the limit without a traceback.
    lua_gc(L, LUA_GCCOLLECT);
    context_->memory.stop_raised = false;
  }
  return context_->DrainReleases();
}

std::size_t LuaEnvironment::FrameCleanup() {
  if (IsDisposed()) {
    return 0;
  }
  if (context_->native_boxes_made != 0) {
    // Without this a script that drops native objects but makes little Lua
    // garbage would hold them until its next collection, however large.
    context_->native_boxes_made = 0;
    lua_gc(detail::UsableState(*anchor_), LUA_GCSTEP, 0);
  }
  return Cleanup();
}

std::size_t LuaEnvironment::PeriodicCleanup() {
  if (IsDisposed()) {
    return 0;
  }
  lua_gc(detail::UsableState(*anchor_), LUA_GCSTEP, 0);
  return context_->DrainReleases();
}

void LuaEnvironment::FullCollect() {
  // The order matters: collecting first lets finalizers queue their objects, which the drain then
  // releases in the same call.
  lua_gc(detail::UsableState(*anchor_), LUA_GCCOLLECT);
  context_->DrainReleases();
}

std::size_t LuaEnvironment::MemoryInUse() const {
  if (IsDisposed()) {
    return 0;
  }
  lua_State* L = detail::UsableState(*anchor_);
  // Lua reports whole kilobytes and the remainder apart: 2 and 100 give 2 * 1024 + 100 = 2148
  // bytes.
  return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT)) * 1024 +
         static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB));
}

}  // namespace scripting

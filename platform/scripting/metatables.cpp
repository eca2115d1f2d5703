// The Lua side of exported types: instance metatables, class tables, and the
// lua_CFunctions behind them. Every function here that Lua calls keeps its C++
// work in noexcept helpers and raises (through Finish) only after they return;
// its StackGuard states what it leaves on the stack.

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/detail/stack_guard.hpp"
#include "platform/scripting/detail/state.hpp"

namespace scripting::detail {

namespace {

// BuildMetatable indexes this with the numeric value of Op, so the order must match the
// enumerators.
constexpr const char* kOperatorEvents[] = {"__add", "__sub", "__mul", "__div", "__mod",    "__unm",
                                           "__eq",  "__lt",  "__le",  "__len", "__concat", "__tostring"};

// Lua passes the operand twice to __unm and __len. Operator uses this flag to count only the
// first, so that the duplicate does not take part in overload selection.
bool IsUnary(Op op) {
  return op == Op::Unm || op == Op::Len || op == Op::ToString;
}

std::string KeyText(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TSTRING:
      return lua_tostring(L, idx);
    case LUA_TNUMBER:
      // Numbers are formatted here because lua_tostring would turn the key on the stack into a
      // string in place. Integer 3 gives "3", float 1.5 gives "1.500000".
      return lua_isinteger(L, idx) ? std::to_string(lua_tointeger(L, idx))
                                   : std::to_string(lua_tonumber(L, idx));
    default:
      return std::string("<") + luaL_typename(L, idx) + ">";
  }
}

int TypeError(Context& context, const TypeInfo* type, const char* problem) noexcept {
  try {
    context.SetError("'" + type->FullName() + "' " + problem, true);
  } catch (...) {
    // Building the full message allocates; if that throws, the bare problem text is reported
    // instead.
    context.SetError(problem, true);
  }
  return -1;
}

// Sets the error of a failed member access; returns -1 for Finish.
int MemberError(lua_State* L, Context& context, const TypeInfo* type, int key, const char* problem) noexcept {
  try {
    // For type Foo and key Bar this reads 'Foo.Bar' is read-only.
    context.SetError("'" + type->FullName() + "." + KeyText(L, key) + "' " + problem, true);
  } catch (...) {
    context.SetError(problem, true);
  }
  return -1;
}

// Takes the object at index 1 and the arguments from index 2, as object:Method(...) passes them.
// The method set is the closure's first upvalue, put there by PushMethodClosure.
int InstanceMethod(lua_State* L) {
  auto* set = static_cast<const MethodSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  StackGuard guard(L, "instance method", set->name.c_str());
  Context& context = ContextOf(L);
  // Marks where this call's staged entries begin; entries below it belong to calls still running
  // further out.
  std::size_t base = context.stage.size();
  // A call without even an object has a top of 0, and the clamp turns the resulting -1 into 0
  // arguments.
  int count = std::max(lua_gettop(L) - 1, 0);
  // With a single overload there is nothing to choose, so it is run directly and reports
  // mismatches itself.
  int results = set->overloads.size() == 1 ? RunOverload(L, context, *set->overloads.front(), 1, 2, count)
                                           : Dispatch(L, context, *set, 1, 2, count);
  return guard.Leave(Finish(L, context, base, results));
}

int StaticMethod(lua_State* L) {
  auto* set = static_cast<const MethodSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  StackGuard guard(L, "static method", set->name.c_str());
  Context& context = ContextOf(L);
  std::size_t base = context.stage.size();
  // The 0 says there is no object, so the arguments start at index 1. Called with a colon, the
  // class table itself would become the first argument.
  int results = set->overloads.size() == 1
                    ? RunOverload(L, context, *set->overloads.front(), 0, 1, lua_gettop(L))
                    : Dispatch(L, context, *set, 0, 1, lua_gettop(L));
  return guard.Leave(Finish(L, context, base, results));
}

int Operator(lua_State* L) {
  auto* set = static_cast<const MethodSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  bool unary = lua_toboolean(L, lua_upvalueindex(2)) != 0;
  StackGuard guard(L, "operator", set->name.c_str());
  Context& context = ContextOf(L);
  std::size_t base = context.stage.size();
  // Both operands go in as plain arguments without an object, because the exported type may be on
  // either side: in 2 * v the number comes first.
  int results = Dispatch(L, context, *set, 0, 1, unary ? 1 : 2);
  return guard.Leave(Finish(L, context, base, results));
}

// Runs as __call of the class table, which Lua passes at index 1. Class(a, b) therefore has a top
// of 3 and two arguments starting at index 2.
int Construct(lua_State* L) {
  auto* set = static_cast<const MethodSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  auto* type = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  StackGuard guard(L, "constructor", set->name.c_str());
  Context& context = ContextOf(L);
  std::size_t base = context.stage.size();
  int results = set->overloads.empty() ? TypeError(context, type, "has no constructor")
                                       : Dispatch(L, context, *set, 0, 2, lua_gettop(L) - 1);
  return guard.Leave(Finish(L, context, base, results));
}

// __index of instances: upvalues (members, type, indexer).
int InstanceIndex(lua_State* L) {
  StackGuard guard(L, "instance index");
  // lua_rawget replaces the key it is given, so a copy is used and the original stays at index 2
  // for the indexer.
  lua_pushvalue(L, 2);
  int kind = lua_rawget(L, lua_upvalueindex(1));
  // Methods are stored as ready closures, so a method lookup ends here without touching the
  // context.
  if (kind == LUA_TFUNCTION) {
    return guard.Leave(1);
  }
  // Null when the name was not found; it is used only after kind has confirmed a light userdata,
  // the mark of a property.
  auto* property = static_cast<const PropertyMember*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  Context& context = ContextOf(L);
  std::size_t base = context.stage.size();
  // Stays 0 for an unknown name, and an __index that returns nothing reads as nil. Writing an
  // unknown name, by contrast, is an error in InstanceNewIndex.
  int results = 0;
  if (kind == LUA_TLIGHTUSERDATA) {
    results = RunOverload(L, context, *property->getter, 1, 3, 0);
  } else if (auto* get = static_cast<const Overload*>(lua_touserdata(L, lua_upvalueindex(3)));
             get != nullptr && lua_type(L, 2) == LUA_TNUMBER) {
    // The key at index 2 is the indexer's one argument. Only real numbers get here; the string "1"
    // is treated as a member name.
    results = RunOverload(L, context, *get, 1, 2, 1);
  }
  return guard.Leave(Finish(L, context, base, results));
}

// __newindex of instances: upvalues (members, type, indexer setter). What a
// setter pushes stays below the (no) results.
int InstanceNewIndex(lua_State* L) {
  auto* type = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  StackGuard guard(L, "instance newindex");
  Context& context = ContextOf(L);
  std::size_t base = context.stage.size();
  lua_pushvalue(L, 2);
  int kind = lua_rawget(L, lua_upvalueindex(1));
  // Taken before the pop; the pointer is the descriptor's address and does not depend on the stack
  // slot.
  const void* member = lua_touserdata(L, -1);
  lua_pop(L, 1);
  int results = -1;
  if (kind == LUA_TLIGHTUSERDATA) {
    auto* property = static_cast<const PropertyMember*>(member);
    // The assigned value is at index 3 and is the setter's single argument. The setter is checked
    // here because a property can be exported without one.
    results = property->setter == nullptr ? MemberError(L, context, type, 2, "is read-only")
                                          : RunOverload(L, context, *property->setter, 1, 3, 1);
  } else if (kind == LUA_TFUNCTION) {
    results = MemberError(L, context, type, 2, "is a method and cannot be assigned");
  } else if (auto* set = static_cast<const Overload*>(lua_touserdata(L, lua_upvalueindex(3)));
             set != nullptr && lua_type(L, 2) == LUA_TNUMBER) {
    // The indexer setter takes two arguments from index 2 on: the key and the value.
    results = RunOverload(L, context, *set, 1, 2, 2);
  } else {
    results = MemberError(L, context, type, 2, "does not exist");
  }
  return guard.Leave(Finish(L, context, base, results), 0);
}

// __index of class tables: upvalues (values, static properties).
int StaticIndex(lua_State* L) {
  StackGuard guard(L, "class index");
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
    return guard.Leave(1);
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TLIGHTUSERDATA) {
    lua_pop(L, 1);
    // Returning nothing makes an unknown name read as nil.
    return guard.Leave(0);
  }
  auto* property = static_cast<const PropertyMember*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  Context& context = ContextOf(L);
  std::size_t base = context.stage.size();
  // A getter takes no arguments; the 0 in front says there is no object either.
  int results = RunOverload(L, context, *property->getter, 0, 3, 0);
  return guard.Leave(Finish(L, context, base, results));
}

// __newindex of class tables: upvalues (values, static properties, type).
// Names the type does not export may be added by scripts.
int StaticNewIndex(lua_State* L) {
  auto* type = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
  StackGuard guard(L, "class newindex");
  Context& context = ContextOf(L);
  std::size_t base = context.stage.size();
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) {
    auto* property = static_cast<const PropertyMember*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    int results = property->setter == nullptr ? MemberError(L, context, type, 2, "is read-only")
                                              : RunOverload(L, context, *property->setter, 0, 3, 1);
    return guard.Leave(Finish(L, context, base, results), 0);
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
    lua_pop(L, 1);
    return guard.Leave(Finish(L, context, base, MemberError(L, context, type, 2, "is read-only")));
  }
  lua_pop(L, 1);
  // Drops anything above the class, key and value, so that the raw store finds the key and value
  // on top.
  lua_settop(L, 3);
  // A raw store is needed: a normal one would call this metamethod again without end.
  lua_rawset(L, 1);
  return guard.Leave(-2, 0);
}

int BoxGc(lua_State* L) {
  Box* box = TestBox(L, 1);
  if (box == nullptr) {
    return 0;  // finalized already, or a foreign userdata given our metatable
  }
  // Value types get this finalizer only when they have a destroy function (see needs_gc in
  // BuildMetatable), so it needs no null check.
  if (box->type->Kind() == TypeKind::Value) {
    box->type->Values().destroy(box->object);
  }
  // The strong reference is handed to the context's release queue instead of being dropped in
  // place during a collection.
  ContextOf(L).QueueRelease(std::move(box->strong));
  // Lua frees the userdata without running C++ destructors, so the weak pointer has to give up its
  // control block here.
  box->weak.reset();
  // The header now owns nothing; Lua frees the memory.
  box->type = nullptr;
  // Another finalizer of the same collection may still reach this userdata, so no stale pointers
  // are left in it.
  box->object = nullptr;
  box->engine_object = nullptr;
  return 0;
}

// The userdata holds a shared_ptr whose destructor Lua will not run, so its ownership is moved out
// before the memory goes.
int HolderGc(lua_State* L) {
  auto* holder = static_cast<std::shared_ptr<void>*>(lua_touserdata(L, 1));
  ContextOf(L).QueueRelease(std::move(*holder));
  return 0;
}

bool IsLive(const Box& box) noexcept {
  // Boxes without an engine object count as live. For the others the weak pointer is checked
  // first, because engine_object may be dereferenced only while its owner still exists.
  return box.engine_object == nullptr || (!box.weak.expired() && !box.engine_object->IsDestroyed());
}

// Engine objects follow the engine's equality: destroyed objects equal none
// and each other.
int BoxEq(lua_State* L) {
  const Box* a = TestBox(L, 1);
  const Box* b = TestBox(L, 2);
  bool equal = false;
  if (a != nullptr && b != nullptr) {
    bool a_live = IsLive(*a);
    bool b_live = IsLive(*b);
    // Two destroyed engine objects are equal whatever they once were, and a destroyed one never
    // equals a live one. Live boxes must agree in both address and type, so one object exposed
    // under two types compares unequal.
    equal = (!a_live && !b_live && a->engine_object != nullptr && b->engine_object != nullptr) ||
            (a_live && b_live && a->object == b->object && a->type == b->type);
  }
  lua_pushboolean(L, equal);
  return 1;
}

int DescribeBox(lua_State* L, Context& context) noexcept {
  const Box* box = TestBox(L, 1);
  if (box == nullptr) {
    lua_pushliteral(L, "?");
    return 1;
  }
  // The nil reserves the result's slot and the text is staged for it, as in LuaValue::Push; this
  // noexcept function then never pushes a string that could raise while C++ strings are alive.
  lua_pushnil(L);
  try {
    Staged& staged = context.Stage(lua_gettop(L));
    if (!IsLive(*box)) {
      // A destroyed object must not be asked for its name, so this case comes before the engine
      // branch.
      staged.text = "null";
    } else if (box->engine_object != nullptr) {
      staged.text = box->engine_object->GetName() + " (" + box->type->FullName() + ")";
    } else {
      // In the usual 0x form a 64-bit pointer needs at most 19 characters with the terminator.
      char address[32];
      std::snprintf(address, sizeof address, "%p", box->object);
      staged.text = box->type->FullName() + ": " + address;
    }
  } catch (...) {
    context.SetError("not enough memory", false);
    return -1;
  }
  return 1;
}

int BoxToString(lua_State* L) {
  StackGuard guard(L, "tostring");
  Context& context = ContextOf(L);
  std::size_t base = context.stage.size();
  int results = DescribeBox(L, context);
  return guard.Leave(Finish(L, context, base, results));
}

int ClassToString(lua_State* L) {
  auto* type = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  lua_pushlstring(L, type->FullName().data(), type->FullName().size());
  return 1;
}

void PushName(lua_State* L, std::string_view name) {
  lua_pushlstring(L, name.data(), name.size());
}

// The closure keeps only the set's address, so the MethodSet must stay in place for as long as
// scripts can call the closure.
void PushMethodClosure(lua_State* L, const MethodSet* set, lua_CFunction thunk) {
  lua_pushlightuserdata(L, const_cast<MethodSet*>(set));
  lua_pushcclosure(L, thunk, 1);
}

void PushFieldValue(lua_State* L, const FieldValue& value) {
  if (const auto* b = std::get_if<bool>(&value)) {
    lua_pushboolean(L, *b);
  } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
    lua_pushinteger(L, *i);
  } else if (const auto* u = std::get_if<std::uint64_t>(&value)) {
    // Lua integers are signed, so values above 2^63 - 1 wrap: 18446744073709551615 becomes -1.
    lua_pushinteger(L, static_cast<lua_Integer>(*u));
  } else if (const auto* d = std::get_if<double>(&value)) {
    lua_pushnumber(L, *d);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    PushName(L, *s);
  } else {
    // Storing nil creates no entry, so a constant of this kind is simply absent from the table.
    lua_pushnil(L);
  }
}

// Pushes a table mapping member names to method closures and (optionally)
// property descriptors.
void PushInstanceMembers(lua_State* L, const SealedMembers& sealed, bool with_properties) {
  // The counts only size the table in advance. Methods go in first, so a property of the same name
  // would replace the method.
  lua_createtable(L, 0, static_cast<int>(sealed.methods.size() + sealed.properties.size()));
  for (const MethodSet* set : sealed.methods) {
    PushName(L, set->Member());
    PushMethodClosure(L, set, InstanceMethod);
    lua_rawset(L, -3);
  }
  if (!with_properties) {
    return;
  }
  for (const PropertyMember& property : sealed.properties) {
    PushName(L, property.name);
    // A light userdata tells the index functions this is a property, where a method is a function.
    // It points into sealed.properties, whose elements must therefore not move afterwards.
    lua_pushlightuserdata(L, const_cast<PropertyMember*>(&property));
    lua_rawset(L, -3);
  }
}

// Leaves the finished metatable on the stack for PushCached to store.
void BuildMetatable(lua_State* L, Context& /*context*/, const TypeInfo* type, const SealedMembers& sealed) {
  lua_createtable(L, 0, 12);
  PushName(L, type->FullName());
  lua_setfield(L, -2, "__name");

  PushInstanceMembers(L, sealed, true);
  // The same member table becomes an upvalue of both __index and __newindex, so reads and writes
  // see one set of names.
  lua_pushvalue(L, -1);
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(type));
  // A type without an indexer stores a null pointer here, which InstanceIndex tests for before
  // use.
  lua_pushlightuserdata(L, const_cast<Overload*>(sealed.index_get));
  lua_pushcclosure(L, InstanceIndex, 3);
  lua_setfield(L, -3, "__index");
  lua_pushvalue(L, -1);
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(type));
  lua_pushlightuserdata(L, const_cast<Overload*>(sealed.index_set));
  lua_pushcclosure(L, InstanceNewIndex, 3);
  lua_setfield(L, -3, "__newindex");
  // A ToString method serves tostring().
  if (lua_getfield(L, -1, "ToString") == LUA_TFUNCTION) {
    // The stack is metatable, members, method, so index -3 is the metatable. The method closure is
    // reused as is: tostring passes the object at index 1, where InstanceMethod expects it.
    lua_setfield(L, -3, "__tostring");
  } else {
    lua_pop(L, 1);
    lua_pushcfunction(L, BoxToString);
    lua_setfield(L, -3, "__tostring");
  }
  lua_pop(L, 1);

  // Value types with nothing to destroy skip the finalizer and its collection cost; their boxes
  // must then own nothing through strong or weak.
  bool needs_gc = type->Kind() != TypeKind::Value || type->Values().destroy != nullptr;
  if (needs_gc) {
    // Lua marks an object for finalization only if __gc is already present when the metatable is
    // set, so it has to be in place before the first box uses this table.
    lua_pushcfunction(L, BoxGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_pushcfunction(L, BoxEq);
  lua_setfield(L, -2, "__eq");
  // Comes last on purpose: an exported equality or ToString operator replaces the BoxEq or
  // __tostring entry set above.
  for (const auto& [op, set] : sealed.operators) {
    lua_pushlightuserdata(L, const_cast<MethodSet*>(set));
    lua_pushboolean(L, IsUnary(op));
    lua_pushcclosure(L, Operator, 2);
    lua_setfield(L, -2, kOperatorEvents[static_cast<int>(op)]);
  }
}

void BuildClassTable(lua_State* L, Context& context, const TypeInfo* type, const SealedMembers& sealed) {
  // Static methods sit directly in the class table, so calling them costs no metamethod.
  lua_createtable(L, 0, static_cast<int>(sealed.static_methods.size()));
  for (const MethodSet* set : sealed.static_methods) {
    PushName(L, set->Member());
    PushMethodClosure(L, set, StaticMethod);
    lua_rawset(L, -3);
  }

  lua_createtable(L, 3, 6);  // metatable
  // The marker's address, unique to this context, identifies the table as a class table; slot 2
  // holds its type and slot 3 its values.
  lua_pushlightuserdata(L, const_cast<char*>(&context.class_marker));
  lua_rawseti(L, -2, 1);
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(type));
  lua_rawseti(L, -2, 2);

  // Values: constants, nested types (added later), and instance methods so
  // that Class.Method(object, ...) works.
  PushInstanceMembers(L, sealed, false);
  // Added after the instance methods, so a constant with the same name takes the place of the
  // method.
  for (const DeclaredConstant& constant : sealed.constants) {
    PushName(L, constant.name);
    PushFieldValue(L, constant.value);
    lua_rawset(L, -3);
  }
  // Slot 3 refers to the same table that StaticIndex searches, so a nested type added through it
  // later is visible to scripts at once.
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, 3);

  lua_createtable(L, 0, static_cast<int>(sealed.static_properties.size()));
  for (const PropertyMember& property : sealed.static_properties) {
    PushName(L, property.name);
    lua_pushlightuserdata(L, const_cast<PropertyMember*>(&property));
    lua_rawset(L, -3);
  }
  // [class, mt, values, statics]
  lua_pushvalue(L, -2);
  // The copy of values just pushed has shifted the stack, so -2 now means statics. StaticIndex
  // receives copies; the originals remain for StaticNewIndex.
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, StaticIndex, 2);
  lua_setfield(L, -4, "__index");
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(type));
  // Consumes the remaining values and statics along with the type, leaving the class and its
  // metatable below the closure.
  lua_pushcclosure(L, StaticNewIndex, 3);
  lua_setfield(L, -2, "__newindex");

  // Set even when the type has no constructors, so that calling the class reports a proper error
  // from Construct.
  lua_pushlightuserdata(L, const_cast<MethodSet*>(&sealed.constructors));
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(type));
  lua_pushcclosure(L, Construct, 2);
  lua_setfield(L, -2, "__call");
  lua_pushlightuserdata(L, const_cast<TypeInfo*>(type));
  lua_pushcclosure(L, ClassToString, 1);
  lua_setfield(L, -2, "__tostring");
  lua_setmetatable(L, -2);
}

// Pushes vault[slot][type], building it with `build` on first use.
template <class Build>
void PushCached(lua_State* L, Context& context, VaultSlot slot, const TypeInfo* type, Build build) {
  // The cache is keyed by the TypeInfo's address, so each type is built once per context and slot.
  // Either way only the requested table is left on the stack.
  PushVault(L, context, slot);
  if (lua_rawgetp(L, -1, type) != LUA_TNIL) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  const SealedMembers* sealed = type->SealedView();
  if (sealed == nullptr) {
    // Does not return: it raises a Lua error, so callers must run where one is caught and must
    // hold no C++ objects with destructors.
    luaL_error(L, "type '%s' used before it was sealed", type->FullName().c_str());
  }
  build(L, context, type, *sealed);
  // Stored only after the build has finished, so an error halfway leaves nothing incomplete in the
  // cache. The copy is consumed by the store, and the original is the result.
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, type);
  lua_remove(L, -2);
}

}  // namespace

void PushMetatable(lua_State* L, Context& context, const TypeInfo* type) {
  PushCached(L, context, kMetatables, type, BuildMetatable);
}

void PushClassTable(lua_State* L, Context& context, const TypeInfo* type) {
  PushCached(L, context, kClasses, type, BuildClassTable);
}

int IsNull(lua_State* L) {
  const Box* box = TestBox(L, 1);
  // True for a missing argument, nil, or a box whose engine object has been destroyed; other
  // values, including foreign userdata, give false.
  lua_pushboolean(L, lua_isnoneornil(L, 1) || (box != nullptr && !IsLive(*box)));
  return 1;
}

// Builds a new table on each call, unlike the two cached functions above, so keeping it for reuse
// is up to the caller.
void PushHolderMetatable(lua_State* L) {
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, HolderGc);
  lua_setfield(L, -2, "__gc");
}

}  // namespace scripting::detail

// The "pb" module: schema loading, type queries, options, hooks and the codec
// entry points. Only pb.load reports failure by its result.

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>

#include "platform/lua_pb/module.hpp"

namespace lua_pb {

namespace {

// What the schema work gives back once its C++ objects are gone.
struct Outcome {
  // Owned by the holder of the outcome until ReplaceSchema takes it; null means failure, with the
  // reason in the error text.
  Schema* schema = nullptr;
  std::size_t offset = 0;
  char error[256] = {};
};

// Copies at most 255 characters. The last byte stays the zero of the initializer, so a longer
// message is cut but still terminated.
void Keep(Outcome& outcome, const char* text) noexcept {
  std::strncpy(outcome.error, text, sizeof outcome.error - 1);
}

// Runs the throwing work in a frame of its own: the strings, the unique_ptr and any exception are
// gone when it returns, and the plain Outcome can sit in a frame that a Lua error jumps out of.
Outcome LoadInto(const Schema& schema, Bytes bytes) noexcept {
  Outcome outcome;
  try {
    Schema::LoadResult result = schema.Load(bytes.data, bytes.size);
    outcome.offset = result.offset;
    outcome.schema = result.schema.release();
    Keep(outcome, result.error.c_str());
  } catch (const std::exception& error) {
    Keep(outcome, error.what());
  } catch (...) {
    Keep(outcome, "cannot load the descriptors");
  }
  return outcome;
}

// Works as LoadInto does, with a caught exception as the one way to a null schema.
Outcome Without(const Schema& schema, const char* name) noexcept {
  Outcome outcome;
  try {
    outcome.schema = schema.Without(name).release();
  } catch (const std::exception& error) {
    Keep(outcome, error.what());
  } catch (...) {
    Keep(outcome, "cannot clear the type");
  }
  return outcome;
}

// Every entry point starts so: its arguments cut to ARITY (unless
// variadic), the state above them at INDEX, the schema and its names above.
struct Call {
  State& state;
  int index;
  int args;  // as given
};

constexpr int kVariadic = -1;

// The field or enum number at ARG; false when no int32 could match it.
bool NumberArg(lua_State* L, int arg, std::int32_t& number) {
  // Raises for a value with no integer form. One outside int32 is merely not found: cut to 32
  // bits, 4294967297 would match number 1.
  lua_Integer value = luaL_checkinteger(L, arg);
  if (value < INT32_MIN || value > INT32_MAX) {
    return false;
  }
  number = static_cast<std::int32_t>(value);
  return true;
}

// lua_settop pads missing arguments with nil, so indexes up to ARITY can be read without a count
// check, while args, taken first, still tells an omitted argument from an explicit nil. With arity
// 2 the state lands at 3, its schema at 4 and the names at 5.
Call Enter(lua_State* L, int arity) {
  int args = lua_gettop(L);
  if (arity != kVariadic) {
    lua_settop(L, arity);
  }
  int top = lua_gettop(L);
  State& state = PushCurrent(L);
  return {state, top + 1, args};
}

// The current schema stays in place until a complete new one exists, so a failed load changes
// nothing and gives false, the offset and the message.
int Load(lua_State* L) {
  Call call = Enter(L, 1);
  Bytes bytes = CheckBytes(L, 1);
  Outcome outcome = LoadInto(*call.state.schema, bytes);
  if (outcome.schema == nullptr) {
    lua_pushboolean(L, 0);
    lua_pushinteger(L, static_cast<lua_Integer>(outcome.offset));
    lua_pushstring(L, outcome.error);
    return 3;
  }
  ReplaceSchema(L, call.index, outcome.schema);
  lua_pushboolean(L, 1);
  return 1;
}

// With a null NAME both hook tables are replaced by empty ones; otherwise that name's entry is
// removed from each.
void ClearHooks(lua_State* L, int state_index, const char* name) {
  for (int slot : {kHooksSlot, kEncodeHooksSlot}) {
    if (name == nullptr) {
      lua_newtable(L);
      lua_setiuservalue(L, state_index, slot);
    } else {
      lua_getiuservalue(L, state_index, slot);
      lua_pushnil(L);
      lua_setfield(L, -2, name);
      lua_pop(L, 1);
    }
  }
}

// Without a name the state gets an empty schema; with one, a copy of its schema that hides the
// type. Either way the new schema is made before a hook is dropped, so a failure to make it leaves
// the state as it was.
int Clear(lua_State* L) {
  Call call = Enter(L, 1);
  if (lua_isnoneornil(L, 1)) {
    // The nothrow form gives null instead of an exception, which must not unwind through Lua's C
    // frames.
    auto* schema = new (std::nothrow) Schema;
    if (schema == nullptr) {
      return luaL_error(L, "not enough memory");
    }
    ClearHooks(L, call.index, nullptr);
    ReplaceSchema(L, call.index, schema);
    return 0;
  }
  const Type& type = CheckType(L, call.state, 1);
  Outcome outcome = Without(*call.state.schema, type.name.c_str());
  if (outcome.schema == nullptr) {
    lua_pushstring(L, outcome.error);
    return lua_error(L);
  }
  ClearHooks(L, call.index, type.name.c_str());
  ReplaceSchema(L, call.index, outcome.schema);
  return 0;
}

// Encodes into the scratch buffer, then either returns the bytes as a string or appends them to
// the buffer in argument 3 and returns that buffer. An error while encoding therefore leaves no
// half-written message in the caller's buffer.
int Encode(lua_State* L) {
  Call call = Enter(L, 3);
  const Type& type = CheckType(L, call.state, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  Buffer* target = lua_isnoneornil(L, 3) ? nullptr : ToBuffer(L, 3);
  if (!lua_isnoneornil(L, 3) && target == nullptr) {
    return luaL_typeerror(L, 3, "buffer");
  }
  // Our own scratch: hooks may touch the caller's buffer while we encode.
  Buffer& scratch = TakeScratch(L, call.index);
  int scratch_index = lua_gettop(L);
  EncodeMessage(L, call.state, call.index, type, 2, scratch);
  if (target == nullptr) {
    lua_pushlstring(L, reinterpret_cast<const char*>(scratch.data), scratch.size);
  } else {
    Append(L, *target, scratch.data, scratch.size);
    lua_pushvalue(L, 3);
  }
  // Given back once the bytes are copied out, since a later encoding may overwrite them.
  ReturnScratch(L, call.index, scratch_index);
  return 1;
}

// nil data counts as a message of zero bytes, and argument 3, if given, is the table to decode
// into. Both branches leave the target on top of the stack, where lua_gettop gives the absolute
// index DecodeMessage needs.
int Decode(lua_State* L) {
  Call call = Enter(L, 3);
  const Type& type = CheckType(L, call.state, 1);
  Bytes bytes{reinterpret_cast<const unsigned char*>(""), 0};
  if (!lua_isnoneornil(L, 2)) {
    bytes = CheckBytes(L, 2);
  }
  bool fresh = lua_isnoneornil(L, 3);
  if (fresh) {
    lua_createtable(L, 0, static_cast<int>(type.fields.size()));
  } else {
    luaL_checktype(L, 3, LUA_TTABLE);
    lua_pushvalue(L, 3);
  }
  DecodeMessage(L, call.state, call.index, type, bytes, lua_gettop(L), fresh);
  return 1;
}

// Matches values to fields by position. type.fields is sorted by number, so with fields 1, 2 and
// 5, pack(type, a, b) sets 1 and 2. Values beyond the last field are ignored, and a nil argument
// leaves its field absent.
int Pack(lua_State* L) {
  Call call = Enter(L, kVariadic);
  const Type& type = CheckType(L, call.state, 1);
  lua_createtable(L, 0, static_cast<int>(type.fields.size()));
  int table = lua_gettop(L);
  int arg = 2;
  for (const Field& field : type.fields) {
    // The state sits right above the last argument, so its index is the bound.
    if (arg >= call.index) {
      break;
    }
    lua_pushlstring(L, field.name.data(), field.name.size());
    lua_pushvalue(L, arg++);
    lua_rawset(L, table);
  }
  Buffer& scratch = TakeScratch(L, call.index);
  int scratch_index = lua_gettop(L);
  EncodeMessage(L, call.state, call.index, type, table, scratch);
  lua_pushlstring(L, reinterpret_cast<const char*>(scratch.data), scratch.size);
  ReturnScratch(L, call.index, scratch_index);
  return 1;
}

// Takes the data before the type, the reverse of Decode. Gives one result per requested field, or
// the values of all fields in number order when none is requested.
int Unpack(lua_State* L) {
  Call call = Enter(L, kVariadic);
  const Type& type = CheckType(L, call.state, 2);
  Bytes bytes = CheckBytes(L, 1);
  lua_newtable(L);
  DecodeMessage(L, call.state, call.index, type, bytes, lua_gettop(L), true);
  // DecodeMessage pushes its result above the new table, and a hook may have returned something
  // else, so the value is checked before the raw reads below.
  int table = lua_gettop(L);
  if (!lua_istable(L, table)) {
    return luaL_error(L, "the hook of %s returned no table", type.name.c_str());
  }
  // For unpack(data, type, "a", "b") the state is at 5, so wanted is 2.
  int wanted = call.index - 3;  // field names or numbers after the type
  if (wanted <= 0) {
    // Lua guarantees a C function 20 free stack slots, and a message can have more fields than
    // that.
    luaL_checkstack(L, static_cast<int>(type.fields.size()), "too many fields");
    for (const Field& field : type.fields) {
      lua_pushlstring(L, field.name.data(), field.name.size());
      // A raw read bypasses metatables, so a field that is not stored in the table gives nil and
      // not a default from its metatable.
      lua_rawget(L, table);
    }
    return static_cast<int>(type.fields.size());
  }
  luaL_checkstack(L, wanted, "too many fields");
  for (int i = 0; i < wanted; ++i) {
    int arg = 3 + i;
    const Field* field = nullptr;
    // lua_type does not accept numeric strings as numbers, so "1" is looked up as a name.
    if (lua_type(L, arg) == LUA_TNUMBER) {
      std::int32_t number = 0;
      field = NumberArg(L, arg, number) ? type.FieldByNumber(number) : nullptr;
    } else {
      std::size_t size = 0;
      const char* name = luaL_checklstring(L, arg, &size);
      field = type.FieldByName({name, size});
    }
    // An unknown field gives nil so that the later results keep their positions.
    if (field == nullptr) {
      lua_pushnil(L);
    } else {
      lua_pushlstring(L, field->name.data(), field->name.size());
      lua_rawget(L, table);
    }
  }
  return wanted;
}

const char* KindName(TypeKind kind) {
  switch (kind) {
    case TypeKind::Message: return "message";
    case TypeKind::Enum: return "enum";
    case TypeKind::Map: return "map";
  }
  return "message";
}

// Iterator closure: upvalue 1 is the userdata holding the Schema pointer, upvalue 2 the position
// in the name-sorted list from which the search for the next type goes on.
int NextType(lua_State* L) {
  const auto* schema = *static_cast<Schema* const*>(lua_touserdata(L, lua_upvalueindex(1)));
  lua_Integer index = lua_tointeger(L, lua_upvalueindex(2));
  const auto& types = schema->Types();
  while (static_cast<std::size_t>(index) < types.size()) {
    const Type* type = types[static_cast<std::size_t>(index++)];
    // The list still contains hidden types; Find gives null for them, so they are passed over.
    if (schema->Find(type->name) == type) {
      lua_pushinteger(L, index);
      lua_replace(L, lua_upvalueindex(2));
      lua_pushlstring(L, type->name.data(), type->name.size());
      lua_pushlstring(L, type->basename.data(), type->basename.size());
      lua_pushstring(L, KindName(type->kind));
      return 3;
    }
  }
  lua_pushinteger(L, index);
  lua_replace(L, lua_upvalueindex(2));
  return 0;
}

int Types(lua_State* L) {
  // The state, schema and names are at 1, 2 and 3. With the names popped and 0 pushed, the two
  // values the closure takes are the schema and the starting position.
  Enter(L, 0);
  lua_pop(L, 1);  // the names
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, NextType, 2);  // the schema's box keeps it alive
  return 1;
}

// An unknown name gives no results, so a script can test whether a type exists without catching an
// error.
int TypeInfo(lua_State* L) {
  Call call = Enter(L, 1);
  std::size_t size = 0;
  const char* name = luaL_checklstring(L, 1, &size);
  const Type* type = call.state.schema->Find({name, size});
  if (type == nullptr) {
    return 0;
  }
  lua_pushlstring(L, type->name.data(), type->name.size());
  lua_pushlstring(L, type->basename.data(), type->basename.size());
  lua_pushstring(L, KindName(type->kind));
  return 3;
}

// Indexed by FieldKind, which Schema::Build casts from libprotobuf's type numbers. Those start at
// 1, so entry 0 is a filler, and the order of the names must follow those numbers.
const char* ScalarName(FieldKind kind) {
  static const char* const names[] = {"",       "double", "float",  "int64",    "uint64",   "int32", "fixed64",
                                      "fixed32", "bool",  "string", "group",    "message",  "bytes", "uint32",
                                      "enum",   "sfixed32", "sfixed64", "sint32", "sint64"};
  return names[static_cast<int>(kind)];
}

// Fields of message, map or enum type are linked to it and give its name with the leading dot; the
// others give the protobuf keyword.
void PushFieldType(lua_State* L, const Field& field) {
  if (field.type != nullptr) {
    lua_pushlstring(L, field.type->name.data(), field.type->name.size());
  } else {
    lua_pushstring(L, ScalarName(field.kind));
  }
}

// Upvalue 2 is the type and upvalue 3 a zero-based position. Upvalue 1 is not read here: it keeps
// alive the schema that owns the type.
int NextField(lua_State* L) {
  const auto* type = static_cast<const Type*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_Integer index = lua_tointeger(L, lua_upvalueindex(3));
  if (static_cast<std::size_t>(index) >= type->fields.size()) {
    return 0;
  }
  const Field& field = type->fields[static_cast<std::size_t>(index)];
  lua_pushinteger(L, index + 1);
  lua_replace(L, lua_upvalueindex(3));
  lua_pushlstring(L, field.name.data(), field.name.size());
  lua_pushinteger(L, field.number);
  PushFieldType(L, field);
  return 3;
}

int Fields(lua_State* L) {
  Call call = Enter(L, 1);
  const Type& type = CheckType(L, call.state, 1);
  lua_pop(L, 1);  // the names
  // A light userdata is a bare pointer that keeps nothing alive, so the closure must hold the
  // schema's userdata too.
  lua_pushlightuserdata(L, const_cast<Type*>(&type));
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, NextField, 3);  // with the schema's box first
  return 1;
}

// Gives name, number, type, default and label, and for a member of a oneof also the oneof's name
// and one-based index: 5 or 7 results. An unknown field gives none.
int FieldInfo(lua_State* L) {
  Call call = Enter(L, 2);
  const Type& type = CheckType(L, call.state, 1);
  const Field* field = nullptr;
  if (lua_type(L, 2) == LUA_TNUMBER) {
    std::int32_t number = 0;
    field = NumberArg(L, 2, number) ? type.FieldByNumber(number) : nullptr;
  } else {
    std::size_t size = 0;
    const char* name = luaL_checklstring(L, 2, &size);
    field = type.FieldByName({name, size});
  }
  if (field == nullptr) {
    return 0;
  }
  lua_pushlstring(L, field->name.data(), field->name.size());
  lua_pushinteger(L, field->number);
  PushFieldType(L, *field);
  // nil stands for "no default declared"; the zero value of the type is not put in its place.
  if (field->has_default) {
    PushFieldDefault(L, call.state, *field);
  } else {
    lua_pushnil(L);
  }
  // A packed field is also repeated, so packed has to be tested first.
  lua_pushstring(L, field->packed     ? "packed"
                    : field->repeated ? "repeated"
                    : field->required ? "required"
                                      : "optional");
  if (field->oneof < 0) {
    return 5;
  }
  const std::string& oneof = type.oneofs[static_cast<std::size_t>(field->oneof)];
  lua_pushlstring(L, oneof.data(), oneof.size());
  lua_pushinteger(L, field->oneof + 1);
  return 7;
}

struct Format {
  const char* type;
  char letter;
};
// Order matters where types share a letter: 'i' finds int32 because it comes before enum.
constexpr Format kFormats[] = {{"int32", 'i'},    {"uint32", 'u'}, {"sint32", 'j'},  {"fixed32", 'x'},
                               {"sfixed32", 'y'}, {"int64", 'I'},  {"uint64", 'U'},  {"sint64", 'J'},
                               {"fixed64", 'X'},  {"sfixed64", 'Y'}, {"float", 'f'}, {"double", 'F'},
                               {"bool", 'b'},     {"string", 's'}, {"bytes", 's'},   {"message", 's'},
                               {"enum", 'i'}};

// Translates both ways: a type name gives its letter, a letter its type name. The table is tried
// before the schema, whose enums give "i" and whose other types give "s".
int TypeFormat(lua_State* L) {
  Call call = Enter(L, 1);
  std::size_t size = 0;
  const char* name = luaL_checklstring(L, 1, &size);
  for (const Format& format : kFormats) {
    if (std::strcmp(format.type, name) == 0) {
      lua_pushlstring(L, &format.letter, 1);
      return 1;
    }
    // 's' is shared by string, bytes and message; it is left out here and answered as "string"
    // after the loop.
    if (size == 1 && format.letter == name[0] && format.letter != 's') {
      lua_pushstring(L, format.type);
      return 1;
    }
  }
  if (size == 1 && name[0] == 's') {
    lua_pushliteral(L, "string");
    return 1;
  }
  if (const Type* type = call.state.schema->Find({name, size})) {
    lua_pushstring(L, type->kind == TypeKind::Enum ? "i" : "s");
    return 1;
  }
  return luaL_error(L, "no format for type '%s'", name);
}

// Turns a number into a name or a name into a number, with no results when nothing matches. Of
// several names for one number, the first declared is given.
int EnumInfo(lua_State* L) {
  Call call = Enter(L, 2);
  const Type& type = CheckType(L, call.state, 1);
  if (type.kind != TypeKind::Enum) {
    return luaL_error(L, "%s is not an enum", type.name.c_str());
  }
  if (lua_type(L, 2) == LUA_TNUMBER) {
    std::int32_t number = 0;
    const EnumValue* value = NumberArg(L, 2, number) ? type.ValueByNumber(number) : nullptr;
    if (value == nullptr) {
      return 0;
    }
    lua_pushlstring(L, value->name.data(), value->name.size());
    return 1;
  }
  std::size_t size = 0;
  const char* name = luaL_checklstring(L, 2, &size);
  const EnumValue* value = type.ValueByName({name, size});
  if (value == nullptr) {
    return 0;
  }
  lua_pushinteger(L, value->number);
  return 1;
}

// Gives the previous value and, when a second argument was passed, stores that one; an explicit
// nil removes the entry. The argument's type is checked before anything changes.
int Defaults(lua_State* L) {
  Call call = Enter(L, 2);
  const char* name = luaL_checkstring(L, 1);
  bool set = call.args >= 2;
  if (set && !lua_isnil(L, 2)) {
    luaL_checktype(L, 2, LUA_TTABLE);
  }
  // These two names stand for no schema type; they select the metatables of decoded lists and
  // maps.
  if (std::strcmp(name, "*array") == 0 || std::strcmp(name, "*map") == 0) {
    lua_getiuservalue(L, call.index, kContainerMetaSlot);
    lua_getfield(L, -1, name);
    if (set) {
      lua_pushvalue(L, 2);
      // The stack holds the table, the old value and the new one. lua_setfield pops the new one,
      // which leaves the old one on top as the result.
      lua_setfield(L, -3, name);
      (name[1] == 'a' ? call.state.array_meta : call.state.map_meta) = !lua_isnil(L, 2);
    }
    return 1;
  }
  const Type& type = CheckType(L, call.state, 1);
  if (type.kind == TypeKind::Enum) {
    return luaL_error(L, "%s is an enum, not a message", type.name.c_str());
  }
  PushCachedDefaults(L, call.state, call.index, type);
  if (set) {
    lua_getiuservalue(L, call.index, kDefaultsSlot);
    lua_pushvalue(L, 2);
    lua_setfield(L, -2, type.name.c_str());
    // The cached metatable reads the defaults being replaced, so it has to go with them.
    lua_getiuservalue(L, call.index, kMetatablesSlot);
    lua_pushnil(L);
    lua_setfield(L, -2, type.name.c_str());
    lua_pop(L, 2);
  }
  return 1;
}

// Fetches the old hook before storing the new one and leaves it on top as the result, as Defaults
// does. The flag on the type changes along with the table so that the two agree.
int SetHook(lua_State* L, int slot) {
  Call call = Enter(L, 2);
  const Type& type = CheckType(L, call.state, 1);
  bool set = call.args >= 2;
  if (set && !lua_isnil(L, 2)) {
    luaL_checktype(L, 2, LUA_TFUNCTION);
  }
  lua_getiuservalue(L, call.index, slot);
  lua_getfield(L, -1, type.name.c_str());
  if (set) {
    lua_pushvalue(L, 2);
    lua_setfield(L, -3, type.name.c_str());
    auto& mutable_type = const_cast<Type&>(type);  // the flag is this state's own
    (slot == kHooksSlot ? mutable_type.has_hook : mutable_type.has_encode_hook) = !lua_isnil(L, 2);
  }
  return 1;
}

int Hook(lua_State* L) { return SetHook(L, kHooksSlot); }
int EncodeHook(lua_State* L) { return SetHook(L, kEncodeHooksSlot); }

int Option(lua_State* L) {
  Call call = Enter(L, 1);
  const char* name = luaL_checkstring(L, 1);
  Options& o = call.state.options;
  struct Switch {
    const char* name;
    void (*apply)(Options&);
  };
  // Lambdas without captures convert to plain function pointers, so the table is static data and
  // leaves nothing to destroy when luaL_error jumps out.
  static const Switch switches[] = {
      {"enum_as_name", [](Options& x) { x.enum_as_value = false; }},
      {"enum_as_value", [](Options& x) { x.enum_as_value = true; }},
      {"int64_as_number", [](Options& x) { x.int64 = Int64Mode::Number; }},
      {"int64_as_string", [](Options& x) { x.int64 = Int64Mode::String; }},
      {"int64_as_hexstring", [](Options& x) { x.int64 = Int64Mode::HexString; }},
      {"auto_default_values", [](Options& x) { x.defaults = DefaultMode::Auto; }},
      {"no_default_values", [](Options& x) { x.defaults = DefaultMode::None; }},
      {"use_default_values", [](Options& x) { x.defaults = DefaultMode::Values; }},
      {"use_default_metatable", [](Options& x) { x.defaults = DefaultMode::Metatable; }},
      {"enable_hooks", [](Options& x) { x.hooks = true; }},
      {"disable_hooks", [](Options& x) { x.hooks = false; }},
      {"enable_enchooks", [](Options& x) { x.encode_hooks = true; }},
      {"disable_enchooks", [](Options& x) { x.encode_hooks = false; }},
      {"encode_default_values", [](Options& x) { x.encode_defaults = true; }},
      {"no_encode_default_values", [](Options& x) { x.encode_defaults = false; }},
      {"decode_default_array", [](Options& x) { x.default_array = true; }},
      {"no_decode_default_array", [](Options& x) { x.default_array = false; }},
      // Fields always go out in field-number order, which either option allows.
      {"encode_order", [](Options&) {}},
      {"no_encode_order", [](Options&) {}},
      {"decode_default_message", [](Options& x) { x.default_message = true; }},
      {"no_decode_default_message", [](Options& x) { x.default_message = false; }},
  };
  for (const Switch& option : switches) {
    if (std::strcmp(option.name, name) == 0) {
      // Every recognised option, even one whose function does nothing, also discards the tables
      // stored through pb.defaults.
      option.apply(o);
      // Defaults cached under the old options may show other forms.
      for (int slot : {kDefaultsSlot, kMetatablesSlot}) {
        lua_newtable(L);
        lua_setiuservalue(L, call.index, slot);
      }
      return 0;
    }
  }
  return luaL_error(L, "unknown option '%s'", name);
}

// Gives the state that was current before the call. Without an argument it changes nothing; nil
// installs a new state, and a state value installs that state.
int StateSwitch(lua_State* L) {
  Call call = Enter(L, 1);
  int previous = call.index;
  if (call.args == 0) {
    lua_settop(L, previous);
    return 1;
  }
  if (lua_isnil(L, 1)) {
    PushNewState(L);
  } else if (ToState(L, 1) != nullptr) {
    lua_pushvalue(L, 1);
  } else {
    return luaL_typeerror(L, 1, "pb state or nil");
  }
  SetCurrent(L, -1);
  // Cutting the stack at the old state's index drops the new state and leaves the old one on top
  // as the result.
  lua_settop(L, previous);
  return 1;
}

// Needs no state, so it reads argument 1 without going through Enter.
int ToHexString(lua_State* L) {
  Bytes bytes = CheckBytes(L, 1);
  HexText(L, bytes.data, bytes.size);
  return 1;
}

}  // namespace

int OpenPb(lua_State* L) {
  const luaL_Reg functions[] = {
      {"load", Load},       {"clear", Clear},       {"encode", Encode},         {"decode", Decode},
      {"pack", Pack},       {"unpack", Unpack},     {"types", Types},           {"type", TypeInfo},
      {"fields", Fields},   {"field", FieldInfo},   {"typefmt", TypeFormat},    {"enum", EnumInfo},
      {"defaults", Defaults}, {"hook", Hook},       {"encode_hook", EncodeHook}, {"option", Option},
      {"state", StateSwitch}, {"tohex", ToHexString}, {nullptr, nullptr}};
  luaL_newlib(L, functions);
  return 1;
}

}  // namespace lua_pb

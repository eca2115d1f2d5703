// Lua tables to wire bytes. Fields go out in field-number order; of the
// members of one oneof a table sets, only the one with the lowest field
// number is written.

#include <cmath>

#include "platform/lua_pb/module.hpp"
#include "platform/lua_pb/wire.hpp"

namespace lua_pb {

namespace {

// The outermost message has depth 0, so up to 100 levels fit below it. A map entry uses one level
// and a message value in it another.
constexpr int kMaxDepth = 100;
constexpr int kTrackedOneofs = 256;
// Values read from tables stay on the stack and are dropped this many at a
// time, which saves a call per value.
constexpr int kBatch = 32;

// State shared by the whole recursion. state_index is used at varying stack heights and so must be
// absolute; depth also tells EncodeBody whether it is at the outermost message.
struct Encoder {
  lua_State* L;
  const State& state;
  int state_index;
  int depth;
};

// Appends the fields of the table at TABLE, an absolute index, with no tag or length around them;
// whoever calls it for a nested message writes those.
void EncodeBody(Encoder& e, const Type& type, int table, Buffer& buffer);

// Field 2 with wire type 2 gives 2 << 3 | 2 = 18, one byte; from field 16 on the tag needs two.
// The number is widened before the shift so that large field numbers keep their top bits.
void PutTag(lua_State* L, Buffer& buffer, std::int32_t number, std::uint32_t wire_type) {
  AppendVarint(L, buffer, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) << 3) | wire_type);
}

std::uint32_t WireOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::Double: case FieldKind::Fixed64: case FieldKind::Sfixed64: return wire::kFixed64;
    case FieldKind::Float: case FieldKind::Fixed32: case FieldKind::Sfixed32: return wire::kFixed32;
    case FieldKind::String: case FieldKind::Bytes: case FieldKind::Message: return wire::kLength;
    case FieldKind::Group: return wire::kStartGroup;
    default: return wire::kVarint;
  }
}

[[noreturn]] void FieldError(lua_State* L, const Field& field, const char* expected, int index) {
  luaL_error(L, "field '%s': %s expected, got %s", field.name.c_str(), expected, luaL_typename(L, index));
  __builtin_unreachable();
}

// Accepts strings that Lua can convert, such as "1.5". The isnum flag is what tells a real 0 from
// a failed conversion.
lua_Number CheckNumber(lua_State* L, const Field& field, int index) {
  int isnum = 0;
  lua_Number number = lua_tonumberx(L, index, &isnum);
  if (isnum == 0) {
    FieldError(L, field, "number", index);
  }
  return number;
}

std::int32_t EnumNumber(lua_State* L, const Field& field, int index, int value_type) {
  if (value_type == LUA_TSTRING) {
    std::size_t size = 0;
    const char* name = lua_tolstring(L, index, &size);
    const EnumValue* value = field.type->ValueByName({name, size});
    if (value == nullptr) {
      // Names win; only a string that names no value is tried as a number, so "3" means 3 unless
      // the enum has a value called that.
      int isnum = 0;
      lua_Integer number = lua_tointegerx(L, index, &isnum);
      if (isnum != 0) {
        return static_cast<std::int32_t>(number);
      }
      luaL_error(L, "field '%s': unknown value \"%s\" of enum %s", field.name.c_str(), name, field.type->name.c_str());
    }
    return value->number;
  }
  if (value_type != LUA_TNUMBER) {
    FieldError(L, field, "enum name or number", index);
  }
  return static_cast<std::int32_t>(CheckInt64(L, index, value_type, field.name.c_str()));
}

void AppendLengthed(lua_State* L, Buffer& buffer, const char* text, std::size_t size) {
  AppendVarint(L, buffer, size);
  Append(L, buffer, text, size);
}

// Bool and Enum also travel as varints but are left out, because they accept Lua values that
// CheckInt64 is not used for; IsZero deals with them.
bool IsInteger(FieldKind kind) {
  switch (kind) {
    case FieldKind::Int64: case FieldKind::Uint64: case FieldKind::Int32: case FieldKind::Uint32:
    case FieldKind::Sint32: case FieldKind::Sint64: case FieldKind::Fixed64: case FieldKind::Sfixed64:
    case FieldKind::Fixed32: case FieldKind::Sfixed32: return true;
    default: return false;
  }
}

// Writes VALUE (as CheckInt64 read it) as an integer KIND.
void AppendInteger(lua_State* L, FieldKind kind, Buffer& buffer, std::uint64_t value) {
  switch (kind) {
    case FieldKind::Int32:
      // Sign extension to 64 bits is what the format requires: -1 is written as ten bytes, so a
      // reader that takes the field as int64 also gets -1.
      AppendVarint(L, buffer, static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(value))));
      break;
    case FieldKind::Uint32: AppendVarint(L, buffer, static_cast<std::uint32_t>(value)); break;
    case FieldKind::Sint32: AppendVarint(L, buffer, wire::ZigZag32(static_cast<std::int32_t>(value))); break;
    case FieldKind::Sint64: AppendVarint(L, buffer, wire::ZigZag(static_cast<std::int64_t>(value))); break;
    case FieldKind::Fixed64: case FieldKind::Sfixed64: AppendFixed(L, buffer, value, 8); break;
    case FieldKind::Fixed32: case FieldKind::Sfixed32: AppendFixed(L, buffer, value, 4); break;
    default: AppendVarint(L, buffer, value); break;
  }
}

// Replaces the value at INDEX by what the encode hook of TYPE returns.
void RunEncodeHook(Encoder& e, const Type& type, int index) {
  // INDEX must be absolute, since values are pushed before the replace. Unlike the decoder's
  // hooks, a nil result is not ignored but takes the value's place.
  lua_getiuservalue(e.L, e.state_index, kEncodeHooksSlot);
  lua_getfield(e.L, -1, type.name.c_str());
  lua_remove(e.L, -2);
  lua_pushvalue(e.L, index);
  lua_call(e.L, 1, 1);
  lua_replace(e.L, index);
}

bool Hooked(const Encoder& e, const Field& field) {
  // Fields without a message or enum type may have a null type, so it is tested before
  // has_encode_hook is read.
  return e.state.options.encode_hooks && field.type != nullptr && field.type->has_encode_hook;
}

// True when a proto3 implicit-presence value at INDEX, of Lua type
// VALUE_TYPE and not an integer, is its default.
bool IsZero(lua_State* L, const Field& field, int index, int value_type) {
  switch (field.kind) {
    // Lua treats 0 and the empty string as true, so of the values that get here only false is the
    // default.
    case FieldKind::Bool: return !lua_toboolean(L, index);
    case FieldKind::String: case FieldKind::Bytes: return value_type == LUA_TSTRING && lua_rawlen(L, index) == 0;
    case FieldKind::Double: case FieldKind::Float: {
      lua_Number number = CheckNumber(L, field, index);
      // Negative zero compares equal to 0 but has a different bit pattern, so it is written rather
      // than dropped.
      return number == 0 && !std::signbit(number);
    }
    case FieldKind::Enum: return EnumNumber(L, field, index, value_type) == 0;
    default: return false;
  }
}

void CheckDepth(Encoder& e) {
  if (e.depth >= kMaxDepth) {
    luaL_error(e.L, "message nesting too deep (a table that contains itself?)");
  }
}

// Expects any hook on the value to have run already, as EncodeValue does, and so tests the type of
// the hook's result.
void EncodeNested(Encoder& e, const Type& type, int index, int value_type, Buffer& buffer) {
  if (value_type != LUA_TTABLE) {
    luaL_error(e.L, "table expected for a %s message, got %s", type.name.c_str(), luaL_typename(e.L, index));
  }
  CheckDepth(e);
  ++e.depth;
  EncodeBody(e, type, index, buffer);
  --e.depth;
}

// Writes the value at INDEX (absolute), of Lua type VALUE_TYPE, without its tag.
void EncodeValue(Encoder& e, const Field& field, int index, int value_type, Buffer& buffer) {
  lua_State* L = e.L;
  if (Hooked(e, field)) {
    RunEncodeHook(e, *field.type, index);
    // The hook may return another Lua type than it was given, and the checks below depend on it.
    value_type = lua_type(L, index);
  }
  const char* what = field.name.c_str();
  switch (field.kind) {
    case FieldKind::Double: AppendFixed(L, buffer, wire::DoubleBits(CheckNumber(L, field, index)), 8); break;
    case FieldKind::Float:
      AppendFixed(L, buffer, wire::FloatBits(static_cast<float>(CheckNumber(L, field, index))), 4);
      break;
    case FieldKind::Int64: case FieldKind::Uint64: case FieldKind::Int32: case FieldKind::Uint32:
    case FieldKind::Sint32: case FieldKind::Sint64: case FieldKind::Fixed64: case FieldKind::Sfixed64:
    case FieldKind::Fixed32: case FieldKind::Sfixed32:
      AppendInteger(L, field.kind, buffer, CheckInt64(L, index, value_type, what));
      break;
    case FieldKind::Bool: AppendVarint(L, buffer, lua_toboolean(L, index) ? 1 : 0); break;
    case FieldKind::Enum:
      AppendVarint(L, buffer,
                   static_cast<std::uint64_t>(static_cast<std::int64_t>(EnumNumber(L, field, index, value_type))));
      break;
    case FieldKind::String:
    case FieldKind::Bytes: {
      if (value_type != LUA_TSTRING && value_type != LUA_TNUMBER) {
        FieldError(L, field, "string", index);
      }
      std::size_t size = 0;
      // A number is turned into a string in its stack slot. That slot holds a copy, so the
      // caller's table keeps its number.
      const char* text = lua_tolstring(L, index, &size);
      AppendLengthed(L, buffer, text, size);
      break;
    }
    case FieldKind::Message: {
      // The length is not known until the body is written, so start remembers the place of the
      // placeholder, as an offset, for CloseLength.
      std::size_t start = buffer.size;
      AppendVarint(L, buffer, 0);  // room for a short length
      EncodeNested(e, *field.type, index, value_type, buffer);
      CloseLength(L, buffer, start);
      break;
    }
    case FieldKind::Group:
      EncodeNested(e, *field.type, index, value_type, buffer);
      // The caller wrote the start tag through WireOf; this is its partner with the same field
      // number.
      PutTag(L, buffer, field.number, wire::kEndGroup);
      break;
  }
}

void EncodeList(Encoder& e, const Field& field, int list, int list_type, Buffer& buffer) {
  lua_State* L = e.L;
  if (list_type != LUA_TTABLE) {
    FieldError(L, field, "table", list);
  }
  auto count = static_cast<lua_Integer>(lua_rawlen(L, list));
  // An empty list writes nothing at all, not even an empty packed run.
  if (count == 0) {
    return;
  }
  // Packed, the int32 values 1, 2, 3 in field 4 are 22 03 01 02 03: one tag, one length, then the
  // bare values. Values with a length of their own and groups cannot be packed.
  bool packed = field.packed && WireOf(field.kind) != wire::kLength && field.kind != FieldKind::Group;
  std::size_t start = 0;
  if (packed) {
    PutTag(L, buffer, field.number, wire::kLength);
    start = buffer.size;
    AppendVarint(L, buffer, 0);
  }
  luaL_checkstack(L, kBatch + 8, "message nesting too deep");
  int base = lua_gettop(L);
  int item = base;
  for (lua_Integer i = 1; i <= count; ++i) {
    // item must stay equal to the stack top after each lua_rawgeti, so EncodeValue has to leave
    // the stack level. The 33rd value is the first to cut the stack back to base.
    if (item - base == kBatch) {
      lua_settop(L, base);
      item = base;
    }
    ++item;
    int item_type = lua_rawgeti(L, list, i);
    // A nil inside the list is left out, not written as a zero, so later values move up by one.
    if (item_type != LUA_TNIL) {
      if (!packed) {
        PutTag(L, buffer, field.number, WireOf(field.kind));
      }
      EncodeValue(e, field, item, item_type, buffer);
    }
  }
  lua_settop(L, base);
  if (packed) {
    CloseLength(L, buffer, start);
  }
}

// Each pair goes out as a small message with the key as field 1 and the value as field 2, both
// written even when they are zero or empty. The order is that of lua_next, which Lua does not
// specify.
void EncodeMap(Encoder& e, const Field& field, int map, int map_type, Buffer& buffer) {
  lua_State* L = e.L;
  if (map_type != LUA_TTABLE) {
    FieldError(L, field, "table", map);
  }
  const Type& entry = *field.type;
  const Field* key = entry.FieldByNumber(1);
  const Field* value = entry.FieldByNumber(2);
  if (key == nullptr || value == nullptr) {
    luaL_error(L, "map entry %s lacks its key or value", entry.name.c_str());
  }
  CheckDepth(e);
  ++e.depth;
  lua_pushnil(L);
  while (lua_next(L, map) != 0) {
    int top = lua_gettop(L);
    lua_pushvalue(L, top - 1);  // converting a key in place would upset lua_next
    PutTag(L, buffer, field.number, wire::kLength);
    std::size_t start = buffer.size;
    AppendVarint(L, buffer, 0);
    PutTag(L, buffer, 1, WireOf(key->kind));
    EncodeValue(e, *key, top + 1, lua_type(L, top + 1), buffer);
    PutTag(L, buffer, 2, WireOf(value->kind));
    EncodeValue(e, *value, top, lua_type(L, top), buffer);
    if (value->kind == FieldKind::Group) {
      luaL_error(L, "map values cannot be groups");
    }
    CloseLength(L, buffer, start);
    // Drops the value and the key's copy but keeps the original key, from which lua_next finds the
    // following pair.
    lua_settop(L, top - 1);
  }
  --e.depth;
}

void EncodeBody(Encoder& e, const Type& type, int table, Buffer& buffer) {
  lua_State* L = e.L;
  luaL_checkstack(L, kBatch + 8, "message nesting too deep");
  // Nested messages had their hook run in EncodeValue; without the depth test it would run twice
  // for them.
  if (e.state.options.encode_hooks && type.has_encode_hook && e.depth == 0) {
    RunEncodeHook(e, type, table);
    if (lua_type(L, table) != LUA_TTABLE) {
      luaL_error(L, "encode hook of %s returned %s, not a table", type.name.c_str(), luaL_typename(L, table));
    }
  }
  std::uint64_t written[kTrackedOneofs / 64] = {};
  bool proto3 = type.proto3;
  int base = lua_gettop(L);
  int value = base;
  for (const Field& field : type.fields) {
    // Nils count as well, since each lookup leaves its result on the stack. value is set afresh
    // after the next lookup, so it need not be reset here.
    if (value - base >= kBatch) {
      lua_settop(L, base);
    }
    PushName(L, e.state_index, field);
    // The raw read passes over __index, so defaults that a metatable supplies are not written out.
    int value_type = lua_rawget(L, table);
    value = lua_gettop(L);
    if (value_type == LUA_TNIL) {
      continue;
    }
    if (field.oneof >= 0 && field.oneof < kTrackedOneofs) {
      // Oneof 70 uses bit 6 of word 1. An absent member has already been passed over above and so
      // does not claim the oneof.
      std::uint64_t bit = static_cast<std::uint64_t>(1) << (field.oneof % 64);
      std::uint64_t& word = written[field.oneof / 64];
      if ((word & bit) != 0) {
        continue;
      }
      word |= bit;
    }
    if (field.map) {
      EncodeMap(e, field, value, value_type, buffer);
    } else if (field.repeated) {
      EncodeList(e, field, value, value_type, buffer);
    } else if (!proto3 || field.has_presence || e.state.options.encode_defaults || Hooked(e, field)) {
      PutTag(L, buffer, field.number, WireOf(field.kind));
      EncodeValue(e, field, value, value_type, buffer);
    } else if (IsInteger(field.kind)) {
      // Read once for both the zero test and the write.
      std::uint64_t integer = CheckInt64(L, value, value_type, field.name.c_str());
      if (integer != 0) {
        PutTag(L, buffer, field.number, WireOf(field.kind));
        AppendInteger(L, field.kind, buffer, integer);
      }
    } else if ((field.kind == FieldKind::String || field.kind == FieldKind::Bytes) && value_type == LUA_TSTRING) {
      std::size_t size = 0;
      const char* text = lua_tolstring(L, value, &size);
      if (size != 0) {
        PutTag(L, buffer, field.number, wire::kLength);
        AppendLengthed(L, buffer, text, size);
      }
    } else if (!IsZero(L, field, value, value_type)) {
      PutTag(L, buffer, field.number, WireOf(field.kind));
      EncodeValue(e, field, value, value_type, buffer);
    }
  }
  lua_settop(L, base);
}

}  // namespace

// INDEX must be absolute, and an encode hook of TYPE replaces the value in that stack slot.
void EncodeMessage(lua_State* L, const State& state, int state_index, const Type& type, int index, Buffer& buffer) {
  if (type.kind == TypeKind::Enum) {
    luaL_error(L, "%s is an enum, not a message", type.name.c_str());
  }
  Encoder e{L, state, state_index, 0};
  EncodeBody(e, type, index, buffer);
}

}  // namespace lua_pb

// Wire bytes to Lua tables. Unknown fields, and known ones with another wire
// type, are skipped; unknown enum numbers stay numbers; strings are not
// checked for UTF-8; missing required fields are not an error. When the
// bytes carry two members of one oneof, the later one stays.

#include <cmath>

#include "platform/lua_pb/module.hpp"
#include "platform/lua_pb/wire.hpp"

namespace lua_pb {

namespace {

using Byte = unsigned char;

// One decode run's state, handed by reference through the nested calls. The helpers use
// state_index while the stack stands at many different heights, so it has to be an absolute index.
// depth counts the messages and map entries now open.
struct Decoder {
  lua_State* L;
  const State& state;
  int state_index;
  int depth;
};

// The fields a message's bytes set, for the first kTracked fields: in a
// table the decoder made itself, an unseen field is an absent one.
constexpr std::size_t kTracked = 256;
// A field's bit is its position in type.fields, found by pointer subtraction, so FIELD must be an
// element of that array and not a copy. Bits are only added: when ClearOneof takes a member out of
// the table its bit stays, so a set bit means the bytes held the field, not that the table still
// does.
struct Seen {
  bool fresh;
  std::uint64_t bits[kTracked / 64];

  bool Tracked(const Type& type, const Field& field) const noexcept {
    return fresh && static_cast<std::size_t>(&field - type.fields.data()) < kTracked;
  }
  // Has no range check of its own, so Tracked must hold first: position 256 would read a fifth
  // word of a four-word array.
  bool Has(const Type& type, const Field& field) const noexcept {
    auto index = static_cast<std::size_t>(&field - type.fields.data());
    return (bits[index / 64] >> (index % 64) & 1) != 0;
  }
  // Every field of TYPE is known to be in the table.
  bool All(const Type& type) const noexcept {
    std::size_t count = type.fields.size();
    if (!fresh || count > kTracked) {
      return false;
    }
    for (std::size_t word = 0; word < count / 64; ++word) {
      if (bits[word] != ~static_cast<std::uint64_t>(0)) {
        return false;
      }
    }
    // With 70 fields, word 0 must be full and rest is (1 << 6) - 1 = 63, the low six bits of word
    // 1. With 256 fields the remainder is 0, and the test for that comes first so that bits[4] is
    // not read.
    std::uint64_t rest = (static_cast<std::uint64_t>(1) << (count % 64)) - 1;
    return count % 64 == 0 || (bits[count / 64] & rest) == rest;
  }
  // Fields past the tracked range are ignored here; for them the decoder looks in the table
  // itself.
  void Set(const Type& type, const Field& field) noexcept {
    auto index = static_cast<std::size_t>(&field - type.fields.data());
    if (index < kTracked) {
      bits[index / 64] |= static_cast<std::uint64_t>(1) << (index % 64);
    }
  }
};

// Reads tags and values from P into the table at TABLE, an absolute index. GROUP is the field
// number whose end tag closes this message, or -1 for one bounded by END. Returns the position
// after the last byte used and leaves the stack as it found it.
const Byte* DecodeFields(Decoder& d, const Type& type, const Byte* p, const Byte* end, int table,
                         std::int32_t group, Seen& seen);

// luaL_error does not return, but Lua declares it with an int result, so the builtin is what lets
// this function be noreturn.
[[noreturn]] void Malformed(lua_State* L, const Type& type, const char* what) {
  luaL_error(L, "malformed %s message: %s", type.name.c_str(), what);
  __builtin_unreachable();
}

// Gives the wire type of a single value. Packed runs arrive as wire::kLength instead, and
// DecodeFields allows for them separately.
std::uint32_t WireOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::Double: case FieldKind::Fixed64: case FieldKind::Sfixed64: return wire::kFixed64;
    case FieldKind::Float: case FieldKind::Fixed32: case FieldKind::Sfixed32: return wire::kFixed32;
    case FieldKind::String: case FieldKind::Bytes: case FieldKind::Message: return wire::kLength;
    case FieldKind::Group: return wire::kStartGroup;
    default: return wire::kVarint;
  }
}

// KIND is "*map" or "*array"; its second character tells them apart, and the whole string is the
// key of the metatable. If no table is stored under that key, the container stays plain.
void PushContainer(Decoder& d, const char* kind, int size) {
  bool array = kind[1] == 'a';
  lua_createtable(d.L, array ? size : 0, array ? 0 : size);
  if (!(array ? d.state.array_meta : d.state.map_meta)) {
    return;
  }
  lua_getiuservalue(d.L, d.state_index, kContainerMetaSlot);
  if (lua_getfield(d.L, -1, kind) == LUA_TTABLE) {
    lua_setmetatable(d.L, -3);
    lua_pop(d.L, 1);
  } else {
    lua_pop(d.L, 2);
  }
}

// Calls the hook with a copy of the value on the top of the stack, so the original is still there
// to keep when the hook returns nil. Any other result, false included, takes its place. An error
// in the hook passes through to the caller of the decoder.
void RunHook(Decoder& d, const Type& type) {
  lua_getiuservalue(d.L, d.state_index, kHooksSlot);
  lua_getfield(d.L, -1, type.name.c_str());
  lua_remove(d.L, -2);
  lua_pushvalue(d.L, -2);
  lua_call(d.L, 1, 1);
  if (lua_isnil(d.L, -1)) {
    lua_pop(d.L, 1);
  } else {
    lua_replace(d.L, -2);
  }
}

void PushEnum(Decoder& d, const Type& type, std::int32_t number) {
  // A null value covers both the option that asks for numbers and a number the enum does not name;
  // each ends as an integer.
  const EnumValue* value = d.state.options.enum_as_value ? nullptr : type.ValueByNumber(number);
  if (value != nullptr) {
    PushName(d.L, d.state_index, *value);
  } else {
    lua_pushinteger(d.L, number);
  }
  if (d.state.options.hooks && type.has_hook) {
    RunHook(d, type);
  }
}

// Fills the absent fields of the table at INDEX as the options ask, gives it
// the defaults metatable, and runs its hook (the result replaces the table
// on the top of the stack).
void Finish(Decoder& d, const Type& type, int index, bool nested_defaults, const Seen& seen) {
  lua_State* L = d.L;
  const Options& options = d.state.options;
  bool scalars = options.defaults == DefaultMode::Values || (options.defaults == DefaultMode::Auto && type.proto3);
  // The loop costs a step per field, so it is passed over when no option could add anything or
  // when the bytes held every field.
  if ((scalars || options.default_array || (options.default_message && nested_defaults)) && !seen.All(type)) {
    for (const Field& field : type.fields) {
      bool message = field.kind == FieldKind::Message || field.kind == FieldKind::Group;
      // The first matching row decides. In Values mode a plain scalar is filled in, but not a
      // oneof member, which would look chosen, nor a proto3 optional field, which would look set.
      // In Auto mode only proto3 fields without presence are filled in.
      bool wanted = field.repeated ? options.default_array
                    : message      ? options.default_message && nested_defaults && field.oneof < 0
                    : options.defaults == DefaultMode::Values ? field.oneof < 0 && !field.proto3_optional
                                                              : scalars && !field.has_presence;
      if (!wanted) {
        continue;
      }
      // For a tracked field the bit answers without a table lookup. Otherwise the table may hold a
      // value from before this decode, which must not be overwritten.
      if (seen.Tracked(type, field)) {
        if (seen.Has(type, field)) {
          continue;
        }
      } else {
        PushName(L, d.state_index, field);
        if (lua_rawget(L, index) != LUA_TNIL) {
          lua_pop(L, 1);
          continue;
        }
        lua_pop(L, 1);
      }
      PushName(L, d.state_index, field);
      if (field.repeated) {
        PushContainer(d, field.map ? "*map" : "*array", 0);
      } else if (message) {
        // One level only: a message type may contain itself.
        lua_newtable(L);
        // The empty Seen is right because the table was made on the line above. Passing false
        // stops further message defaults, while scalars, arrays and the nested type's hook are
        // still handled.
        Finish(d, *field.type, lua_gettop(L), false, Seen{true, {}});
      } else {
        PushFieldDefault(L, d.state, field);
      }
      lua_rawset(L, index);
    }
  }
  // One metatable per type name is built on first use and then shared by the decoded tables of
  // that type. It replaces any metatable the table had before.
  if (options.defaults == DefaultMode::Metatable) {
    lua_getiuservalue(L, d.state_index, kMetatablesSlot);
    if (lua_getfield(L, -1, type.name.c_str()) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_createtable(L, 0, 1);
      PushCachedDefaults(L, d.state, d.state_index, type);
      lua_setfield(L, -2, "__index");
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, type.name.c_str());
    }
    lua_setmetatable(L, index);
    lua_pop(L, 1);
  }
  // Runs last, so the hook sees the defaults and the metatable in place. When it returns nil,
  // RunHook leaves the same table and the replace changes nothing.
  if (options.hooks && type.has_hook) {
    lua_pushvalue(L, index);
    RunHook(d, type);
    lua_replace(L, index);
  }
}

// Decodes the message bytes P..END of TYPE into the table on the top of
// the stack (replaced there by its hook's result).
// FRESH: the decoder made the table.
void DecodeInto(Decoder& d, const Type& type, const Byte* p, const Byte* end, std::int32_t group, const Byte** after,
                bool fresh) {
  // Tested before the recursion goes on, so the nesting in the input cannot use up the C stack.
  if (d.depth >= wire::kMaxDepth) {
    Malformed(d.L, type, "nesting too deep");
  }
  ++d.depth;
  int table = lua_gettop(d.L);
  Seen seen{fresh, {}};
  const Byte* last = DecodeFields(d, type, p, end, table, group, seen);
  if (after != nullptr) {
    *after = last;
  }
  --d.depth;
  Finish(d, type, table, true, seen);
}

// Reads one value of FIELD, not a message or group, at P and pushes it.
void PushScalar(Decoder& d, const Type& owner, const Field& field, const Byte*& p, const Byte* end) {
  lua_State* L = d.L;
  const Options& options = d.state.options;
  std::uint64_t value = 0;
  // The first switch takes the raw bits off the wire and moves p past them; the second gives those
  // bits their meaning. Strings need no second step and return early.
  switch (field.kind) {
    case FieldKind::Double: case FieldKind::Fixed64: case FieldKind::Sfixed64:
      if (!wire::ReadFixed(p, end, 8, value)) Malformed(L, owner, "truncated fixed64");
      break;
    case FieldKind::Float: case FieldKind::Fixed32: case FieldKind::Sfixed32:
      if (!wire::ReadFixed(p, end, 4, value)) Malformed(L, owner, "truncated fixed32");
      break;
    case FieldKind::String: case FieldKind::Bytes: {
      const Byte* begin = nullptr;
      std::size_t size = 0;
      if (!wire::ReadLength(p, end, begin, size)) Malformed(L, owner, "length beyond the end");
      lua_pushlstring(L, reinterpret_cast<const char*>(begin), size);
      return;
    }
    default:
      if (!wire::ReadVarint(p, end, value)) Malformed(L, owner, "truncated varint");
      break;
  }
  switch (field.kind) {
    case FieldKind::Double: lua_pushnumber(L, wire::BitsDouble(value)); break;
    case FieldKind::Float: lua_pushnumber(L, wire::BitsFloat(static_cast<std::uint32_t>(value))); break;
    case FieldKind::Int64: case FieldKind::Sfixed64: PushInt64(L, value, false, options.int64); break;
    case FieldKind::Uint64: case FieldKind::Fixed64: PushInt64(L, value, true, options.int64); break;
    case FieldKind::Sint64: PushInt64(L, static_cast<std::uint64_t>(wire::UnZigZag(value)), false, options.int64); break;
    case FieldKind::Int32: case FieldKind::Sfixed32:
      // Only the low 32 bits count. A negative int32 travels as a sign-extended 64-bit varint, so
      // -1 arrives as 64 one bits, is cut to 0xFFFFFFFF and becomes -1 again. The unsigned kinds
      // stop at the unsigned cast and stay positive.
      lua_pushinteger(L, static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
      break;
    case FieldKind::Uint32: case FieldKind::Fixed32:
      lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::uint32_t>(value)));
      break;
    case FieldKind::Sint32: lua_pushinteger(L, wire::UnZigZag32(static_cast<std::uint32_t>(value))); break;
    case FieldKind::Bool: lua_pushboolean(L, value != 0); break;
    case FieldKind::Enum:
      PushEnum(d, *field.type, static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
      break;
    default: break;
  }
}

// Reads one value of FIELD at P and pushes it. For message fields TARGET
// (or 0) is an existing table to merge into.
void PushValue(Decoder& d, const Type& owner, const Field& field, const Byte*& p, const Byte* end, int target) {
  lua_State* L = d.L;
  if (field.kind == FieldKind::Message) {
    const Byte* begin = nullptr;
    std::size_t size = 0;
    if (!wire::ReadLength(p, end, begin, size)) Malformed(L, owner, "length beyond the end");
    // The pushed copy refers to the same table, so a second occurrence of a message field adds to
    // what the first one set instead of starting over.
    if (target != 0) {
      lua_pushvalue(L, target);
    } else {
      lua_createtable(L, 0, static_cast<int>(field.type->fields.size()));
    }
    DecodeInto(d, *field.type, begin, begin + size, -1, nullptr, target == 0);
  } else if (field.kind == FieldKind::Group) {
    if (target != 0) {
      lua_pushvalue(L, target);
    } else {
      lua_newtable(L);
    }
    // A group has no length, so its end is known only once it is decoded: &p lets DecodeInto move
    // the caller's position past the end tag.
    DecodeInto(d, *field.type, p, end, field.number, &p, target == 0);
  } else {
    PushScalar(d, owner, field, p, end);
  }
}

// Pushes the container of a repeated or map FIELD in TABLE, creating it
// with room for SIZE values when TABLE has none (ABSENT: known to have
// none); true when it made it.
bool Container(Decoder& d, const Field& field, int table, int size, bool absent) {
  lua_State* L = d.L;
  if (!absent) {
    PushName(L, d.state_index, field);
    if (lua_rawget(L, table) == LUA_TTABLE) {
      return false;
    }
    lua_pop(L, 1);
  }
  // The container is stored in TABLE before it has any values, and the reference left on the stack
  // is the one the caller fills. An existing value that is not a table is overwritten.
  PushContainer(d, field.map ? "*map" : "*array", size);
  PushName(L, d.state_index, field);
  lua_pushvalue(L, -2);
  lua_rawset(L, table);
  return true;
}

// True when a map entry's bytes P..STOP are its key and then its value,
// once each, under the tags KEY_TAG and VALUE_TAG (one byte each).
bool KeyThenValue(const Byte* p, const Byte* stop, std::uint64_t key_tag, std::uint64_t value_tag, int depth) {
  if (p == stop || *p != key_tag || !wire::SkipValue(++p, stop, key_tag, depth)) {
    return false;
  }
  return p != stop && *p == value_tag && wire::SkipValue(++p, stop, value_tag, depth) && p == stop;
}

// Takes one of two ways: a direct one when the entry is exactly a key followed by a value, and a
// loop that copes with missing, repeated, reordered or unknown fields. Both store the pair in the
// table at MAP and leave the stack level. The entry counts as one level of depth.
void DecodeMapEntry(Decoder& d, const Type& owner, const Field& field, const Byte*& p, const Byte* end, int map) {
  lua_State* L = d.L;
  const Byte* begin = nullptr;
  std::size_t size = 0;
  if (!wire::ReadLength(p, end, begin, size)) Malformed(L, owner, "length beyond the end");
  const Type& entry = *field.type;
  const Field* key_field = entry.FieldByNumber(1);
  const Field* value_field = entry.FieldByNumber(2);
  if (key_field == nullptr || value_field == nullptr) Malformed(L, owner, "map entry without key or value");
  if (d.depth >= wire::kMaxDepth) Malformed(L, owner, "nesting too deep");
  ++d.depth;
  const Byte* stop = begin + size;
  // For an int32 key the tag is 8 | 0 = 8, and for a string value 16 | 2 = 18. Both are below 128,
  // hence the single-byte comparison in KeyThenValue.
  std::uint64_t key_tag = (1u << 3) | WireOf(key_field->kind);
  std::uint64_t value_tag = (2u << 3) | WireOf(value_field->kind);
  bool scalar_key = key_field->kind != FieldKind::Message && key_field->kind != FieldKind::Group;
  if (scalar_key && value_field->kind != FieldKind::Group &&
      KeyThenValue(begin, stop, key_tag, value_tag, wire::kMaxDepth - d.depth)) {
    // The usual entry: no placeholders to fill in.
    const Byte* q = begin + 1;
    PushScalar(d, entry, *key_field, q, stop);
    ++q;
    PushValue(d, entry, *value_field, q, stop, 0);
    --d.depth;
    bool real = key_field->kind == FieldKind::Double || key_field->kind == FieldKind::Float;
    // Lua raises its own error for a NaN key; testing first reports it as malformed input of this
    // entry type.
    if (real && std::isnan(lua_tonumber(L, -2))) {
      Malformed(L, entry, "bad map key");
    }
    lua_rawset(L, map);
    return;
  }
  // Slots base + 1 and base + 2 hold key and value until the entry ends. A repeated key or value
  // replaces the earlier one, and a nil left there marks a part the bytes did not carry.
  int base = lua_gettop(L);
  lua_pushnil(L);  // key
  lua_pushnil(L);  // value
  const Byte* q = begin;
  while (q < stop) {
    std::uint64_t tag = 0;
    if (!wire::ReadVarint(q, stop, tag)) Malformed(L, entry, "truncated tag");
    const Field* which = (tag >> 3) == 1 ? key_field : (tag >> 3) == 2 ? value_field : nullptr;
    if (which == nullptr || (tag & 7) != WireOf(which->kind) || which->kind == FieldKind::Group) {
      if ((tag >> 3) == 0 || !wire::SkipValue(q, stop, tag, wire::kMaxDepth - d.depth)) {
        Malformed(L, entry, "bad field");
      }
      continue;
    }
    PushValue(d, entry, *which, q, stop, 0);
    lua_replace(L, which == key_field ? base + 1 : base + 2);
  }
  if (lua_isnil(L, base + 1)) {
    PushFieldDefault(L, d.state, *key_field);
    lua_replace(L, base + 1);
  }
  if (lua_isnil(L, base + 2)) {
    // Decoding an empty byte range, rather than leaving a bare table, gives the missing message
    // its defaults, metatable and hook.
    if (value_field->kind == FieldKind::Message) {
      lua_newtable(L);
      DecodeInto(d, *value_field->type, stop, stop, -1, nullptr, true);
    } else {
      PushFieldDefault(L, d.state, *value_field);
    }
    lua_replace(L, base + 2);
  }
  --d.depth;
  // The key is still nil when its field is a message or group, for which PushFieldDefault has only
  // nil.
  if (lua_isnil(L, base + 1) || (lua_type(L, base + 1) == LUA_TNUMBER && std::isnan(lua_tonumber(L, base + 1)))) {
    Malformed(L, entry, "bad map key");
  }
  lua_rawset(L, map);
  lua_settop(L, base);
}

// How many values a packed run of SIZE bytes holds (bounded by its size).
int PackedCount(std::uint32_t wire_type, const Byte* begin, std::size_t size) {
  std::size_t count = 0;
  if (wire_type == wire::kFixed32) {
    count = size / 4;
  } else if (wire_type == wire::kFixed64) {
    count = size / 8;
  } else {
    // The last byte of a varint is the one with its high bit clear, so counting those counts the
    // values: 96 01 05 holds two, 150 and 5.
    for (std::size_t i = 0; i < size; ++i) {
      count += (begin[i] & 0x80) == 0 ? 1 : 0;
    }
  }
  // The cap limits what is allocated up front; a longer run still decodes in full, with the table
  // growing as values are added.
  return static_cast<int>(count < (1u << 20) ? count : (1u << 20));
}

// How many values of the field of TAG follow one another from P, the first
// one's value (bounded as PackedCount is); a size hint, so bad bytes just end it.
int RunCount(const Byte* p, const Byte* end, std::uint64_t tag, int depth) {
  int count = 1;
  while (count < (1 << 20) && wire::SkipValue(p, end, tag, depth) && p < end) {
    std::uint64_t next = 0;
    if (!wire::ReadVarint(p, end, next) || next != tag) {
      break;
    }
    ++count;
  }
  return count;
}

// FIELD must belong to a oneof: with an index of -1 the comparison would match, and clear, every
// field outside one. FIELD itself is left alone so that a repeated message member can still merge.
void ClearOneof(Decoder& d, const Type& type, const Field& field, int table) {
  lua_State* L = d.L;
  for (const Field& other : type.fields) {
    if (other.oneof == field.oneof && &other != &field) {
      PushName(L, d.state_index, other);
      lua_pushnil(L);
      lua_rawset(L, table);
    }
  }
}

const Byte* DecodeFields(Decoder& d, const Type& type, const Byte* p, const Byte* end, int table,
                         std::int32_t group, Seen& seen) {
  lua_State* L = d.L;
  luaL_checkstack(L, 12, "message nesting too deep");
  // The list or map of the last repeated field, kept for its next values.
  lua_pushnil(L);
  int container = lua_gettop(L);
  const Field* last = nullptr;
  lua_Integer next = 0;
  while (p < end) {
    std::uint64_t tag = 0;
    // Field number 0 is not valid, and 0x1FFFFFFF (2^29 - 1) is the largest the format allows, so
    // the cast to int32 below loses nothing.
    if (!wire::ReadVarint(p, end, tag) || (tag >> 3) == 0 || (tag >> 3) > 0x1FFFFFFF) {
      Malformed(L, type, "bad tag");
    }
    auto number = static_cast<std::int32_t>(tag >> 3);
    auto wire_type = static_cast<std::uint32_t>(tag & 7);
    if (wire_type == wire::kEndGroup) {
      // With GROUP at -1 no number can match, so an end tag outside a group is rejected. For group
      // field 4 the closing tag is 4 << 3 | 4 = 36.
      if (number != group) Malformed(L, type, "unexpected end of group");
      lua_settop(L, container - 1);
      return p;
    }
    const Field* field = type.FieldByNumber(number);
    std::uint32_t expected = field == nullptr ? 8 : WireOf(field->kind);
    // The field's own packed setting is not consulted: a repeated scalar is accepted in either
    // form, even mixed within one message.
    bool packed = field != nullptr && field->repeated && !field->map && wire_type == wire::kLength &&
                  expected != wire::kLength && expected != wire::kStartGroup;
    if (field == nullptr || (wire_type != expected && !packed)) {
      if (!wire::SkipValue(p, end, tag, wire::kMaxDepth - d.depth)) Malformed(L, type, "bad field");
      continue;
    }
    if (field->repeated) {
      const Byte* first = p;
      const Byte* begin = nullptr;
      std::size_t size = 0;
      if (packed && !wire::ReadLength(p, end, begin, size)) Malformed(L, type, "length beyond the end");
      // Values of one field usually follow each other, so the container is looked up only when the
      // repeated field changes. Singular fields in between do not disturb last, container or next.
      if (field != last) {
        bool made = Container(
            d, *field, table,
            packed ? PackedCount(expected, begin, size) : RunCount(first, end, tag, wire::kMaxDepth - d.depth),
            seen.Tracked(type, *field) && !seen.Has(type, *field));
        lua_replace(L, container);
        last = field;
        // A list that was already there is appended to: with three values in it, next starts at 4.
        next = field->map || made ? 1 : static_cast<lua_Integer>(lua_rawlen(L, container)) + 1;
        seen.Set(type, *field);
      }
      if (field->map) {
        DecodeMapEntry(d, type, *field, p, end, container);
      } else if (packed) {
        // The run's own end is the limit, so a value that crosses it is malformed even if more
        // message bytes follow. An empty run still leaves an empty list in the table.
        for (const Byte* q = begin; q < begin + size;) {
          PushScalar(d, type, *field, q, begin + size);
          lua_rawseti(L, container, next++);
        }
      } else {
        PushValue(d, type, *field, p, end, 0);
        lua_rawseti(L, container, next++);
      }
    } else {
      if (field->oneof >= 0) {
        ClearOneof(d, type, *field, table);
      }
      bool message = field->kind == FieldKind::Message || field->kind == FieldKind::Group;
      // The lookup for a table to merge into is skipped only when the field is known to be absent.
      if (message && !(seen.Tracked(type, *field) && !seen.Has(type, *field))) {
        PushName(L, d.state_index, *field);
        int old = lua_gettop(L);
        // lua_rawget puts the value where the name was, so old is then the index of the existing
        // table, and settop(old - 1) drops it at the end.
        int target = lua_rawget(L, table) == LUA_TTABLE ? old : 0;
        PushName(L, d.state_index, *field);
        PushValue(d, type, *field, p, end, target);
        lua_rawset(L, table);
        lua_settop(L, old - 1);
      } else {
        PushName(L, d.state_index, *field);
        PushValue(d, type, *field, p, end, 0);
        lua_rawset(L, table);
      }
      seen.Set(type, *field);
    }
  }
  lua_settop(L, container - 1);
  // Running out of bytes is the normal end for a message, but a group must have returned above at
  // its end tag.
  if (group >= 0) Malformed(L, type, "group without its end");
  return p;
}

}  // namespace

// Leaves one value on the stack, the table at INDEX or what its hook returned instead. Pass FRESH
// only for an empty table, since it lets the decoder skip looking for values already there.
void DecodeMessage(lua_State* L, const State& state, int state_index, const Type& type, Bytes bytes, int index,
                   bool fresh) {
  if (type.kind == TypeKind::Enum) {
    luaL_error(L, "%s is an enum, not a message", type.name.c_str());
  }
  Decoder d{L, state, state_index, 0};
  lua_pushvalue(L, index);
  DecodeInto(d, type, bytes.data, bytes.data + bytes.size, -1, nullptr, fresh);
}

// Pushes exactly one value in every case, nil for messages and groups, so callers can count on the
// stack height.
void PushFieldDefault(lua_State* L, const State& state, const Field& field) {
  switch (field.kind) {
    case FieldKind::Double: case FieldKind::Float: lua_pushnumber(L, field.default_number); break;
    case FieldKind::Int64: case FieldKind::Sint64: case FieldKind::Sfixed64:
      PushInt64(L, static_cast<std::uint64_t>(field.default_integer), false, state.options.int64);
      break;
    case FieldKind::Uint64: case FieldKind::Fixed64:
      PushInt64(L, static_cast<std::uint64_t>(field.default_integer), true, state.options.int64);
      break;
    case FieldKind::Bool: lua_pushboolean(L, field.default_integer != 0); break;
    case FieldKind::String: case FieldKind::Bytes:
      lua_pushlstring(L, field.default_text.data(), field.default_text.size());
      break;
    case FieldKind::Enum:
      // default_text holds the enum default's name; without one the number is used.
      if (state.options.enum_as_value || field.default_text.empty()) {
        lua_pushinteger(L, field.default_integer);
      } else {
        lua_pushlstring(L, field.default_text.data(), field.default_text.size());
      }
      break;
    case FieldKind::Message: case FieldKind::Group: lua_pushnil(L); break;
    default: lua_pushinteger(L, field.default_integer); break;
  }
}

// Leaves out repeated, message and oneof fields, so reading one of those through this table gives
// nil.
void PushDefaults(lua_State* L, const State& state, const Type& type) {
  lua_newtable(L);
  for (const Field& field : type.fields) {
    if (field.repeated || field.kind == FieldKind::Message || field.kind == FieldKind::Group || field.oneof >= 0) {
      continue;
    }
    lua_pushlstring(L, field.name.data(), field.name.size());
    PushFieldDefault(L, state, field);
    lua_rawset(L, -3);
  }
}

// Builds the table once per type name and then hands out that same table, so a change made to it
// shows in every message that uses it.
void PushCachedDefaults(lua_State* L, const State& state, int state_index, const Type& type) {
  lua_getiuservalue(L, state_index, kDefaultsSlot);
  if (lua_getfield(L, -1, type.name.c_str()) != LUA_TTABLE) {
    lua_pop(L, 1);
    PushDefaults(L, state, type);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, type.name.c_str());
  }
  lua_remove(L, -2);
}

}  // namespace lua_pb

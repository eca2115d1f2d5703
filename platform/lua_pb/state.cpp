// The current "pb" state of an environment, and the value conversions every
// module of the family shares.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/lua_pb/module.hpp"

namespace lua_pb {

namespace {

// The registry key of the current state.
const char kCurrentKey = 0;
constexpr const char* kStateMeta = "brem.pb.state";
constexpr const char* kSchemaMeta = "brem.pb.schema";

// Owns the schema through its __gc; State::schema is only a borrowed copy of the pointer. The
// box's user value holds the names table, so names and schema live and die together.
struct SchemaBox {
  Schema* schema;
};

// Makes the names table of the box on the top of the stack.
void SetNames(lua_State* L, const Schema& schema) {
  lua_createtable(L, schema.NameCount(), 0);
  for (const Type* type : schema.Types()) {
    for (const Field& field : type->fields) {
      lua_pushlstring(L, field.name.data(), field.name.size());
      // A slot number alone then finds the ready-made Lua string, without creating it again for
      // each message.
      lua_rawseti(L, -2, field.slot);
    }
    for (const EnumValue& value : type->values) {
      lua_pushlstring(L, value.name.data(), value.name.size());
      lua_rawseti(L, -2, value.slot);
    }
  }
  lua_setiuservalue(L, -2, 1);
}

int CollectSchema(lua_State* L) {
  auto* box = static_cast<SchemaBox*>(lua_touserdata(L, 1));
  delete box->schema;
  // Makes a second run harmless. A box whose schema was never created also passes through here, as
  // deleting null does nothing.
  box->schema = nullptr;
  return 0;
}

// Fails on no digits, a foreign character or overflow, and writes value only on success.
bool ParseDigits(const char* p, const char* end, unsigned base, std::uint64_t& value) {
  if (p == end) {
    return false;
  }
  std::uint64_t result = 0;
  for (; p < end; ++p) {
    unsigned digit = 0;
    if (*p >= '0' && *p <= '9') {
      digit = static_cast<unsigned>(*p - '0');
    } else if (base == 16 && *p >= 'a' && *p <= 'f') {
      digit = static_cast<unsigned>(*p - 'a' + 10);
    } else if (base == 16 && *p >= 'A' && *p <= 'F') {
      digit = static_cast<unsigned>(*p - 'A' + 10);
    } else {
      return false;
    }
    // Tests before multiplying, so nothing wraps. In base 10, 1844674407370955161 may still take
    // the digit 5, giving 2^64-1, but not 6.
    if (result > (UINT64_MAX - digit) / base) {
      return false;
    }
    result = result * base + digit;
  }
  value = result;
  return true;
}

// "#123", "#-123", "#0x7b", "#-0x7b": decimal below -2^63 or above 2^64-1 fails.
bool ParseHashString(const char* text, std::size_t size, std::uint64_t& value) {
  // The caller has already checked that the text starts with '#'.
  const char* p = text + 1;
  const char* end = text + size;
  bool negative = p < end && *p == '-';
  if (negative) {
    ++p;
  }
  unsigned base = 10;
  // Needs a digit after the prefix; a bare "#0x" stays decimal and fails at the 'x'.
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  std::uint64_t magnitude = 0;
  if (!ParseDigits(p, end, base, magnitude)) {
    return false;
  }
  // Exactly 2^63 is allowed, as it is the magnitude of the smallest signed value. Negative hex is
  // not limited and wraps.
  if (negative && base == 10 && magnitude > (static_cast<std::uint64_t>(1) << 63)) {
    return false;
  }
  // Unsigned negation wraps modulo 2^64, so "#-1" becomes all one bits, which read as signed is
  // -1.
  value = negative ? 0 - magnitude : magnitude;
  return true;
}

}  // namespace

void PushNewState(lua_State* L) {
  auto* state = static_cast<State*>(lua_newuserdatauv(L, sizeof(State), kStateSlots));
  new (state) State{};
  luaL_newmetatable(L, kStateMeta);
  lua_setmetatable(L, -2);
  auto* box = static_cast<SchemaBox*>(lua_newuserdatauv(L, sizeof(SchemaBox), 1));
  // The box gets a null pointer and its metatable before the schema exists, so an error in between
  // leaves the collector something it can handle.
  box->schema = nullptr;
  if (luaL_newmetatable(L, kSchemaMeta)) {
    lua_pushcfunction(L, CollectSchema);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  box->schema = new (std::nothrow) Schema;
  if (box->schema == nullptr) {
    luaL_error(L, "not enough memory");
  }
  state->schema = box->schema;
  SetNames(L, *box->schema);
  // Stored in the state's slot, the box keeps the schema alive as long as the state refers to it.
  lua_setiuservalue(L, -2, kSchemaSlot);
  // Relies on the slot constants from kHooksSlot to kContainerMetaSlot being consecutive.
  for (int slot = kHooksSlot; slot <= kContainerMetaSlot; ++slot) {
    lua_newtable(L);
    lua_setiuservalue(L, -2, slot);
  }
}

// Leaves the buffer on the stack, which keeps it alive while in use. The state index must be
// absolute, since values are pushed before it is used again.
Buffer& TakeScratch(lua_State* L, int state_index) {
  if (lua_getiuservalue(L, state_index, kScratchSlot) == LUA_TUSERDATA) {
    auto* scratch = static_cast<Buffer*>(lua_touserdata(L, -1));
    scratch->size = 0;
    // Emptying the slot means a nested call, such as from a hook, gets a buffer of its own instead
    // of overwriting this one. If an error prevents the return, the next call simply makes a new
    // buffer.
    lua_pushnil(L);
    lua_setiuservalue(L, state_index, kScratchSlot);
    return *scratch;
  }
  lua_pop(L, 1);
  Buffer& scratch = PushBuffer(L);
  Reserve(L, scratch, 1024);
  return scratch;
}

void ReturnScratch(lua_State* L, int state_index, int scratch_index) {
  auto* scratch = static_cast<Buffer*>(lua_touserdata(L, scratch_index));
  // Up to and including 65536 bytes of capacity are kept for reuse.
  if (scratch->capacity > (64u << 10)) {
    return;  // a large one goes to the collector
  }
  lua_pushvalue(L, scratch_index);
  lua_setiuservalue(L, state_index, kScratchSlot);
}

State* ToState(lua_State* L, int index) {
  return static_cast<State*>(luaL_testudata(L, index, kStateMeta));
}

void SetCurrent(lua_State* L, int index) {
  lua_pushvalue(L, index);
  // The key is the variable's address, not its value, so it cannot clash with string keys in the
  // registry.
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kCurrentKey);
}

void PushCurrentState(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCurrentKey) == LUA_TNIL) {
    lua_pop(L, 1);
    PushNewState(L);
    // SetCurrent stores a copy, so the new state remains on top for the caller.
    SetCurrent(L, -1);
  }
}

// Leaves three values on the stack: the state, its schema box and the names table. Holding the box
// there keeps its schema from being collected if a call swaps it meanwhile.
State& PushCurrent(lua_State* L) {
  PushCurrentState(L);
  auto* state = static_cast<State*>(lua_touserdata(L, -1));
  lua_getiuservalue(L, -1, kSchemaSlot);
  lua_getiuservalue(L, -1, 1);
  return *state;
}

// Takes ownership of the schema. The index must be absolute, as the new box is pushed before the
// state is read.
void ReplaceSchema(lua_State* L, int index, Schema* schema) {
  auto* box = static_cast<SchemaBox*>(lua_newuserdatauv(L, sizeof(SchemaBox), 1));
  box->schema = schema;
  luaL_setmetatable(L, kSchemaMeta);
  SetNames(L, *schema);
  auto* state = static_cast<State*>(lua_touserdata(L, index));
  state->schema = schema;
  // The old box loses its place here; its schema is deleted once nothing else refers to that box.
  lua_setiuservalue(L, index, kSchemaSlot);
  // Cached defaults describe the old types.
  for (int slot : {kDefaultsSlot, kMetatablesSlot}) {
    lua_newtable(L);
    lua_setiuservalue(L, index, slot);
  }
  // The hook tables outlive the swap, but the new types' flags do not reflect them yet.
  RefreshHooks(L, index, *state);
}

// Clears every flag, then sets those named in the hook tables, so removed hooks vanish too. Names
// without a type are skipped but stay in the table, and take effect if a later schema has them.
void RefreshHooks(lua_State* L, int state_index, const State& state) {
  for (const Type* type : state.schema->Types()) {
    auto* mutable_type = const_cast<Type*>(type);  // flags are the state's own
    mutable_type->has_hook = false;
    mutable_type->has_encode_hook = false;
  }
  for (int slot : {kHooksSlot, kEncodeHooksSlot}) {
    lua_getiuservalue(L, state_index, slot);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      // Must come before lua_tolstring, which would turn a number key into a string in place and
      // confuse lua_next.
      if (lua_type(L, -2) == LUA_TSTRING) {
        std::size_t size = 0;
        const char* name = lua_tolstring(L, -2, &size);
        if (const Type* type = state.schema->Find({name, size})) {
          auto* mutable_type = const_cast<Type*>(type);
          (slot == kHooksSlot ? mutable_type->has_hook : mutable_type->has_encode_hook) = true;
        }
      }
      // Drops the value but keeps the key, which lua_next needs to go on.
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
}

// The reference points into the schema, so it is valid only while that schema's box is alive.
const Type& CheckType(lua_State* L, const State& state, int arg) {
  std::size_t size = 0;
  const char* name = luaL_checklstring(L, arg, &size);
  const Type* type = state.schema->Find({name, size});
  if (type == nullptr) {
    luaL_error(L, "type not found: %s", name);
  }
  return *type;
}

// Every successful path leaves exactly one extra value on the stack, the string that holds the
// bytes. Callers must keep it there while they use the pointer.
Bytes CheckBytes(lua_State* L, int arg) {
  Bytes bytes{nullptr, 0};
  if (lua_type(L, arg) == LUA_TSTRING) {
    const char* data = lua_tolstring(L, arg, &bytes.size);
    bytes.data = reinterpret_cast<const unsigned char*>(data);
    lua_pushvalue(L, arg);
    return bytes;
  }
  if (Buffer* buffer = ToBuffer(L, arg)) {
    // A copy: hooks run during the call could change the buffer.
    const char* data = lua_pushlstring(L, reinterpret_cast<const char*>(buffer->data), buffer->size);
    bytes = {reinterpret_cast<const unsigned char*>(data), buffer->size};
    return bytes;
  }
  if (SliceBytes(L, arg, bytes)) {
    return bytes;
  }
  luaL_typeerror(L, arg, "string, buffer or slice");
  return bytes;
}

std::uint64_t ConvertInt64(lua_State* L, int index, const char* what) {
  int isnum = 0;
  lua_Integer integer = lua_tointegerx(L, index, &isnum);
  // lua_tointegerx also accepts numeric strings, so the type is checked as well. A float with an
  // exact integer value passes: 3.0 gives 3, while 3.5 fails.
  if (isnum != 0 && lua_type(L, index) == LUA_TNUMBER) {
    return static_cast<std::uint64_t>(integer);
  }
  if (lua_type(L, index) == LUA_TSTRING) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    std::uint64_t value = 0;
    // The '#' form reaches the full unsigned range: "#18446744073709551615" gives 2^64-1, which a
    // Lua integer cannot hold. Plain numeric strings are limited to what Lua itself converts.
    if (size > 0 && text[0] == '#') {
      if (ParseHashString(text, size, value)) {
        return value;
      }
    } else if (isnum != 0) {
      return static_cast<std::uint64_t>(integer);
    }
  }
  if (lua_type(L, index) == LUA_TSTRING) {
    luaL_error(L, "%s: integer expected, got string \"%s\"", what, lua_tostring(L, index));
  }
  luaL_error(L, "%s: integer expected, got %s", what, luaL_typename(L, index));
  return 0;
}

void PushInt64(lua_State* L, std::uint64_t value, bool is_unsigned, Int64Mode mode) {
  // The longest text, "#-9223372036854775808", takes 22 bytes with its terminator.
  char text[32];
  switch (mode) {
    // Unsigned values above 2^63-1 come out negative in this mode: 2^64-1 becomes -1.
    case Int64Mode::Number: lua_pushinteger(L, static_cast<lua_Integer>(value)); return;
    case Int64Mode::String:
      if (is_unsigned) {
        std::snprintf(text, sizeof text, "#%" PRIu64, value);
      } else {
        std::snprintf(text, sizeof text, "#%" PRId64, static_cast<std::int64_t>(value));
      }
      break;
    // Prints the raw bits whatever the signedness, so -1 gives "#0xffffffffffffffff", which
    // ConvertInt64 reads back to the same bits.
    case Int64Mode::HexString: std::snprintf(text, sizeof text, "#0x%" PRIx64, value); break;
  }
  lua_pushstring(L, text);
}

}  // namespace lua_pb

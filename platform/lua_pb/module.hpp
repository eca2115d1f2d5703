#pragma once

// What the module family's sources share. Every function here may raise a
// Lua error, so none of them, nor their callers up to the lua_CFunction,
// holds a C++ object with a destructor in its frame.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/lua_pb/schema.hpp"
#include "platform/scripting/lua_headers.hpp"

namespace lua_pb {

enum class DefaultMode : std::uint8_t { Auto, None, Values, Metatable };
enum class Int64Mode : std::uint8_t { Number, String, HexString };

struct Options {
  bool enum_as_value = false;
  Int64Mode int64 = Int64Mode::Number;
  DefaultMode defaults = DefaultMode::Auto;
  bool hooks = false;
  bool encode_hooks = false;
  bool encode_defaults = false;
  bool default_array = false;
  bool default_message = false;
};

// Slots of a state's user values.
enum StateSlot : int {
  kSchemaSlot = 1,     // the schema's userdata
  kHooksSlot,          // type name -> decode hook
  kEncodeHooksSlot,    // type name -> encode hook
  kDefaultsSlot,       // type name -> defaults table
  kMetatablesSlot,     // type name -> metatable reading the defaults
  kContainerMetaSlot,  // "*array" / "*map" -> metatable of decoded lists / maps
  kScratchSlot,        // a buffer encoding reuses
  kStateSlots = kScratchSlot,
};

struct State {
  Options options;
  const Schema* schema = nullptr;
  // A metatable is set for decoded lists / maps (saves the decoder a lookup
  // per container when none is).
  bool array_meta = false;
  bool map_meta = false;
};

// Pushes the current state and, above it, its schema's userdata (which keeps
// the schema's types alive for the call) and the schema's field names; gives
// the state.
State& PushCurrent(lua_State* L);
// Pushes FIELD's name, for a call whose state is at STATE_INDEX: the names
// are Lua strings made once per schema.
inline void PushName(lua_State* L, int state_index, const Field& field) {
  lua_rawgeti(L, state_index + 2, field.slot);
}
inline void PushName(lua_State* L, int state_index, const EnumValue& value) {
  lua_rawgeti(L, state_index + 2, value.slot);
}
// Creates a state with an empty schema and pushes it.
void PushNewState(lua_State* L);
State* ToState(lua_State* L, int index);
// Makes the state at INDEX the current one.
void SetCurrent(lua_State* L, int index);
// Gives SCHEMA (owned from now on) to the state at INDEX; its cached
// defaults go, its hooks stay with their type names.
void ReplaceSchema(lua_State* L, int index, Schema* schema);
// Gives the schema type at stack index ARG (a name) or raises.
const Type& CheckType(lua_State* L, const State& state, int arg);
// Recomputes the hook flags of the state's types after a change of schema or hooks.
void RefreshHooks(lua_State* L, int state_index, const State& state);

// Growable bytes owned by a userdata ("pb.buffer" and the codec's scratch).
struct Buffer {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
};
Buffer& PushBuffer(lua_State* L);
Buffer* ToBuffer(lua_State* L, int index);
// Grows BUFFER to hold EXTRA more bytes; Reserve calls it only when needed.
void Grow(lua_State* L, Buffer& buffer, std::size_t extra);
inline void Reserve(lua_State* L, Buffer& buffer, std::size_t extra) {
  if (buffer.capacity - buffer.size < extra) {
    Grow(L, buffer, extra);
  }
}
inline void Append(lua_State* L, Buffer& buffer, const void* bytes, std::size_t size) {
  if (size == 0) {
    return;  // an empty buffer has no memory to copy into
  }
  Reserve(L, buffer, size);
  std::memcpy(buffer.data + buffer.size, bytes, size);
  buffer.size += size;
}
inline void AppendVarint(lua_State* L, Buffer& buffer, std::uint64_t value) {
  Reserve(L, buffer, 10);
  unsigned char* p = buffer.data + buffer.size;
  for (; value >= 0x80; value >>= 7) {
    *p++ = static_cast<unsigned char>(value | 0x80);
  }
  *p++ = static_cast<unsigned char>(value);
  buffer.size = static_cast<std::size_t>(p - buffer.data);
}
inline void AppendFixed(lua_State* L, Buffer& buffer, std::uint64_t value, std::size_t bytes) {
  Reserve(L, buffer, bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    buffer.data[buffer.size + i] = static_cast<unsigned char>(value >> (8 * i));
  }
  buffer.size += bytes;
}
// Makes room for a length before the bytes written since START (which
// reserved one byte for it) and writes it; MoveForLength does it for
// lengths of more than one byte.
void MoveForLength(lua_State* L, Buffer& buffer, std::size_t start);
inline void CloseLength(lua_State* L, Buffer& buffer, std::size_t start) {
  std::size_t length = buffer.size - start - 1;
  if (length < 0x80) {
    buffer.data[start] = static_cast<unsigned char>(length);
  } else {
    MoveForLength(L, buffer, start);
  }
}
// Takes the state's scratch buffer (or a new one) and pushes it; give it
// back with ReturnScratch. One lost to an error is collected.
Buffer& TakeScratch(lua_State* L, int state_index);
void ReturnScratch(lua_State* L, int state_index, int scratch_index);

// The bytes at stack index ARG: a string, a buffer or a slice (its current
// view from the cursor). Pushes a value that keeps the bytes alive and
// unchanged for the call.
struct Bytes {
  const unsigned char* data;
  std::size_t size;
};
Bytes CheckBytes(lua_State* L, int arg);
// A slice's current view from the cursor, pushing its string; false when
// INDEX holds no slice.
bool SliceBytes(lua_State* L, int index, Bytes& bytes);

// 64-bit input: integers, integral floats, and "#"-prefixed decimal or hex strings.
std::uint64_t ConvertInt64(lua_State* L, int index, const char* what);
inline std::uint64_t CheckInt64(lua_State* L, int index, const char* what) {
  if (lua_isinteger(L, index)) {
    return static_cast<std::uint64_t>(lua_tointegerx(L, index, nullptr));
  }
  return ConvertInt64(L, index, what);
}
// The same for a value whose Lua type is known to be TYPE.
inline std::uint64_t CheckInt64(lua_State* L, int index, int type, const char* what) {
  if (type == LUA_TNUMBER) {
    int isnum = 0;
    lua_Integer integer = lua_tointegerx(L, index, &isnum);
    if (isnum != 0) {
      return static_cast<std::uint64_t>(integer);
    }
  }
  return ConvertInt64(L, index, what);
}
void PushInt64(lua_State* L, std::uint64_t value, bool is_unsigned, Int64Mode mode);

// Encodes the table at INDEX as a TYPE message into BUFFER.
void EncodeMessage(lua_State* L, const State& state, int state_index, const Type& type, int index, Buffer& buffer);
// Decodes bytes as a TYPE message into the table at INDEX (an absolute
// index; FRESH when the caller just made it), then pushes the result (the
// table or what a hook returned).
void DecodeMessage(lua_State* L, const State& state, int state_index, const Type& type, Bytes bytes, int index,
                   bool fresh);
// Pushes a new table of TYPE's scalar defaults (declared or zero).
void PushDefaults(lua_State* L, const State& state, const Type& type);
// Pushes TYPE's cached defaults table of the state at STATE_INDEX.
void PushCachedDefaults(lua_State* L, const State& state, int state_index, const Type& type);
// Pushes one field's default value.
void PushFieldDefault(lua_State* L, const State& state, const Field& field);

void HexText(lua_State* L, const unsigned char* data, std::size_t size);
// 1-based inclusive range I..J of SIZE bytes as Lua's string.sub reads it.
void Range(lua_State* L, int arg, std::size_t size, std::size_t& begin, std::size_t& end);

int OpenPb(lua_State* L);
int OpenBuffer(lua_State* L);
int OpenSlice(lua_State* L);
int OpenConv(lua_State* L);
int OpenIo(lua_State* L);

}  // namespace lua_pb

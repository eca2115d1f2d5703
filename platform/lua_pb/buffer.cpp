// "pb.buffer": growable bytes that pack wire values.

#include <cstdlib>
#include <cstring>

#include "platform/lua_pb/module.hpp"
#include "platform/lua_pb/wire.hpp"

namespace lua_pb {

namespace {

constexpr const char* kBufferMeta = "brem.pb.buffer";
constexpr int kMaxNesting = 100;

int Collect(lua_State* L) {
  // Serves both as the finalizer and for an explicit delete. Resetting the fields makes a second
  // run free a null pointer, which does nothing, and lets a deleted buffer be filled again.
  auto* buffer = static_cast<Buffer*>(lua_touserdata(L, 1));
  std::free(buffer->data);
  buffer->data = nullptr;
  buffer->size = buffer->capacity = 0;
  return 0;
}

Buffer& CheckBuffer(lua_State* L, int index) {
  return *static_cast<Buffer*>(luaL_checkudata(L, index, kBufferMeta));
}

// The bytes of the string or buffer at ARG. TARGET moves when it grows, so
// when ARG is TARGET itself the argument is first replaced by a copy.
const char* SourceBytes(lua_State* L, int arg, const Buffer& target, std::size_t& size) {
  if (Buffer* other = ToBuffer(L, arg)) {
    if (other != &target) {
      size = other->size;
      return reinterpret_cast<const char*>(other->data);
    }
    // The copy takes over the argument's stack slot, which keeps it alive while the caller uses
    // the returned pointer.
    lua_pushlstring(L, reinterpret_cast<const char*>(other->data), other->size);
    lua_replace(L, arg);
  }
  return luaL_checklstring(L, arg, &size);
}

// Appends every string or buffer at FIRST..LAST.
void AppendAll(lua_State* L, Buffer& buffer, int first, int last) {
  for (int i = first; i <= last; ++i) {
    std::size_t size = 0;
    const char* bytes = SourceBytes(L, i, buffer, size);
    Append(L, buffer, bytes, size);
  }
}

int New(lua_State* L) {
  // Read before PushBuffer puts the new buffer on the stack, so that the buffer is not taken for
  // one of its own arguments.
  int top = lua_gettop(L);
  Buffer& buffer = PushBuffer(L);
  AppendAll(L, buffer, 1, top);
  return 1;
}

int Reset(lua_State* L) {
  Buffer& buffer = CheckBuffer(L, 1);
  int top = lua_gettop(L);
  for (int i = 2; i <= top; ++i) {
    std::size_t size = 0;
    // It also checks every argument's type, so a bad one raises its error while the old contents
    // are still intact.
    SourceBytes(L, i, buffer, size);  // copies the buffer's own bytes before they go
  }
  buffer.size = 0;
  AppendAll(L, buffer, 2, top);
  lua_settop(L, 1);
  return 1;
}

int Delete(lua_State* L) {
  // Checks the type first, because Collect casts its argument without a test.
  CheckBuffer(L, 1);
  return Collect(L);
}

int Length(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(CheckBuffer(L, 1).size));
  return 1;
}

int Result(lua_State* L) {
  Buffer& buffer = CheckBuffer(L, 1);
  std::size_t begin = 0;
  std::size_t end = 0;
  Range(L, 2, buffer.size, begin, end);
  lua_pushlstring(L, reinterpret_cast<const char*>(buffer.data) + begin, end - begin);
  return 1;
}

int ToHex(lua_State* L) {
  Buffer& buffer = CheckBuffer(L, 1);
  std::size_t begin = 0;
  std::size_t end = 0;
  Range(L, 2, buffer.size, begin, end);
  HexText(L, buffer.data + begin, end - begin);
  return 1;
}

// Each byte carries 7 bits: 127 needs one byte, 128 and 300 need two, and 0 still needs one.
std::size_t VarintSize(std::uint64_t value) {
  std::size_t size = 1;
  for (; value >= 0x80; value >>= 7) {
    ++size;
  }
  return size;
}

// Inserts the length of the bytes from START to the end before them.
void InsertLength(lua_State* L, Buffer& buffer, std::size_t start) {
  // Taken before buffer.size grows, so the prefix does not count itself. For 300 bytes the content
  // shifts by two and the prefix becomes AC 02. Addresses are computed after Reserve, as growing
  // can move the data.
  std::uint64_t length = buffer.size - start;
  std::size_t bytes = VarintSize(length);
  Reserve(L, buffer, bytes);
  std::memmove(buffer.data + start + bytes, buffer.data + start, static_cast<std::size_t>(length));
  buffer.size += bytes;
  unsigned char* p = buffer.data + start;
  for (; length >= 0x80; length >>= 7) {
    *p++ = static_cast<unsigned char>(length | 0x80);
  }
  *p = static_cast<unsigned char>(length);
}

// Moves the end of BUFFER to 1-based POSITION, filling with zeros.
void Seek(lua_State* L, Buffer& buffer, lua_Integer position) {
  if (position < 1) {
    luaL_error(L, "pack: position %I is before the buffer's start", static_cast<LUAI_UACINT>(position));
  }
  auto target = static_cast<std::size_t>(position - 1);
  if (target > buffer.size) {
    Reserve(L, buffer, target - buffer.size);
    std::memset(buffer.data + buffer.size, 0, target - buffer.size);
  }
  // A target before the end truncates: with 5 bytes, position 3 keeps 2, while position 6 changes
  // nothing.
  buffer.size = target;
}

int Pack(lua_State* L) {
  Buffer& buffer = CheckBuffer(L, 1);
  const char* format = luaL_checkstring(L, 2);
  int arg = 3;
  int top = lua_gettop(L);
  std::size_t opens[kMaxNesting];
  int depth = 0;
  int results = 0;
  // Reserves a slot for the buffer and one per format letter, since a letter yields at most one
  // result.
  luaL_checkstack(L, static_cast<int>(std::strlen(format)) + 1, "too many results");
  lua_pushvalue(L, 1);
  ++results;
  for (const char* letter = format; *letter != '\0'; ++letter) {
    char c = *letter;
    if (c == ' ') {
      continue;
    }
    if (c == '(') {
      if (depth == kMaxNesting) {
        return luaL_error(L, "pack: parentheses nest too deeply");
      }
      // Nothing is written at '('; only the position is kept. The matching ')' inserts the length
      // there and shifts the content, so "(v)" with 5 gives the bytes 01 05.
      opens[depth++] = buffer.size;
      continue;
    }
    if (c == ')') {
      if (depth == 0) {
        return luaL_error(L, "pack: unbalanced ')'");
      }
      // A seek may have cut the buffer back past the '(', and the length computed from there would
      // wrap around.
      if (opens[--depth] > buffer.size) {
        return luaL_error(L, "pack: ')' after a seek before its '('");
      }
      InsertLength(L, buffer, opens[depth]);
      continue;
    }
    if (c == '@') {
      // Yields the 1-based position of the next byte and, like the parentheses, uses up no
      // argument.
      lua_pushinteger(L, static_cast<lua_Integer>(buffer.size) + 1);
      ++results;
      continue;
    }
    if (arg > top) {
      return luaL_error(L, "pack: no argument for '%c' (#%d)", c, arg);
    }
    switch (c) {
      case 'v': case 'I': case 'U': AppendVarint(L, buffer, CheckInt64(L, arg, "pack")); break;
      // Cuts to 32 bits and then sign-extends, so -1 becomes a ten-byte varint; 'u' keeps it at 32
      // bits, and -1 takes five bytes.
      case 'i': AppendVarint(L, buffer, static_cast<std::uint64_t>(static_cast<std::int64_t>(
                                         static_cast<std::int32_t>(CheckInt64(L, arg, "pack"))))); break;
      case 'u': AppendVarint(L, buffer, static_cast<std::uint32_t>(CheckInt64(L, arg, "pack"))); break;
      case 'j': AppendVarint(L, buffer, wire::ZigZag32(static_cast<std::int32_t>(CheckInt64(L, arg, "pack")))); break;
      case 'J': AppendVarint(L, buffer, wire::ZigZag(static_cast<std::int64_t>(CheckInt64(L, arg, "pack")))); break;
      case 'd': case 'x': case 'y': AppendFixed(L, buffer, CheckInt64(L, arg, "pack"), 4); break;
      case 'q': case 'X': case 'Y': AppendFixed(L, buffer, CheckInt64(L, arg, "pack"), 8); break;
      // Takes a value of any Lua type: only nil and false pack as 0, so the number 0 packs as 1.
      case 'b': AppendVarint(L, buffer, lua_toboolean(L, arg) ? 1 : 0); break;
      case 'f': AppendFixed(L, buffer, wire::FloatBits(static_cast<float>(luaL_checknumber(L, arg))), 4); break;
      case 'F': AppendFixed(L, buffer, wire::DoubleBits(static_cast<double>(luaL_checknumber(L, arg))), 8); break;
      case 's':
      case 'c': {
        std::size_t size = 0;
        // Fetched before the length is written, so a buffer packed into itself contributes its
        // earlier bytes without the new prefix.
        const char* text = SourceBytes(L, arg, buffer, size);
        if (c == 's') {
          AppendVarint(L, buffer, size);
        }
        Append(L, buffer, text, size);
        break;
      }
      // Takes an offset such as '@' returns and puts the length of everything after it in front.
      // An offset one past the end inserts a length of 0. Positions noted behind the offset are
      // out of date afterwards, because the bytes shift.
      case '#': {
        lua_Integer offset = luaL_checkinteger(L, arg);
        if (offset < 1 || static_cast<std::size_t>(offset) > buffer.size + 1) {
          return luaL_error(L, "pack: offset %I is outside the buffer", static_cast<LUAI_UACINT>(offset));
        }
        InsertLength(L, buffer, static_cast<std::size_t>(offset - 1));
        break;
      }
      case '*': Seek(L, buffer, luaL_checkinteger(L, arg)); break;
      case '+': {
        lua_Integer position = 0;
        // The position is relative to the end: with 5 bytes, -2 gives 6 - 2 = 4, which keeps 3
        // bytes.
        if (__builtin_add_overflow(static_cast<lua_Integer>(buffer.size) + 1, luaL_checkinteger(L, arg), &position)) {
          return luaL_error(L, "pack: offset out of range");
        }
        Seek(L, buffer, position);
        break;
      }
      default: return luaL_error(L, "pack: invalid format letter '%c'", c);
    }
    ++arg;
  }
  // Found only after the letters have been processed, so the bytes packed so far stay in the
  // buffer; errors do not roll it back.
  if (depth != 0) {
    return luaL_error(L, "pack: unbalanced '('");
  }
  return results;
}

}  // namespace

Buffer& PushBuffer(lua_State* L) {
  auto* buffer = static_cast<Buffer*>(lua_newuserdatauv(L, sizeof(Buffer), 0));
  *buffer = Buffer{};
  // The metatable is built once per Lua state; later calls find it in the registry. Either way it
  // ends up on the stack, where lua_setmetatable expects it.
  if (luaL_newmetatable(L, kBufferMeta)) {
    const luaL_Reg methods[] = {{"pack", Pack}, {"result", Result}, {"tohex", ToHex}, {"reset", Reset},
                                {"delete", Delete}, {nullptr, nullptr}};
    luaL_newlib(L, methods);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, Length);
    lua_setfield(L, -2, "__len");
    lua_pushcfunction(L, Collect);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, Result);
    lua_setfield(L, -2, "__tostring");
  }
  lua_setmetatable(L, -2);
  return *buffer;
}

// Returns null instead of raising an error, so callers can go on to try the value as a string.
Buffer* ToBuffer(lua_State* L, int index) {
  return static_cast<Buffer*>(luaL_testudata(L, index, kBufferMeta));
}

void Grow(lua_State* L, Buffer& buffer, std::size_t extra) {
  if (extra > (static_cast<std::size_t>(1) << 31)) {
    luaL_error(L, "buffer too large");
  }
  std::size_t capacity = buffer.capacity < 64 ? 64 : buffer.capacity;
  // Doubles until the free part is large enough: 60 bytes used of 64 with 100 more wanted goes to
  // 128, leaving 68, then to 256.
  while (capacity - buffer.size < extra) {
    capacity *= 2;
  }
  // A failed realloc leaves the old block in place, and the fields are still unchanged when the
  // error is raised.
  auto* data = static_cast<unsigned char*>(std::realloc(buffer.data, capacity));
  if (data == nullptr) {
    luaL_error(L, "not enough memory");
  }
  buffer.data = data;
  buffer.capacity = capacity;
}

void MoveForLength(lua_State* L, Buffer& buffer, std::size_t start) {
  // The caller must have left one placeholder byte at START. Lengths up to 127 fit in it and the
  // content stays put; a length of 300 needs two bytes and moves the content by one.
  std::uint64_t length = buffer.size - start - 1;
  std::size_t bytes = VarintSize(length);
  Reserve(L, buffer, bytes - 1);
  std::memmove(buffer.data + start + bytes, buffer.data + start + 1, static_cast<std::size_t>(length));
  buffer.size += bytes - 1;
  unsigned char* p = buffer.data + start;
  for (; length >= 0x80; length >>= 7) {
    *p++ = static_cast<unsigned char>(length | 0x80);
  }
  *p = static_cast<unsigned char>(length);
}

void HexText(lua_State* L, const unsigned char* data, std::size_t size) {
  static const char digits[] = "0123456789ABCDEF";
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  // The bytes 10 and 255 give "0A FF"; a size of 0 gives an empty string.
  for (std::size_t i = 0; i < size; ++i) {
    if (i > 0) {
      luaL_addchar(&out, ' ');
    }
    luaL_addchar(&out, digits[data[i] >> 4]);
    luaL_addchar(&out, digits[data[i] & 15]);
  }
  luaL_pushresult(&out);
}

// Turns optional 1-based inclusive bounds, negative ones counting from the end, into a half-open
// range. For size 5, -3 and -1 become 3 and 5, so begin is 2 and end is 5. Bounds outside the data
// are clipped, and crossed ones give an empty range.
void Range(lua_State* L, int arg, std::size_t size, std::size_t& begin, std::size_t& end) {
  auto length = static_cast<lua_Integer>(size);
  lua_Integer i = luaL_optinteger(L, arg, 1);
  lua_Integer j = luaL_optinteger(L, arg + 1, -1);
  if (i < 0) {
    i = i < -length ? 1 : length + i + 1;
  } else if (i == 0) {
    i = 1;
  }
  if (j < 0) {
    j = j < -length ? 0 : length + j + 1;
  } else if (j > length) {
    j = length;
  }
  if (i > j) {
    begin = end = 0;
    return;
  }
  begin = static_cast<std::size_t>(i - 1);
  end = static_cast<std::size_t>(j);
}

int OpenBuffer(lua_State* L) {
  // Apart from "new", these are also the buffer's methods, so each works as a plain function with
  // the buffer as first argument.
  const luaL_Reg functions[] = {{"new", New}, {"pack", Pack}, {"result", Result}, {"tohex", ToHex},
                                {"reset", Reset}, {"delete", Delete}, {nullptr, nullptr}};
  luaL_newlib(L, functions);
  return 1;
}

}  // namespace lua_pb

// "pb.slice": read-only views of bytes with a cursor, nested by enter/leave.

#include <cstring>

#include "platform/lua_pb/module.hpp"
#include "platform/lua_pb/wire.hpp"

namespace lua_pb {

namespace {

// Gives Lua scripts a cursor over a run of bytes, to be decoded value by value. A slice userdata
// holds a stack of offset ranges, while its one user value holds the string those offsets refer
// to, so the two must be replaced together. Enter pushes a range and moves the outer cursor past
// it, Leave pops ranges, and Unpack advances the cursor of the top one. SliceBytes hands the
// unread rest of a slice to CheckBytes, which lets a slice serve as input like a string or buffer.
constexpr const char* kSliceMeta = "brem.pb.slice";
// Counts the outermost level too, so at most 99 enters can be open at once.
constexpr int kMaxLevels = 100;

int OpenSliceMethods(lua_State* L);

// Offsets into the slice's string (its user value).
struct Level {
  // Offsets are zero-based and end is exclusive. Begin and end stay fixed while the level is in
  // use; only pos moves.
  std::size_t begin;
  std::size_t end;
  std::size_t pos;
};

struct Slice {
  int depth;  // levels in use, at least 1
  Level levels[kMaxLevels];
  Level& Top() noexcept { return levels[depth - 1]; }
};

Slice& CheckSlice(lua_State* L, int index) {
  return *static_cast<Slice*>(luaL_checkudata(L, index, kSliceMeta));
}

// Points slice S (at stack index SELF) at the bytes at ARG, range ARG+1..ARG+2.
void Assign(lua_State* L, Slice& s, int self, int arg) {
  // Callers must pad the stack up to ARG+2 first and pass SELF as an absolute index, because the
  // string pushed here would otherwise land where the range arguments are read.
  if (lua_isnoneornil(L, arg)) {
    lua_pushliteral(L, "");
  } else if (lua_type(L, arg) == LUA_TSTRING) {
    lua_pushvalue(L, arg);
  } else {
    // For a slice argument this yields only its unread bytes, so the new slice starts at the other
    // one's cursor.
    Bytes bytes = CheckBytes(L, arg);
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data), bytes.size);
  }
  std::size_t size = lua_rawlen(L, -1);
  std::size_t begin = 0;
  std::size_t end = 0;
  Range(L, arg + 1, size, begin, end);
  // The string must still be on top here. The range is worked out before anything is stored, so
  // string and levels change together.
  lua_setiuservalue(L, self, 1);
  s.depth = 1;
  s.levels[0] = {begin, end, begin};
}

// The pointer holds only until Reset or Delete puts another string in the user value.
const unsigned char* Data(lua_State* L, int self) {
  lua_getiuservalue(L, self, 1);
  const auto* data = reinterpret_cast<const unsigned char*>(lua_tostring(L, -1));
  lua_pop(L, 1);  // the slice's user value keeps it alive
  return data;
}

int New(lua_State* L) {
  // Pads to string, start and end, which puts the userdata at index 4, clear of the arguments
  // Assign reads.
  lua_settop(L, 3);
  auto* s = static_cast<Slice*>(lua_newuserdatauv(L, sizeof(Slice), 1));
  s->depth = 1;
  s->levels[0] = {0, 0, 0};
  // True only on the first call in a Lua state; later slices share the finished metatable.
  if (luaL_newmetatable(L, kSliceMeta)) {
    lua_pushcfunction(L, OpenSliceMethods);
    lua_call(L, 0, 1);
    lua_setfield(L, -2, "__index");
    luaL_getsubtable(L, -1, "__index");
    // The # operator reuses the len method, so both give the unread byte count, not the size of
    // the level.
    lua_getfield(L, -1, "len");
    lua_setfield(L, -3, "__len");
    lua_pop(L, 1);
  }
  lua_setmetatable(L, -2);
  int self = lua_gettop(L);
  Assign(L, *s, self, 1);
  // Drops whatever Assign and CheckBytes left above the slice.
  lua_settop(L, self);
  return 1;
}

int Length(lua_State* L) {
  Level& top = CheckSlice(L, 1).Top();
  lua_pushinteger(L, static_cast<lua_Integer>(top.end - top.pos));
  return 1;
}

int Reset(lua_State* L) {
  // Without the padding, reset("abc") would have its pushed string at index 3, where the range
  // start is looked up.
  lua_settop(L, 4);
  Slice& s = CheckSlice(L, 1);
  Assign(L, s, 1, 2);
  lua_settop(L, 1);
  return 1;
}

// Releases the bytes for collection but leaves a valid empty slice, which reset can fill again.
int Delete(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  lua_pushliteral(L, "");
  lua_setiuservalue(L, 1, 1);
  s.depth = 1;
  s.levels[0] = {0, 0, 0};
  return 0;
}

int Enter(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  if (s.depth == kMaxLevels) {
    return luaL_error(L, "slice: levels nest too deeply");
  }
  // Stays valid after the push below, since levels is a fixed array inside the userdata.
  Level& top = s.Top();
  Level inner{};
  if (lua_isnoneornil(L, 2)) {
    const unsigned char* data = Data(L, 1);
    const unsigned char* p = data + top.pos;
    const unsigned char* begin = nullptr;
    std::size_t size = 0;
    // With the bytes 03 61 62 63 at offset 0, the inner level becomes 1..4 and the outer cursor
    // moves to 4.
    if (!wire::ReadLength(p, data + top.end, begin, size)) {
      return luaL_error(L, "slice: no length-delimited value at position %I",
                        static_cast<LUAI_UACINT>(top.pos - top.begin + 1));
    }
    inner.begin = inner.pos = static_cast<std::size_t>(begin - data);
    inner.end = inner.begin + size;
  } else {
    std::size_t begin = 0;
    std::size_t end = 0;
    // The range counts from the start of the current level, not from its cursor, hence the shift
    // by top.begin.
    Range(L, 2, top.end - top.begin, begin, end);
    inner.begin = inner.pos = top.begin + begin;
    inner.end = top.begin + end;
  }
  // Moved on entry, so after leave the outer level continues behind the nested bytes, however much
  // of them was read.
  top.pos = inner.end;
  s.levels[s.depth++] = inner;
  lua_settop(L, 1);
  return 1;
}

int Leave(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  lua_Integer count = luaL_optinteger(L, 2, 1);
  if (count < 0) {
    return luaL_argerror(L, 2, "negative count");
  }
  // The outermost level is never popped: from depth 3, a count of 1 gives 2 and a count of 5 gives
  // 1. Comparing before the cast keeps a huge count from being truncated.
  s.depth = count >= s.depth ? 1 : s.depth - static_cast<int>(count);
  lua_settop(L, 1);
  lua_pushinteger(L, s.depth);
  return 2;
}

int LevelOf(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  if (lua_isnoneornil(L, 2)) {
    lua_pushinteger(L, s.depth);
    return 1;
  }
  lua_Integer n = luaL_checkinteger(L, 2);
  if (n < 0) {
    // Negative numbers count from the innermost level: at depth 3, -1 becomes 3 and -3 becomes 1.
    // Zero matches no level and returns nothing.
    n += s.depth + 1;
  }
  if (n < 1 || n > s.depth) {
    return 0;
  }
  const Level& level = s.levels[n - 1];
  // These positions are 1-based in the whole string, not in the level. The exclusive end needs no
  // +1, as it equals the 1-based last byte: offsets 1..4 are reported as 2 and 4.
  lua_pushinteger(L, static_cast<lua_Integer>(level.pos) + 1);
  lua_pushinteger(L, static_cast<lua_Integer>(level.begin) + 1);
  lua_pushinteger(L, static_cast<lua_Integer>(level.end));
  return 3;
}

int Result(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  Level& top = s.Top();
  std::size_t begin = 0;
  std::size_t end = 0;
  Range(L, 2, top.end - top.begin, begin, end);
  const unsigned char* data = Data(L, 1);
  lua_pushlstring(L, reinterpret_cast<const char*>(data + top.begin + begin), end - begin);
  return 1;
}

[[noreturn]] void Short(lua_State* L, char letter, const Level& top) {
  luaL_error(L, "unpack: malformed or missing value for '%c' at position %I", letter,
             static_cast<LUAI_UACINT>(top.pos - top.begin + 1));
  __builtin_unreachable();
}

int Unpack(lua_State* L) {
  Slice& s = CheckSlice(L, 1);
  const char* format = luaL_checkstring(L, 2);
  int arg = 3;
  int results = 0;
  const unsigned char* data = Data(L, 1);
  // A letter pushes at most one result, so the format's length bounds the stack needed.
  luaL_checkstack(L, static_cast<int>(std::strlen(format)) + 1, "too many results");
  for (const char* letter = format; *letter != '\0'; ++letter) {
    char c = *letter;
    Level& top = s.Top();
    // Reads advance this copy. The cursor is stored only after a value succeeds, so an error
    // leaves it at the failing value, with earlier values already consumed.
    const unsigned char* p = data + top.pos;
    const unsigned char* end = data + top.end;
    std::uint64_t value = 0;
    bool ok = true;
    // This switch reads by wire encoding; the second one turns the raw bits into a Lua value.
    // Letters that consume no bytes use continue to skip both the second switch and the cursor
    // update.
    switch (c) {
      case ' ': continue;
      case '@': lua_pushinteger(L, static_cast<lua_Integer>(top.pos - top.begin) + 1); ++results; continue;
      case '*':
      case '+': {
        lua_Integer n = luaL_checkinteger(L, arg++);
        auto length = static_cast<lua_Integer>(top.end - top.begin);
        // 1-based; as in string.sub, -1 is the last byte. Past the last byte is the end.
        lua_Integer base = c == '+' ? static_cast<lua_Integer>(top.pos - top.begin) + 1 : n < 0 ? length + 1 : 0;
        lua_Integer target = 0;
        // In a 10-byte level, '*' with -3 gives 11 - 3 = 8, so the cursor goes to offset 7 of the
        // level. '+' counts from the current position instead.
        if (__builtin_add_overflow(base, n, &target) || target < 1 || target > length + 1) {
          return luaL_error(L, "unpack: position %I is outside the slice", static_cast<LUAI_UACINT>(target));
        }
        top.pos = top.begin + static_cast<std::size_t>(target - 1);
        continue;
      }
      case 'v': case 'i': case 'u': case 'j': case 'I': case 'J': case 'U': case 'b':
        ok = wire::ReadVarint(p, end, value);
        break;
      case 'd': case 'x': case 'y': case 'f': ok = wire::ReadFixed(p, end, 4, value); break;
      case 'q': case 'X': case 'Y': case 'F': ok = wire::ReadFixed(p, end, 8, value); break;
      case 's': {
        const unsigned char* begin = nullptr;
        std::size_t size = 0;
        if (!wire::ReadLength(p, end, begin, size)) {
          Short(L, c, top);
        }
        lua_pushlstring(L, reinterpret_cast<const char*>(begin), size);
        break;
      }
      case 'c': {
        lua_Integer count = luaL_checkinteger(L, arg++);
        // Negative counts are refused first, so the unsigned comparison with the remaining bytes
        // is exact.
        if (count < 0 || static_cast<std::uint64_t>(count) > static_cast<std::uint64_t>(end - p)) {
          Short(L, c, top);
        }
        lua_pushlstring(L, reinterpret_cast<const char*>(p), static_cast<std::size_t>(count));
        p += count;
        break;
      }
      default: return luaL_error(L, "unpack: invalid format letter '%c'", c);
    }
    if (!ok) {
      Short(L, c, top);
    }
    switch (c) {
      case 'v': case 'q': case 'I': case 'U': case 'X': case 'Y':
        lua_pushinteger(L, static_cast<lua_Integer>(value));
        break;
      // Keeps the low 32 bits unsigned: 0xFFFFFFFF gives 4294967295 here and -1 in the signed case
      // below.
      case 'd': case 'x': case 'u': lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::uint32_t>(value))); break;
      case 'i': case 'y': lua_pushinteger(L, static_cast<std::int32_t>(static_cast<std::uint32_t>(value))); break;
      // Zigzag alternates signs, so the raw values 1, 2 and 3 give -1, 1 and -2.
      case 'j': lua_pushinteger(L, wire::UnZigZag32(static_cast<std::uint32_t>(value))); break;
      case 'J': lua_pushinteger(L, wire::UnZigZag(value)); break;
      case 'b': lua_pushboolean(L, value != 0); break;
      case 'f': lua_pushnumber(L, wire::BitsFloat(static_cast<std::uint32_t>(value))); break;
      case 'F': lua_pushnumber(L, wire::BitsDouble(value)); break;
      default: break;  // 's' and 'c' pushed above
    }
    top.pos = static_cast<std::size_t>(p - data);
    ++results;
  }
  return results;
}

int OpenSliceMethods(lua_State* L) {
  const luaL_Reg methods[] = {{"unpack", Unpack}, {"enter", Enter}, {"leave", Leave},   {"level", LevelOf},
                              {"result", Result}, {"reset", Reset}, {"delete", Delete}, {"len", Length},
                              {nullptr, nullptr}};
  luaL_newlib(L, methods);
  return 1;
}

}  // namespace

// On success the slice's string stays on the stack to keep the pointer valid, and the cursor does
// not move. On false nothing is left pushed.
bool SliceBytes(lua_State* L, int index, Bytes& bytes) {
  auto* s = static_cast<Slice*>(luaL_testudata(L, index, kSliceMeta));
  if (s == nullptr) {
    return false;
  }
  lua_getiuservalue(L, index, 1);
  const auto* data = reinterpret_cast<const unsigned char*>(lua_tostring(L, -1));
  const Level& top = s->Top();
  bytes = {data + top.pos, top.end - top.pos};
  return true;
}

// The module table also carries the methods, so they can be called as plain functions with the
// slice as first argument.
int OpenSlice(lua_State* L) {
  OpenSliceMethods(L);
  lua_pushcfunction(L, New);
  lua_setfield(L, -2, "new");
  return 1;
}

}  // namespace lua_pb

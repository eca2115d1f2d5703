// "pb.io": whole files in and out; failures are results, not errors.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/lua_pb/module.hpp"

namespace lua_pb {

namespace {

// Leaves nil and a message on top of the stack and returns 2, so values already below them, such
// as those of a started luaL_Buffer, are not results. ERROR is the errno value the caller took at
// the failure.
int Failure(lua_State* L, const char* what, const char* name, int error) {
  lua_pushnil(L);
  lua_pushfstring(L, "%s %s: %s", what, name, std::strerror(error));
  return 2;
}

int Read(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  std::FILE* file = name == nullptr ? stdin : std::fopen(name, "rb");
  if (file == nullptr) {
    return Failure(L, "cannot open", name, errno);
  }
  // A short count ends the loop, at end of file or on an error alike; ferror tells them apart
  // below. A file of 4096 bytes takes two rounds, the second reading 0 bytes.
  for (;;) {
    char chunk[4096];
    std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    if (got > 0) {
      luaL_addlstring(&out, chunk, got);
    }
    if (got < sizeof chunk) {
      break;
    }
  }
  // errno is saved here because fclose may overwrite it.
  int error = std::ferror(file) ? errno : 0;
  if (file != stdin) {
    std::fclose(file);
  }
  if (error != 0) {
    return Failure(L, "cannot read", name == nullptr ? "standard input" : name, error);
  }
  luaL_pushresult(&out);
  return 1;
}

int WriteAll(lua_State* L, std::FILE* file, int first) {
  int top = lua_gettop(L);
  for (int i = first; i <= top; ++i) {
    std::size_t size = 0;
    const char* bytes = lua_tolstring(L, i, &size);
    if (std::fwrite(bytes, 1, size, file) != size) {
      // Zero means success to the callers, so a short write that left errno at 0 is reported as
      // EIO.
      return errno == 0 ? EIO : errno;
    }
  }
  return std::fflush(file) == 0 ? 0 : errno;
}

void CheckStrings(lua_State* L, int first) {
  for (int i = first; i <= lua_gettop(L); ++i) {
    luaL_checklstring(L, i, nullptr);
  }
}

int Write(lua_State* L) {
  CheckStrings(L, 1);
  if (int error = WriteAll(L, stdout, 1)) {
    return Failure(L, "cannot write", "standard output", error);
  }
  lua_pushboolean(L, 1);
  return 1;
}

int Dump(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  // Checked before fopen, because "wb" empties an existing file: a bad argument raises while the
  // old contents are still there.
  CheckStrings(L, 2);
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) {
    return Failure(L, "cannot open", name, errno);
  }
  int error = WriteAll(L, file, 2);
  if (std::fclose(file) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    return Failure(L, "cannot write", name, error);
  }
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace

int OpenIo(lua_State* L) {
  const luaL_Reg functions[] = {{"read", Read}, {"write", Write}, {"dump", Dump}, {nullptr, nullptr}};
  luaL_newlib(L, functions);
  return 1;
}

}  // namespace lua_pb

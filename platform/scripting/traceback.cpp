#include "platform/scripting/traceback.hpp"

#include "platform/scripting/detail/calling_script.hpp"
#include "platform/scripting/detail/state.hpp"

namespace scripting {

namespace detail {

constinit thread_local lua_State* calling_script = nullptr;

}  // namespace detail

namespace {

// Frames past this many are summed up in one line, so deep recursion cannot
// flood the log.
constexpr int kMostFrames = 20;

std::string Describe(const lua_Debug& frame) {
  std::string line = "\n\t";
  line += frame.short_src;
  line += ':';
  if (frame.currentline > 0) {
    line += std::to_string(frame.currentline) + ':';
  }
  line += " in ";
  if (frame.namewhat != nullptr && *frame.namewhat != '\0' && frame.name != nullptr) {
    line += std::string(frame.namewhat) + " '" + frame.name + "'";
  } else if (*frame.what == 'm') {
    line += "main chunk";
  } else if (*frame.what == 'C') {
    line += '?';
  } else {
    line += "function <" + std::string(frame.short_src) + ':' + std::to_string(frame.linedefined) + '>';
  }
  if (frame.istailcall != 0) {
    line += "\n\t(...tail calls...)";
  }
  return line;
}

}  // namespace

std::string CurrentTraceback() {
  lua_State* L = detail::calling_script;
  if (L == nullptr) {
    return {};
  }
  // Level 0 is the native function itself; the script starts above it.
  // lua_getstack and lua_getinfo without 'f' or 'L' push nothing and raise
  // nothing, so no Lua error can cross this C++ frame.
  std::string traceback = "stack traceback:";
  lua_Debug frame;
  int level = 1;
  for (; lua_getstack(L, level, &frame) != 0; ++level) {
    if (level > kMostFrames) {
      traceback += "\n\t...";
      break;
    }
    lua_getinfo(L, "Slnt", &frame);
    traceback += Describe(frame);
  }
  return traceback;
}

}  // namespace scripting

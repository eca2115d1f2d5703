#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.hpp"
#include "lua_host/script_result.hpp"
#include "lua_host/script_sources.hpp"

namespace Brem {

class LuaComponent;
struct ScriptRun;

// Finds a script's plain bytes by its relative path ("game_lua/brem_lua/main")
// among the sources of the running Lua component, first match wins (see
// ScriptSources), and runs byte chunks in its environment. Every operation but
// ReadAllBytes raises when no Lua component is running.
class LuaLoader {
 public:
  // Plain bytes of the script, or none (after the warning "File not exit:").
  // Paths containing ".pb" skip the envelope opener. A path that would leave
  // its folder, a failed read or a damaged envelope raises.
  static ScriptFile LoadScript(std::string_view relativePath);
  // Runs the script found by Game.Lua's GetScripts (retrying LoadScript once);
  // none when it is missing.
  static ScriptResult CallScript(std::string_view relativePath);
  // Runs SCRIPT as one chunk named FILE. A compile or run error is logged as
  // "DoString failed.{0}- {1}" and gives none. bAdd has no effect.
  static ScriptResult DoString(const base::Bytes& script, std::string_view file, bool bAdd);

  // "Lua/<relativePath>", after the work tree's Product folder in editor
  // resource mode.
  static std::string GetScriptPath(std::string_view relativePath);

  static bool IsPersistentExist(std::string_view path);
  // Raises "Not exist PersistentData path: <path>" for a missing file.
  static base::Bytes LoadPersistent(std::string_view path);
  static bool IsStreamingExists(std::string_view path);
  // Raises "Not exist Streaming Assets path:<path>" for a missing file.
  static base::Bytes LoadStreamAsset(std::string_view path);
  // The file's bytes without a leading UTF-8 byte-order mark. Raises for a
  // file that cannot be read.
  static base::Bytes ReadAllBytes(std::string_view resPath);

  // A debug source that this host does not provide.
  static bool IsDebugExist(std::string_view /*path*/) { return false; }
  static ScriptFile LoadDebug(std::string_view /*path*/) { return std::nullopt; }

 private:
  friend class LuaComponent;
  friend ScriptRun RunScriptFile(std::string_view relativePath);
  // The component whose sources and environment the loader serves; set while
  // it is awake.
  static void Serve(LuaComponent* host) noexcept;
  static LuaComponent& Host();
  static inline LuaComponent* host_ = nullptr;
};

// The plain bytes of the script at RELATIVE in SOURCES, or none (after the
// warning "File not exit:"). Paths containing ".pb" skip the envelope opener.
ScriptFile OpenScript(const ScriptSources& sources, std::string_view relativePath);

// How one run of a script went: its result (as CallScript gives it), whether
// the script was missing, and the compile or run error, which was logged as
// DoString logs it. The start-up sequence judges the main script by its own
// run, whatever the scripts it runs do.
struct ScriptRun {
  ScriptResult result;
  bool missing = false;
  std::optional<std::string> error;
};
// LuaLoader.CallScript with its report.
ScriptRun RunScriptFile(std::string_view relativePath);

}  // namespace Brem

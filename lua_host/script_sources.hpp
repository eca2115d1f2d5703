#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lua_host/script_bundle.hpp"
#include "lua_host/script_locations.hpp"

namespace Brem {

using ScriptFile = std::optional<base::Bytes>;

// The four sources of scripts, fixed when the Lua component wakes: the
// persistent folder (downloaded updates), the streaming source (scripts
// shipped in the package), then the work tree's loose files in editor mode or
// the decoded bundle in package mode. The bundle is the component's own table,
// read as it is at each lookup.
class ScriptSources {
 public:
  ScriptSources(ScriptLocations locations, const ScriptBundle::Table& bundle);

  // "Lua/<relative>", joined after the work tree in editor mode.
  std::string ScriptPath(std::string_view relative) const;

  // The stored bytes (sealed or plain) of the script at RELATIVE
  // ("game_lua/brem_lua/main") from the first source that has it, or none.
  // Each source is read once, without a separate test for the file; a read
  // that fails in the source that has the file raises, as does a path that
  // would leave its folder.
  ScriptFile Find(std::string_view relative) const;

  // A file of the persistent folder or of the streaming source, none when it
  // is missing. Files (not package assets) lose a UTF-8 byte-order mark.
  ScriptFile ReadPersistent(std::string_view path) const;
  ScriptFile ReadStreaming(std::string_view path) const;
  bool HasPersistent(std::string_view path) const;
  bool HasStreaming(std::string_view path) const;

 private:
  ScriptLocations locations_;
  const ScriptBundle::Table& bundle_;
};

// The whole file, or none when there is no regular file at PATH; a file that
// cannot be read raises. A leading UTF-8 byte-order mark is removed and logged.
ScriptFile ReadScriptFile(const std::filesystem::path& path);

}  // namespace Brem

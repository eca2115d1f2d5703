/*
 * Resolves a script's relative name to bytes by asking the persistent folder, the streaming source
 * and then either the work tree or the decoded bundle. The first two are asked for a packed name
 * ending in ".dat", the last two for the same path ending in ".lua". Find stops at the first
 * source that answers, so a downloaded file hides a shipped one of the same name.
 */
#include "lua_host/script_sources.hpp"

#include "lua_host/android_utility.hpp"
#include "lua_host/script_paths.hpp"
#include "platform/base/files.hpp"
#include "platform/engine/safe_path.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

namespace {

// "Lua/<relative>", the form every source but the work tree uses.
std::string PackedBase(std::string_view relative) {
  return framework::Format("{0}/{1}", ScriptPaths::LuaPath, relative);
}

}  // namespace

ScriptFile ReadScriptFile(const std::filesystem::path& path) {
  auto bytes = base::ReadFileIfPresent(path);
  // The size test guards the three index reads, so a file of 0 to 2 bytes passes unchanged. A file
  // holding the mark alone comes back empty but present, not as none.
  if (bytes && bytes->size() >= 3 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF) {
    framework::Log::Info(framework::Format("检查到lua文件编码格式含有Bom,移除Bom -> {0}", path.string()));
    bytes->erase(bytes->begin(), bytes->begin() + 3);
  }
  return bytes;
}

ScriptSources::ScriptSources(ScriptLocations locations, const ScriptBundle::Table& bundle)
    : locations_(std::move(locations)), bundle_(bundle) {}

std::string ScriptSources::ScriptPath(std::string_view relative) const {
  std::string path = PackedBase(relative);
  if (locations_.work_tree) {
    return (*locations_.work_tree / path).string();
  }
  return path;
}

ScriptFile ScriptSources::Find(std::string_view relative) const {
  const std::string path = PackedBase(relative);
  // "game_lua/brem_lua/main" becomes "Lua/game_lua/brem_lua/main.dat" here and
  // "Lua/game_lua/brem_lua/main.lua" for the sources below.
  const std::string packed = path + ScriptPaths::ABExt;
  if (auto bytes = ReadPersistent(packed)) {
    return bytes;
  }
  if (auto bytes = ReadStreaming(packed)) {
    return bytes;
  }
  if (locations_.work_tree) {
    // With a work tree set its answer is final: a file missing there gives none, and the bundle is
    // not consulted.
    return ReadScriptFile(engine::JoinInside(*locations_.work_tree, path + ".lua"));
  }
  const auto entry = bundle_.find(path + ".lua");
  // An entry without bytes counts as missing, and the null test must precede the dereference
  // below.
  if (entry == bundle_.end() || entry->second == nullptr) {
    return std::nullopt;
  }
  return *entry->second;
}

ScriptFile ScriptSources::ReadPersistent(std::string_view path) const {
  return ReadScriptFile(engine::JoinInside(locations_.persistent, path));
}

ScriptFile ScriptSources::ReadStreaming(std::string_view path) const {
  if (locations_.package_assets) {
    return ReadPackageAsset(path);
  }
  return ReadScriptFile(engine::JoinInside(locations_.streaming, path));
}

bool ScriptSources::HasPersistent(std::string_view path) const {
  return std::filesystem::is_regular_file(engine::JoinInside(locations_.persistent, path));
}

bool ScriptSources::HasStreaming(std::string_view path) const {
  if (locations_.package_assets) {
    return AndroidUtility::IsAssetExists(path);
  }
  return std::filesystem::is_regular_file(engine::JoinInside(locations_.streaming, path));
}

}  // namespace Brem

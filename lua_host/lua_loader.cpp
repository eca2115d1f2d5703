/*
 * Finds a script's bytes, opens their envelope and runs them in the LuaComponent's environment.
 * LoadScript takes the first source that has the file: persistent folder, streaming assets, then
 * either the editor work tree or the component's bundle table. CallScript asks the component first
 * and hands the bytes to DoString, and the outcome lands in one shared report that LastRun
 * exposes. Loader and component call each other: GetScripts comes back to LoadScript, which may
 * ask the component for a bundle entry.
 */
#include "lua_host/lua_loader.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "lua_host/android_utility.hpp"
#include "lua_host/lua_component.hpp"
#include "lua_host/script_paths.hpp"
#include "net/crypt.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/safe_path.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

namespace {

// Without a base component this is false, and LoadScript then turns to the bundle table.
bool EditorResourceMode() {
  const auto* base = framework::GameEntry::GetComponent<framework::BaseComponent>();
  return base != nullptr && base->EditorResourceMode();
}

bool OnAndroid() {
  return engine::Application::Facts()->platform == engine::RuntimePlatform::Android;
}

std::filesystem::path PersistentFile(std::string_view path) {
  return engine::JoinInside(engine::Application::Facts()->persistent_data_path, path);
}

std::filesystem::path StreamingFile(std::string_view path) {
  return engine::JoinInside(engine::Application::Facts()->streaming_assets_path, path);
}

// "Lua/<relative>", the form every source but the work tree uses.
std::string PackedBase(std::string_view relativePath) {
  return framework::Format("{0}/{1}", ScriptPaths::LuaPath, relativePath);
}

}  // namespace

std::string LuaLoader::GetScriptPath(std::string_view relativePath) {
  std::string base = PackedBase(relativePath);
  if (EditorResourceMode()) {
    return (ScriptPaths::EditorProductPath() / base).string();
  }
  return base;
}

ScriptFile LuaLoader::LoadScript(std::string_view relativePath) {
  // The persistent and streaming sources hold the packed form under "Lua/";
  // the work tree's loose files sit below its Product folder.
  const std::string base = PackedBase(relativePath);
  const std::string packed = base + ScriptPaths::ABExt;
  ScriptFile bytes;
  // The order sets the priority: a file in the persistent folder hides a streaming asset of the
  // same name, and either one hides the loose or bundled script.
  if (IsPersistentExist(packed)) {
    bytes = LoadPersistent(packed);
  } else if (IsStreamingExists(packed)) {
    bytes = LoadStreamAsset(packed);
  } else if (EditorResourceMode()) {
    // In this mode the bundle table is not consulted, even when the loose file is missing.
    const auto loose = engine::JoinInside(ScriptPaths::EditorProductPath(), base + ".lua");
    if (std::filesystem::is_regular_file(loose)) {
      bytes = ReadAllBytes(loose.string());
    }
  } else if (auto* lua = framework::GameEntry::GetComponent<LuaComponent>()) {
    // Bundle keys include the prefix and the plain extension: "a/b" is looked up as "Lua/a/b.lua".
    // The bytes are copied, so the table keeps its entry intact.
    if (const auto entry = lua->LoadLuaByte(base + ".lua")) {
      bytes = *entry;
    }
  }
  if (!bytes) {
    framework::Log::Warning("File not exit:" + packed);
    return std::nullopt;
  }
  // The test matches ".pb" anywhere in the path, not just at its end; such files are returned as
  // stored, without decryption.
  if (relativePath.find(".pb") != std::string_view::npos) {
    return bytes;
  }
  // A damaged envelope raises CryptError, so a caller must expect an exception as well as an empty
  // result.
  return Crypt::DecryptLuaScripts(std::move(*bytes));
}

bool LuaLoader::IsPersistentExist(std::string_view path) {
  return std::filesystem::is_regular_file(PersistentFile(path));
}

std::vector<std::uint8_t> LuaLoader::LoadPersistent(std::string_view path) {
  const auto file = PersistentFile(path);
  // Scripts can call this directly without asking IsPersistentExist, so the check is made here
  // too.
  if (!std::filesystem::is_regular_file(file)) {
    throw std::runtime_error("Not exist PersistentData path: " + std::string(path));
  }
  return ReadAllBytes(file.string());
}

bool LuaLoader::IsStreamingExists(std::string_view path) {
  // On Android the streaming assets sit inside the application package and are not ordinary files,
  // so the asset helper has to answer.
  if (OnAndroid()) {
    return AndroidUtility::IsAssetExists(path);
  }
  return std::filesystem::is_regular_file(StreamingFile(path));
}

std::vector<std::uint8_t> LuaLoader::LoadStreamAsset(std::string_view path) {
  if (OnAndroid()) {
    if (!AndroidUtility::IsAssetExists(path)) {
      throw std::runtime_error("Not exist Streaming Assets path:" + std::string(path));
    }
    return AndroidUtility::GetAssetBytes(path);
  }
  const auto file = StreamingFile(path);
  if (!std::filesystem::is_regular_file(file)) {
    throw std::runtime_error("Not exist Streaming Assets path:" + std::string(path));
  }
  return ReadAllBytes(file.string());
}

std::vector<std::uint8_t> LuaLoader::ReadAllBytes(std::string_view resPath) {
  const std::filesystem::path path(resPath);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read file " + path.string());
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    throw std::runtime_error("cannot read file " + path.string());
  }
  // EF BB BF is the UTF-8 byte order mark; a 10-byte file that starts with it comes back as 7
  // bytes. The size test keeps shorter files from being indexed past their end. This looks at the
  // file as stored, before LoadScript decrypts it.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    framework::Log::Info(framework::Format("检查到lua文件编码格式含有Bom,移除Bom -> {0}", resPath));
    bytes.erase(bytes.begin(), bytes.begin() + 3);
  }
  return bytes;
}

}  // namespace Brem

namespace Brem {

namespace {

// One report serves the whole process and each run overwrites it, so it must be read before the
// next script runs.
LuaLoader::RunReport& LastReport() {
  static LuaLoader::RunReport report;
  return report;
}

}  // namespace

const LuaLoader::RunReport& LuaLoader::LastRun() noexcept {
  return LastReport();
}

ScriptResult LuaLoader::CallScript(std::string_view relativePath) {
  auto* lua = framework::GameEntry::GetComponent<LuaComponent>();
  ScriptFile bytes = lua != nullptr ? lua->GetScripts(relativePath) : std::nullopt;
  // Also reached when the component found nothing, so a missing script is searched for, and warned
  // about, twice.
  if (!bytes) {
    bytes = LoadScript(relativePath);
  }
  if (!bytes) {
    LastReport() = RunReport{true, std::nullopt};
    return std::monostate{};
  }
  return DoString(*bytes, relativePath, false);
}

ScriptResult LuaLoader::DoString(const std::vector<std::uint8_t>& script, std::string_view file,
                                 bool /*bAdd*/) {
  // Cleared before the environment check: if that throws, the report shows neither a missing
  // script nor an error, and the exception alone tells of the failure.
  LastReport() = RunReport{};
  auto* lua = framework::GameEntry::GetComponent<LuaComponent>();
  if (lua == nullptr || lua->Env() == nullptr) {
    throw std::runtime_error("the Lua environment is not running");
  }
  try {
    // Only a LuaError is turned into a report and an empty result; other exceptions reach the
    // caller.
    return ToScriptResult(lua->Env()->DoBytes(script, file));
  } catch (const scripting::LuaError& error) {
    framework::Log::Error(framework::Format("DoString failed.{0}- {1}", file, error.what()));
    LastReport().error = error.what();
    return std::monostate{};
  }
}

ScriptResult ToScriptResult(const scripting::LuaResults& results) {
  if (results.None()) {
    return std::monostate{};
  }
  // A single value is unwrapped, so callers meet a list only for two or more results.
  if (results.Size() == 1) {
    return results[0];
  }
  return results.Values();
}

}  // namespace Brem

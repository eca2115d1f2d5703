/*
 * Looks up script and data bytes through the running Lua component's ScriptSources and runs chunks
 * in its environment. A script path goes to the component's own GetScripts first, then to
 * LoadScript, which opens the envelope; the bytes then run through RunBytes, and ToScriptResult
 * shapes what comes back. All of it hangs on the single host pointer set by Serve, so a component
 * must be served and have an environment before the first lookup.
 */
#include "lua_host/lua_loader.hpp"

#include <stdexcept>

#include "lua_host/lua_component.hpp"
#include "lua_host/script_paths.hpp"
#include "net/crypt.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {


ScriptFile OpenScript(const ScriptSources& sources, std::string_view relativePath) {
  ScriptFile bytes = sources.Find(relativePath);
  if (!bytes) {
    framework::Log::Warning(
        framework::Format("File not exit:{0}/{1}{2}", ScriptPaths::LuaPath, relativePath, ScriptPaths::ABExt));
    return std::nullopt;
  }
  // The match is made anywhere in the path, not just at its end: "proto/a.pb.bytes" is returned as
  // stored, while "game_lua/main" goes on to be decrypted.
  if (relativePath.find(".pb") != std::string_view::npos) {
    return bytes;
  }
  return Crypt::DecryptLuaScripts(std::move(*bytes));
}

void LuaLoader::Serve(LuaComponent* host) noexcept {
  host_ = host;
}

// Both the component and its environment are checked here, which is why callers may dereference
// Env() without a test of their own.
LuaComponent& LuaLoader::Host() {
  if (host_ == nullptr || host_->Env() == nullptr) {
    throw std::runtime_error("the Lua environment is not running");
  }
  return *host_;
}

std::string LuaLoader::GetScriptPath(std::string_view relativePath) {
  return Host().Sources().ScriptPath(relativePath);
}

ScriptFile LuaLoader::LoadScript(std::string_view relativePath) {
  return OpenScript(Host().Sources(), relativePath);
}

bool LuaLoader::IsPersistentExist(std::string_view path) {
  return Host().Sources().HasPersistent(path);
}

base::Bytes LuaLoader::LoadPersistent(std::string_view path) {
  auto bytes = Host().Sources().ReadPersistent(path);
  if (!bytes) {
    throw std::runtime_error("Not exist PersistentData path: " + std::string(path));
  }
  return std::move(*bytes);
}

bool LuaLoader::IsStreamingExists(std::string_view path) {
  return Host().Sources().HasStreaming(path);
}

base::Bytes LuaLoader::LoadStreamAsset(std::string_view path) {
  auto bytes = Host().Sources().ReadStreaming(path);
  if (!bytes) {
    throw std::runtime_error("Not exist Streaming Assets path:" + std::string(path));
  }
  return std::move(*bytes);
}

base::Bytes LuaLoader::ReadAllBytes(std::string_view resPath) {
  auto bytes = ReadScriptFile(std::filesystem::path(resPath));
  if (!bytes) {
    throw std::runtime_error("cannot read file " + std::string(resPath));
  }
  return std::move(*bytes);
}

namespace {

// Only LuaError becomes a logged ScriptRun with its text in error; any other exception passes
// through to the caller.
ScriptRun RunBytes(scripting::LuaEnvironment& env, const base::Bytes& script, std::string_view file) {
  try {
    return ScriptRun{ToScriptResult(env.DoBytes(script, file)), false, std::nullopt};
  } catch (const scripting::LuaError& error) {
    framework::Log::Error(framework::Format("DoString failed.{0}- {1}", file, error.what()));
    return ScriptRun{std::monostate{}, false, std::string(error.what())};
  }
}

}  // namespace

ScriptRun RunScriptFile(std::string_view relativePath) {
  LuaComponent& lua = LuaLoader::Host();
  ScriptFile bytes = lua.GetScripts(relativePath);
  if (!bytes) {
    bytes = LuaLoader::LoadScript(relativePath);
  }
  // A script found nowhere is reported by the missing flag with no error text, so a caller can
  // tell it from a script that ran and returned nothing.
  if (!bytes) {
    return ScriptRun{std::monostate{}, true, std::nullopt};
  }
  return RunBytes(*lua.Env(), *bytes, relativePath);
}

ScriptResult LuaLoader::CallScript(std::string_view relativePath) {
  return RunScriptFile(relativePath).result;
}

ScriptResult LuaLoader::DoString(const base::Bytes& script, std::string_view file, bool /*bAdd*/) {
  return RunBytes(*Host().Env(), script, file).result;
}

// No values give monostate, one value is handed over bare, and two or more become a list, so a
// script ending in "return 1, 2" yields a list of two.
ScriptResult ToScriptResult(const scripting::LuaResults& results) {
  if (results.None()) {
    return std::monostate{};
  }
  if (results.Size() == 1) {
    return results[0];
  }
  return results.Values();
}

}  // namespace Brem

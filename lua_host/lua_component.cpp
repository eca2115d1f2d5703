/*
 * Runs the Lua environment through its whole life. OnAwake builds the script sources and the
 * environment, Initialize then steps through the main script, ClientLoad and ClientInit, and
 * OnDestroyed takes everything down in reverse dependency order. Script lookups go through
 * LoadScript, whether they come from require or from host code. Most entry points test m_Lua
 * first, because it is null before waking and after destruction.
 */
#include "lua_host/lua_component.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/engine/world.hpp"
#include "platform/framework/log.hpp"

namespace Brem {

namespace {

constexpr const char* kMainScript = "game_lua/brem_lua/main";

void RouteLog(scripting::LogLevel level, std::string_view message) {
  switch (level) {
    case scripting::LogLevel::Info:
      framework::Log::Info(message);
      break;
    case scripting::LogLevel::Warning:
      framework::Log::Warning(message);
      break;
    case scripting::LogLevel::Error:
      framework::Log::Error(message);
      break;
  }
}

}  // namespace

LuaComponent::LuaComponent(ScriptLocations locations, scripting::EnvironmentOptions options)
    : locations_(std::move(locations)), options_(std::move(options)) {}

const ScriptSources& LuaComponent::Sources() const {
  if (!sources_) {
    throw std::logic_error("the Lua component has not been created in a scene");
  }
  return *sources_;
}

void LuaComponent::OnAwake() {
  sources_.emplace(locations_, lua_bytes_table_);
  scripting::EnvironmentOptions options = options_;
  // Set on a copy, replacing any log hook the caller put in the options.
  options.log = RouteLog;
  m_Lua = std::make_shared<scripting::LuaEnvironment>(std::move(options));
  // Uses GetScripts rather than LoadScript, so a require that finds nothing is logged. The lambda
  // captures this, so the environment must be disposed before the component goes.
  m_Lua->AddLoader([this](const std::string& name) { return GetScripts(name); });
  LuaLoader::Serve(this);
  is_initialize_ = true;
  end_of_frame_hook_ = GetWorld().AddHook(engine::FramePhase::EndOfFrame, [this] {
    if (m_Lua) {
      m_Lua->FrameCleanup();
    }
  });
}

void LuaComponent::FailStartup(std::string why) {
  framework::Log::Error(why);
  // Only the first reason is kept, as later ones are often its consequence. If the main script is
  // missing and ClientInit then throws, both are logged but StartupError names the main script.
  if (!startup_error_) {
    startup_error_ = std::move(why);
  }
}

engine::Routine LuaComponent::Initialize() {
  // Set again here so that a repeated run starts from a clean state. Only the last line of the
  // routine clears the flag; each early co_return leaves it true.
  is_initialize_ = true;
  startup_error_.reset();
  scripting::LuaValue load;
  try {
    const ScriptRun main = RunScriptFile(kMainScript);
    // The sequence goes on without a main script, as the scripts expect, but
    // the host learns that start-up failed. The error with its traceback was
    // logged as the run failed; its first line is enough here.
    if (main.error) {
      // Without a newline, find gives npos and substr keeps the whole text.
      FailStartup("the main script " + std::string(kMainScript) + " failed: " +
                  main.error->substr(0, main.error->find('\n')));
    } else if (main.missing) {
      FailStartup("the main script " + std::string(kMainScript) + " was not found");
    }
    // Fetched once, so the loop below keeps calling this same function. If it is not a function,
    // the loop is skipped and ClientInit runs at once.
    load = m_Lua->GetGlobal("ClientLoad");
  } catch (const std::exception& error) {
    // Opening or reading the main script failed: the sequence stops here and
    // IsInitialize stays true.
    FailStartup("the main script " + std::string(kMainScript) + " could not be opened: " + error.what());
    co_return;
  }

  // There is no limit on the number of tries: while ClientLoad answers false it is called again
  // next frame, and the component stays initializing.
  while (load.IsFunction()) {
    bool loaded = false;
    try {
      loaded = load.Invoke<bool>(this);
    } catch (const std::exception& error) {
      FailStartup(std::string("ClientLoad failed: ") + error.what());
      co_return;
    }
    if (loaded) {
      break;
    }
    co_await engine::NextFrame();
  }

  try {
    m_Lua->Call("ClientInit");
  } catch (const std::exception& error) {
    FailStartup(std::string("ClientInit failed: ") + error.what());
    co_return;
  }
  is_initialize_ = false;
}

ScriptFile LuaComponent::GetScripts(std::string_view fn) {
  ScriptFile bytes = LoadScript(fn);
  if (!bytes) {
    framework::Log::Error("not find " + std::string(fn));
  }
  return bytes;
}

ScriptResult LuaComponent::CallScript(std::string_view fileName) {
  return LuaLoader::CallScript(fileName);
}

ScriptFile LuaComponent::LoadScript(std::string_view fileName) {
  return OpenScript(Sources(), fileName);
}

void LuaComponent::HotReLoad(std::string_view releativePath) {
  if (m_Lua) {
    m_Lua->Call("luahotload", std::string(releativePath));
  }
}

void LuaComponent::Subscribe(int EventID, Handler handler) {
  auto& handlers = eventPool[EventID];
  // Subscribing an equal handler twice keeps one entry, so a single UnSubscribe removes it.
  if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) {
    handlers.push_back(std::move(handler));
  }
}

void LuaComponent::UnSubscribe(int EventID, const Handler& handler) {
  const auto list = eventPool.find(EventID);
  if (list == eventPool.end()) {
    return;
  }
  const auto it = std::find(list->second.begin(), list->second.end(), handler);
  if (it != list->second.end()) {
    list->second.erase(it);
  }
  // Ids without handlers leave the map, so it does not grow with ids once used.
  if (list->second.empty()) {
    eventPool.erase(list);
  }
}

std::size_t LuaComponent::SubscriptionCount(int EventID) const {
  const auto list = eventPool.find(EventID);
  return list == eventPool.end() ? 0 : list->second.size();
}

ScriptResult LuaComponent::DoString(std::string_view stringCode, std::string_view file) {
  if (!m_Lua) {
    throw std::runtime_error("the Lua environment is not running");
  }
  try {
    // Only LuaError becomes a result; any other exception reaches the caller.
    return ToScriptResult(m_Lua->DoString(stringCode, file));
  } catch (const scripting::LuaError& error) {
    return scripting::LuaValue(std::string(error.what()));
  }
}

ScriptBytes LuaComponent::LoadLuaByte(std::string_view name) const {
  const auto entry = lua_bytes_table_.find(std::string(name));
  return entry == lua_bytes_table_.end() ? nullptr : entry->second;
}

void LuaComponent::DecodeLuaBytes(const std::optional<base::Bytes>& bytes) {
  lua_bytes_table_.clear();
  if (!bytes) {
    throw std::invalid_argument("DecodeLuaBytes: no bundle bytes");
  }
  ScriptBundle::Read(*bytes, lua_bytes_table_);
}

void LuaComponent::Update() {
  // Time adds up even while the interval is negative. After 200 seconds at -1, setting the
  // interval to 60 brings a clean-up at the next update.
  m_LastOperationElapse += GetWorld().GetTime().unscaled_delta_time;
  if (m_Lua && m_UnloadUnusedAssetsInterval >= 0.0f &&
      m_LastOperationElapse >= m_UnloadUnusedAssetsInterval) {
    m_Lua->PeriodicCleanup();
    // Reset to zero rather than reduced by the interval, so any excess is dropped and a long frame
    // causes one clean-up, not several.
    m_LastOperationElapse = 0.0f;
  }
}

void LuaComponent::OnApplicationFocus(bool has_focus) {
  if (m_Lua) {
    m_Lua->Call("OnApplicationFocus", has_focus);
  }
}

void LuaComponent::OnApplicationPause(bool paused) {
  if (m_Lua) {
    m_Lua->Call("OnApplicationPause", paused);
  }
}

void LuaComponent::OnApplicationQuit() {
  if (m_Lua) {
    m_Lua->Call("OnApplicationQuit");
  }
}

void LuaComponent::OnDestroyed() {
  // Another component may have taken over the loader since; its registration must be left alone.
  if (LuaLoader::host_ == this) {
    LuaLoader::Serve(nullptr);
  }
  // The hook captures this, so it must be gone before the component is.
  GetWorld().RemoveHook(end_of_frame_hook_);
  eventPool.clear();
  if (m_Lua) {
    // The collection needs a live environment, so it comes before Dispose. The reset drops only
    // this component's share; other holders keep a disposed environment.
    m_Lua->FullCollect();
    m_Lua->Dispose();
    m_Lua.reset();
  }
}

}  // namespace Brem

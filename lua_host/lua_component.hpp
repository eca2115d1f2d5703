#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.hpp"
#include "lua_host/lua_loader.hpp"
#include "lua_host/script_bundle.hpp"
#include "lua_host/script_locations.hpp"
#include "lua_host/script_result.hpp"
#include "lua_host/script_sources.hpp"
#include "platform/engine/callback.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/framework_component.hpp"
#include "platform/scripting/environment.hpp"

namespace Brem {

// The Lua host: owns the one Lua environment for the life of the process,
// serves scripts to require, runs the game's start-up sequence, forwards the
// application's focus, pause and quit notifications to script globals and
// runs the binding's periodic clean-up.
class LuaComponent final : public framework::FrameworkComponent {
 public:
  using Handler = engine::Callback<void(const scripting::LuaValue&)>;

  // LOCATIONS: where the scripts are; the sources are built from them when
  // the component wakes. OPTIONS: what the environment allows scripts (its
  // log hook is the component's own).
  explicit LuaComponent(ScriptLocations locations, scripting::EnvironmentOptions options = {});

  std::string_view TypeName() const noexcept override { return "LuaComponent"; }

  // Unscaled seconds since the last periodic clean-up.
  float m_LastOperationElapse = 0.0f;
  // Seconds between the binding's periodic clean-ups (a step of Lua's
  // collector): 0 runs one every frame, a negative value none. The releases
  // finalizers and other threads queued are drained at every frame's end
  // whatever this says, so native memory never waits for the interval.
  float m_UnloadUnusedAssetsInterval = 60.0f;

  // The environment; null before creation and after disposal. Scripts may
  // hold it too; it stays usable only until the component is destroyed.
  const std::shared_ptr<scripting::LuaEnvironment>& Env() const noexcept { return m_Lua; }
  // The sources scripts are served from; valid from creation to destruction.
  const ScriptSources& Sources() const;
  // True until the start-up sequence has finished.
  bool IsInitialize() const noexcept { return is_initialize_; }

  // The start-up sequence, advanced once a frame: the main script, then
  // "ClientLoad"(this component) until it answers true, then "ClientInit"().
  engine::Routine Initialize();
  // Why the start-up sequence did not start the scripts properly (a missing
  // or failing main script, an error in "ClientLoad" or "ClientInit"), or none.
  const std::optional<std::string>& StartupError() const noexcept { return startup_error_; }
  // Logs WHY as an error and keeps the first one as the start-up error (the
  // boot procedure reports a bundle that cannot be read this way).
  void FailStartup(std::string why);

  // LoadScript, logging "not find <fn>" when it yields none.
  ScriptFile GetScripts(std::string_view fn);
  ScriptResult CallScript(std::string_view fileName);
  ScriptFile LoadScript(std::string_view fileName);
  // Calls the global "luahotload" with the path when it is a function.
  void HotReLoad(std::string_view releativePath);

  void Subscribe(int EventID, Handler handler);
  void UnSubscribe(int EventID, const Handler& handler);
  // Handlers stored by Subscribe are never called by the host; script events
  // travel on the framework's event pool instead.
  void Fire(int /*EventId*/, const scripting::LuaValue& /*UserData*/) {}

  // Runs source text as a chunk named FILE: none, its value, or the list of
  // its values; on a compile or run error, the error text (nothing logged).
  ScriptResult DoString(std::string_view stringCode, std::string_view file);

  // The bundle entry with that exact name (the stored array itself), or null.
  ScriptBytes LoadLuaByte(std::string_view name) const;
  // Replaces the bundle table with the records of BYTES. Raises for a missing
  // bundle (the table is then empty) and for a damaged one (the entries read
  // before stay).
  void DecodeLuaBytes(const std::optional<base::Bytes>& bytes);
  const ScriptBundle::Table& LuaBytesTable() const noexcept { return lua_bytes_table_; }
  std::size_t SubscriptionCount(int EventID) const;

 protected:
  void OnAwake() override;
  void Update() override;
  void OnApplicationFocus(bool has_focus) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroyed() override;

 private:
  ScriptLocations locations_;
  scripting::EnvironmentOptions options_;
  std::optional<ScriptSources> sources_;
  std::shared_ptr<scripting::LuaEnvironment> m_Lua;
  std::map<int, std::vector<Handler>> eventPool;
  bool is_initialize_ = true;
  ScriptBundle::Table lua_bytes_table_;
  std::optional<std::string> startup_error_;
  engine::HookId end_of_frame_hook_ = 0;
};

}  // namespace Brem

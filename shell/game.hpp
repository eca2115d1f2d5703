#pragma once

#include <filesystem>

#include "lua_host/script_paths.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/config_component.hpp"
#include "platform/framework/data_node_component.hpp"
#include "platform/framework/data_table_component.hpp"
#include "platform/framework/debugger_component.hpp"
#include "platform/framework/download_component.hpp"
#include "platform/framework/entity_component.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/file_system_component.hpp"
#include "platform/framework/fsm_component.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/network_component.hpp"
#include "platform/framework/object_pool_component.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/scene_component.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/sound_component.hpp"
#include "platform/framework/ui_component.hpp"
#include "platform/framework/web_request_component.hpp"

namespace Brem {

class LuaComponent;
class TimerComponent;

// The entry object of the client. Before its first frame update it looks
// every component up once in the framework's registry; from then on native
// code and scripts reach them as Game.<Name>. Everything it holds is static;
// the registry holds handles and owns nothing.
class Game final : public engine::Component {
 public:
  static constexpr const char* ProductPath = ScriptPaths::ProductPath;
  static constexpr const char* ABExt = ScriptPaths::ABExt;
  static constexpr const char* LuaPath = ScriptPaths::LuaPath;
  static constexpr const char* LuaUIPath = ScriptPaths::LuaUIPath;

  // ProductPath resolved against the current directory.
  static std::filesystem::path EditorProductPath() { return ScriptPaths::EditorProductPath(); }

  static inline engine::Handle<framework::BaseComponent> Base;
  static inline engine::Handle<framework::ConfigComponent> Config;
  static inline engine::Handle<framework::DataNodeComponent> DataNode;
  static inline engine::Handle<framework::DataTableComponent> DataTable;
  static inline engine::Handle<framework::DebuggerComponent> Debugger;
  static inline engine::Handle<framework::DownloadComponent> Download;
  static inline engine::Handle<framework::EntityComponent> Entity;
  static inline engine::Handle<framework::EventComponent> Event;
  static inline engine::Handle<framework::FileSystemComponent> FileSystem;
  static inline engine::Handle<framework::FsmComponent> Fsm;
  static inline engine::Handle<framework::LocalizationComponent> Localization;
  static inline engine::Handle<framework::NetworkComponent> Network;
  static inline engine::Handle<framework::ObjectPoolComponent> ObjectPool;
  static inline engine::Handle<framework::ProcedureComponent> Procedure;
  static inline engine::Handle<framework::ResourceComponent> Resource;
  static inline engine::Handle<framework::SceneComponent> Scene;
  static inline engine::Handle<framework::SettingComponent> Setting;
  static inline engine::Handle<framework::SoundComponent> Sound;
  static inline engine::Handle<framework::UIComponent> UI;
  static inline engine::Handle<framework::WebRequestComponent> WebRequest;
  static inline engine::Handle<LuaComponent> Lua;
  static inline engine::Handle<TimerComponent> Timer;

  // Asks the framework to shut down with its "quit" type; carried out at the
  // end of the frame.
  static void Quit();

  // The two steps of start-up: the framework's components and the program's
  // own, each found by its exact type (none when absent).
  static void InitGameComponents();
  static void InitCustomComponents();
  // Empties the registry (a new boot root, tests).
  static void ClearComponents();

  std::string_view TypeName() const noexcept override { return "Game"; }

 protected:
  void Start() override;
};

}  // namespace Brem

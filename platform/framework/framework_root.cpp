/*
 * Assembles the framework on one scene object. BuildFramework first points the engine's reporter
 * at the log, with LevelOf translating each severity, and then adds the components one by one. The
 * sequence of AddComponent calls is what fixes the component order, so moving a line changes who
 * is ready before whom and who is shut down first.
 */
#include "platform/framework/framework_root.hpp"

#include "platform/engine/report.hpp"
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
#include "platform/framework/log.hpp"
#include "platform/framework/network_component.hpp"
#include "platform/framework/object_pool_component.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/scene_component.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/sound_component.hpp"
#include "platform/framework/ui_component.hpp"
#include "platform/framework/web_request_component.hpp"

namespace framework {

namespace {

LogLevel LevelOf(engine::Severity severity) {
  switch (severity) {
    case engine::Severity::Info:
      return LogLevel::Info;
    case engine::Severity::Warning:
      return LogLevel::Warning;
    case engine::Severity::Error:
      return LogLevel::Error;
  }
  // Reached only by a value that matches none of the cases; it is logged at the most severe level
  // used here.
  return LogLevel::Error;
}

}  // namespace

void BuildFramework(engine::GameObject& root) {
  // Installed before the first component, so that reports made while components are being created
  // already reach the log. The lambda captures nothing and holds no reference to root.
  engine::SetReporter(
      [](engine::Severity severity, std::string_view message) { Log::Write(LevelOf(severity), message); });
  root.AddComponent<BaseComponent>();
  root.AddComponent<SettingComponent>();
  root.AddComponent<LocalizationComponent>();
  root.AddComponent<ConfigComponent>();
  root.AddComponent<DataNodeComponent>();
  root.AddComponent<DataTableComponent>();
  root.AddComponent<FileSystemComponent>();
  root.AddComponent<ObjectPoolComponent>();
  root.AddComponent<FsmComponent>();
  root.AddComponent<ResourceComponent>();
  root.AddComponent<NetworkComponent>();
  root.AddComponent<WebRequestComponent>();
  root.AddComponent<DownloadComponent>();
  root.AddComponent<EventComponent>();
  root.AddComponent<SceneComponent>();
  root.AddComponent<SoundComponent>();
  root.AddComponent<EntityComponent>();
  root.AddComponent<UIComponent>();
  root.AddComponent<DebuggerComponent>();
  // Last added means first shut down: GameEntry::ShutdownFramework walks the registrations
  // backwards, so procedures leave while the components added above have not been shut down yet.
  root.AddComponent<ProcedureComponent>();
}

}  // namespace framework

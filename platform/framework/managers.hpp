#pragma once

// The framework's managers in one table: the order BuildFramework adds them
// (also their order of creation, registration and per-frame update, and,
// reversed, of shutdown), each with the name scripts and the program's
// registry know it by. Expand it with a macro X(Type, Name):
//
//   #define ADD(type, name) root.AddComponent<framework::type>();
//   BREM_FRAMEWORK_MANAGERS(ADD)
//
// The main-thread queue is drained first (Base's frame-start hook), outside
// work (network, web requests, downloads) runs before the event pool
// delivers, and the procedure machine, which drives the scripts, updates
// last; at shutdown the procedure machine goes first and the event pool soon
// after.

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

#define BREM_FRAMEWORK_MANAGERS(X)      \
  X(BaseComponent, Base)                \
  X(SettingComponent, Setting)          \
  X(LocalizationComponent, Localization) \
  X(ConfigComponent, Config)            \
  X(DataNodeComponent, DataNode)        \
  X(DataTableComponent, DataTable)      \
  X(FileSystemComponent, FileSystem)    \
  X(ObjectPoolComponent, ObjectPool)    \
  X(FsmComponent, Fsm)                  \
  X(ResourceComponent, Resource)        \
  X(NetworkComponent, Network)          \
  X(WebRequestComponent, WebRequest)    \
  X(DownloadComponent, Download)        \
  X(EventComponent, Event)              \
  X(SceneComponent, Scene)              \
  X(SoundComponent, Sound)              \
  X(EntityComponent, Entity)            \
  X(UIComponent, UI)                    \
  X(DebuggerComponent, Debugger)        \
  X(ProcedureComponent, Procedure)

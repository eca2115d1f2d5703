/*
 * Builds what scripts see of the program by binding C++ types to names under "Brem." and listing
 * the members that scripts may read, write or call. RegisterLuaExports is the way in: on its first
 * call it registers the engine and the framework, then the program's folders in turn, with
 * RegisterShellExports covering the types of this one. A property given just a getter is read-only
 * for scripts. Getters for the registry and the fleet fetch their value when a script asks, so
 * registration can run before the registry is filled. Last, two camera lookups are installed that
 * read Game::GameData in the same late way.
 */
#include "shell/lua_exports.hpp"

#include "lua_host/effect_component.hpp"
#include "lua_host/lua_component.hpp"
#include "lua_host/lua_exports.hpp"
#include "lua_host/ui_item.hpp"
#include "net/lua_exports.hpp"
#include "platform/engine/component_types.hpp"
#include "platform/exports/engine_and_framework.hpp"
#include "platform/scripting/class_builder.hpp"
#include "sdk/lua_exports.hpp"
#include "shell/boot_form_exports.hpp"
#include "shell/build_info.hpp"
#include "shell/change_language_debugger_window.hpp"
#include "shell/fleet_place.hpp"
#include "shell/game.hpp"
#include "shell/game_data_component.hpp"
#include "shell/procedure_base.hpp"
#include "shell/procedure_check_resources.hpp"
#include "shell/procedure_check_version.hpp"
#include "shell/procedure_init_resources.hpp"
#include "shell/procedure_launch.hpp"
#include "shell/procedure_lua.hpp"
#include "shell/procedure_preload.hpp"
#include "shell/procedure_splash.hpp"
#include "shell/procedure_update_resource.hpp"
#include "shell/procedure_update_resources.hpp"
#include "shell/procedure_update_version.hpp"
#include "shell/version_data.hpp"
#include "timer/lua_exports.hpp"
#include "timer/timer_component.hpp"
#include "tools/lua_exports.hpp"
#include "tools/tools.hpp"
#include "widgets/lua_exports.hpp"

namespace Brem {

namespace {

// Captures the registry entry by reference and returns a copy of its handle at each read. A handle
// set after registration is therefore seen by scripts, where a capture by value would freeze the
// entry as it was. The entry must live as long as the script classes, which holds for the static
// members of Game passed here.
template <class T>
auto Entry(engine::Handle<T>& entry) {
  return [&entry] { return entry; };
}

// Tests whether a value is present, not whether it is zero: an instance number of 0 reaches the
// script as 0, and an empty optional as nil.
template <class T>
scripting::LuaValue FleetValue(const std::optional<T>& value) {
  return value ? scripting::LuaValue(*value) : scripting::LuaValue();
}

// The boot chain's procedures: their fields read-only, as the chain owns them.
void RegisterBootChainExports() {
  // GetVariantByLanguage is static, so a script calls it on the class without holding the running
  // procedure.
  scripting::Class<ProcedureLaunch>("Brem.ProcedureLaunch")
      .Base<ProcedureBase>()
      .Static("GetVariantByLanguage", &ProcedureLaunch::GetVariantByLanguage);
  // Nothing but the base is named here, so scripts get from a splash procedure what ProcedureBase
  // offers.
  scripting::Class<ProcedureSplash>("Brem.ProcedureSplash").Base<ProcedureBase>();
  scripting::Class<ProcedureInitResources>("Brem.ProcedureInitResources")
      .Base<ProcedureBase>()
      .Property("mInitResourcesComplete", [](const ProcedureInitResources& self) { return self.mInitResourcesComplete; });
  // The getters take a const self and have no setter beside them. A script can follow the version
  // check but cannot force its outcome by writing a flag.
  scripting::Class<ProcedureCheckVersion>("Brem.ProcedureCheckVersion")
      .Base<ProcedureBase>()
      .Static("GetPlatformPath", &ProcedureCheckVersion::GetPlatformPath)
      .Property("mCheckVersionComplete", [](const ProcedureCheckVersion& self) { return self.mCheckVersionComplete; })
      .Property("mNeedUpdateVersion", [](const ProcedureCheckVersion& self) { return self.mNeedUpdateVersion; })
      .Property("mRetry", [](const ProcedureCheckVersion& self) { return self.mRetry; })
      .Property("mRemoteVersionData", [](const ProcedureCheckVersion& self) { return self.mRemoteVersionData; })
      .Property("mResourceVersion", [](const ProcedureCheckVersion& self) { return self.mResourceVersion; });
  scripting::Class<ProcedureUpdateVersion>("Brem.ProcedureUpdateVersion")
      .Base<ProcedureBase>()
      .Property("mUpdateVersionComplete", [](const ProcedureUpdateVersion& self) { return self.mUpdateVersionComplete; })
      .Property("mReCheckVersion", [](const ProcedureUpdateVersion& self) { return self.mReCheckVersion; });
  // The procedure sets these to false and zero when it is entered and fills them when the check
  // reports back. A script that reads mUpdateResourceCount while mCheckResourcesComplete is still
  // false gets 0, which does not yet mean that there is nothing to update.
  scripting::Class<ProcedureCheckResources>("Brem.ProcedureCheckResources")
      .Base<ProcedureBase>()
      .Property("mCheckResourcesComplete",
                [](const ProcedureCheckResources& self) { return self.mCheckResourcesComplete; })
      .Property("mNeedUpdateResources", [](const ProcedureCheckResources& self) { return self.mNeedUpdateResources; })
      .Property("mUpdateResourceCount", [](const ProcedureCheckResources& self) { return self.mUpdateResourceCount; })
      .Property("mUpdateResourceTotalZipLength",
                [](const ProcedureCheckResources& self) { return self.mUpdateResourceTotalZipLength; });
  using UpdateLengthData = ProcedureUpdateResources::UpdateLengthData;
  // The type is nested in ProcedureUpdateResources in C++, but scripts know it directly under
  // "Brem.", without the outer class in its name.
  scripting::Class<UpdateLengthData>("Brem.UpdateLengthData")
      .Property("Name", [](const UpdateLengthData& self) { return self.Name; })
      .Property("Length", [](const UpdateLengthData& self) { return self.Length; });
  // This class and ProcedureUpdateResource are the two in the chain that export an instance
  // method, so a script can start the update as well as watch it.
  scripting::Class<ProcedureUpdateResources>("Brem.ProcedureUpdateResources")
      .Base<ProcedureBase>()
      .Static("GetByteLengthString", &ProcedureUpdateResources::GetByteLengthString)
      .Property("mNeedRetry", [](const ProcedureUpdateResources& self) { return self.mNeedRetry; })
      .Property("mUpdateResourcesComplete",
                [](const ProcedureUpdateResources& self) { return self.mUpdateResourcesComplete; })
      .Property("mUpdateCount", [](const ProcedureUpdateResources& self) { return self.mUpdateCount; })
      .Property("mUpdateTotalZipLength", [](const ProcedureUpdateResources& self) { return self.mUpdateTotalZipLength; })
      .Property("mUpdateSuccessCount", [](const ProcedureUpdateResources& self) { return self.mUpdateSuccessCount; })
      .Property("mUpdateLengthData", [](const ProcedureUpdateResources& self) { return self.mUpdateLengthData; })
      .Property("mLoadingUI", [](const ProcedureUpdateResources& self) { return self.mLoadingUI; })
      .Method("StartUpdateResources", &ProcedureUpdateResources::StartUpdateResources);
  scripting::Class<ProcedurePreload>("Brem.ProcedurePreload").Base<ProcedureBase>();
  // Exports the same member names as ProcedureUpdateResources, from which its own name differs by
  // one letter. They are separate C++ types with separate registrations, so a member added to one
  // does not appear on the other.
  scripting::Class<ProcedureUpdateResource>("Brem.ProcedureUpdateResource")
      .Base<ProcedureBase>()
      .Static("GetByteLengthString", &ProcedureUpdateResource::GetByteLengthString)
      .Property("mNeedRetry", [](const ProcedureUpdateResource& self) { return self.mNeedRetry; })
      .Property("mUpdateResourcesComplete",
                [](const ProcedureUpdateResource& self) { return self.mUpdateResourcesComplete; })
      .Property("mUpdateCount", [](const ProcedureUpdateResource& self) { return self.mUpdateCount; })
      .Property("mUpdateTotalZipLength", [](const ProcedureUpdateResource& self) { return self.mUpdateTotalZipLength; })
      .Property("mUpdateSuccessCount", [](const ProcedureUpdateResource& self) { return self.mUpdateSuccessCount; })
      .Property("mUpdateLengthData", [](const ProcedureUpdateResource& self) { return self.mUpdateLengthData; })
      .Property("mLoadingUI", [](const ProcedureUpdateResource& self) { return self.mLoadingUI; })
      .Method("StartUpdateResources", &ProcedureUpdateResource::StartUpdateResources);
}

// The order matters in places: the boot forms come before the game data whose methods return them,
// and ProcedureBase comes before the procedures that name it as their base.
void RegisterShellExports() {
  // Scripts read the registry; only start-up fills it.
  auto game = scripting::StaticClass("Brem.Game");
  // The constants are handed over once, here. The editor path is worked out at each read and
  // turned from a path into a string for Lua.
  game.Constant("ProductPath", Game::ProductPath)
      .Constant("ABExt", Game::ABExt)
      .Constant("LuaPath", Game::LuaPath)
      .Constant("LuaUIPath", Game::LuaUIPath)
      .StaticProperty("EditorProductPath", [] { return Game::EditorProductPath().string(); })
      .Static("Quit", &Game::Quit);
// The list macro applies this to each manager. The name serves twice: as text it is the script's
// property, and as a member of Game it is the handle to read. The type is not needed. A manager
// added to the list thus reaches scripts with no further edit here.
#define BREM_EXPORT_ENTRY(type, name) game.StaticProperty(#name, Entry(Game::name));
  BREM_FRAMEWORK_MANAGERS(BREM_EXPORT_ENTRY)
#undef BREM_EXPORT_ENTRY
  game.StaticProperty("Lua", Entry(Game::Lua)).StaticProperty("Timer", Entry(Game::Timer));
  // Registered by hand, like Lua, Timer and GameData, but read through Entry in the same late way
  // as the managers.
  game.StaticProperty("Effect", Entry(Game::Effect));

  // Boot records: LitJsonHelper reads and writes their members by these
  // names, in this order.
  game.StaticProperty("GameData", Entry(Game::GameData));
  // The fields make up the JSON record, while the key constant and the two methods serve scripts.
  // The names are plain strings, so renaming a C++ member does not rename it for scripts or in the
  // JSON; changing a string here does both.
  scripting::Class<BuildInfo>("Brem.BuildInfo")
      .Constructor<>()
      .Field("GameVersion", &BuildInfo::GameVersion)
      .Field("InternalGameVersion", &BuildInfo::InternalGameVersion)
      .Field("CheckVersionUrl", &BuildInfo::CheckVersionUrl)
      .Field("GameResourceName", &BuildInfo::GameResourceName)
      .Constant("TestResourceNameKey", BuildInfo::TestResourceNameKey)
      .Method("GetTestReourceName", &BuildInfo::GetTestReourceName)
      .Method("SetTestResourceName", &BuildInfo::SetTestResourceName);
  // The default constructor allows an empty record to be made first and its members set
  // afterwards. A new member needs a Field line here too, at its place in the order, before it can
  // be read or written by name.
  scripting::Class<VersionData>("Brem.VersionData")
      .Constructor<>()
      .Field("ForceGameUpdate", &VersionData::ForceGameUpdate)
      .Field("GameUpdateUrl", &VersionData::GameUpdateUrl)
      .Field("StandaloneAppUrl", &VersionData::StandaloneAppUrl)
      .Field("IosAppUrl", &VersionData::IosAppUrl)
      .Field("AndroidAppUrl", &VersionData::AndroidAppUrl)
      .Field("LatestGameVersion", &VersionData::LatestGameVersion)
      .Field("InternalGameVersion", &VersionData::InternalGameVersion)
      .Field("InternalResourceVersion", &VersionData::InternalResourceVersion)
      .Field("VersionListLength", &VersionData::VersionListLength)
      .Field("VersionListHashCode", &VersionData::VersionListHashCode)
      .Field("VersionListZipLength", &VersionData::VersionListZipLength)
      .Field("VersionListZipHashCode", &VersionData::VersionListZipHashCode);
  using CameraHandle = engine::Handle<engine::Camera>;
  // The boot forms, before the operations of the game data that return them.
  RegisterBootFormExports();
  // UICamera is a plain member and is assigned directly, while MainCamera and mLoadingFormUI go
  // through the component's own functions in both directions. Scripts see all three as ordinary
  // properties. BuildInfo has a getter alone, so a script cannot put another record in its place.
  scripting::Class<GameDataComponent>("Brem.GameDataComponent")
      .Base<framework::FrameworkComponent>()
      .Property(
          "UICamera", [](const GameDataComponent& self) { return self.UICamera; },
          [](GameDataComponent& self, CameraHandle camera) { self.UICamera = std::move(camera); })
      .Property(
          "MainCamera", [](const GameDataComponent& self) { return self.MainCamera(); },
          &GameDataComponent::SetMainCamera)
      .Field("IsClientMode", &GameDataComponent::IsClientMode)
      .Property("BuildInfo", [](const GameDataComponent& self) { return self.GetBuildInfo(); })
      .Method("InitGameData", &GameDataComponent::InitGameData)
      .Method("InitDefaultDictionary", &GameDataComponent::InitDefaultDictionary)
      .Property(
          "mLoadingFormUI", [](const GameDataComponent& self) { return self.mLoadingFormUI(); },
          &GameDataComponent::SetLoadingFormUI)
      .Method("OpenLoadingUI", &GameDataComponent::OpenLoadingUI)
      .Method("CloseLoadingUI", &GameDataComponent::CloseLoadingUI)
      .Method("OpenDialog", &GameDataComponent::OpenDialog)
      .Method("CloseDialog", &GameDataComponent::CloseDialog)
      .Method("GetUIFadeForm", &GameDataComponent::GetUIFadeForm)
      .Method("GetFadeStatus", &GameDataComponent::GetFadeStatus)
      .Method("FadeIn", &GameDataComponent::FadeIn)
      .Method("FadeOut", &GameDataComponent::FadeOut)
      .Method("FadeInOut", &GameDataComponent::FadeInOut)
      .Method("SetFadeText", &GameDataComponent::SetFadeText)
      .Method("GetTipText", &GameDataComponent::GetTipText);
  // A second registration, in the engine's table of component types instead of the script classes.
  // Name and base are repeated, so a change to either has to be made in both.
  engine::ComponentTypes::Describe<GameDataComponent>("Brem.GameDataComponent")
      .Base<framework::FrameworkComponent>();
  // The constructor lets scripts create the window themselves, and the scroll position is open to
  // reading and writing.
  scripting::Class<ChangeLanguageDebuggerWindow>("Brem.ChangeLanguageDebuggerWindow")
      .Base<framework::DebuggerWindow>()
      .Constructor<>()
      .Field("m_ScrollPosition", &ChangeLanguageDebuggerWindow::m_ScrollPosition);
  // A client's place in its fleet; nil outside one.
  scripting::StaticClass("Brem.Fleet")
      .StaticProperty("Instance", [] { return FleetValue(CurrentFleetPlace().instance); })
      .StaticProperty("Count", [] { return FleetValue(CurrentFleetPlace().count); })
      .StaticProperty("Id", [] { return FleetValue(CurrentFleetPlace().id); });

  // Has the same short name as its base in the framework; the C++ namespace tells them apart here.
  scripting::Class<ProcedureBase>("Brem.ProcedureBase").Base<framework::ProcedureBase>();
  scripting::Class<ProcedureLua>("Brem.ProcedureLua")
      .Base<ProcedureBase>()
      .Method("ChangeLuaState", &ProcedureLua::ChangeLuaState)
      .Property("isEntered", [](ProcedureLua& self) { return self.isEntered; });
  // Comes after ProcedureBase, which each boot procedure names as its base.
  RegisterBootChainExports();
}

}  // namespace

void RegisterLuaExports() {
  scripting::RegisterOnce([] {
    // Has to come first: the program's classes name framework types such as FrameworkComponent and
    // DebuggerWindow as their bases.
    exports::RegisterEngineAndFramework();
    RegisterNetExports();
    RegisterToolsExports();
    RegisterTimerExports();
    RegisterLuaHostExports();
    RegisterShellExports();
    RegisterSdkExports();
    RegisterWidgetsExports();
    // The tools measure UI rectangles through the game data's UI camera.
    Tools::SetUICameraLookup([]() -> engine::Camera* {
      // Looked up on every call instead of once, since the game data may not exist yet when this
      // is installed. The result is null without game data or without a UI camera.
      const GameDataComponent* data = Game::GameData.Get();
      return data != nullptr ? data->UICamera.Get() : nullptr;
    });
    // Pooled items place themselves through the game data's cameras.
    UIItem::SetCameraLookup([] {
      const GameDataComponent* data = Game::GameData.Get();
      // The order is positional, main camera first and UI camera second. Either can be null on its
      // own, and without game data the pair is empty.
      return data != nullptr ? UIItem::Cameras{data->MainCamera().Get(), data->UICamera.Get()} : UIItem::Cameras{};
    });
  });
}

}  // namespace Brem

/*
 * Publishes the C++ host to Lua: each Register function describes a group of classes to the
 * scripting builders under the names scripts use, and RegisterLuaHostExports runs the groups as
 * one block. Lambdas stand where a member can't be bound as it is, for example to turn a handle
 * into a pointer, to fold several result shapes into one std::any, or to reject a null argument
 * before it becomes a reference. Some component types are described a second time to
 * engine::ComponentTypes, which looks them up by name; the script name and that name have to agree
 * for the entity logics.
 */
#include "lua_host/lua_exports.hpp"

#include <any>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lua_host/android_utility.hpp"
#include "lua_host/asset_utility.hpp"
#include "lua_host/c_entity.hpp"
#include "lua_host/effect_component.hpp"
#include "lua_host/entity_extension.hpp"
#include "lua_host/load_event_args.hpp"
#include "lua_host/lua_component.hpp"
#include "lua_host/lua_entity_logic.hpp"
#include "lua_host/lua_event_bridge.hpp"
#include "lua_host/lua_loader.hpp"
#include "lua_host/lua_memory_leak_checker_helper.hpp"
#include "lua_host/sound_extension.hpp"
#include "lua_host/ui_binder.hpp"
#include "lua_host/ui_extension.hpp"
#include "lua_host/ui_extension_loading.hpp"
#include "lua_host/ui_form_exports.hpp"
#include "lua_host/ui_item_pool.hpp"
#include "platform/base/bytes.hpp"
#include "platform/engine/component_types.hpp"
#include "platform/framework/reference_pool.hpp"
#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/lua_error.hpp"

namespace Brem {

namespace {

// None, the value, or a list handle of the values.
std::any ToAny(ScriptResult result) {
  // get_if gives null when the variant holds another alternative, so the two tests pick the shape
  // without throwing. A single value travels as itself, not as a list of one.
  if (auto* value = std::get_if<scripting::LuaValue>(&result)) {
    return *value;
  }
  // The list is copied whole into the any. Its element type is the one RegisterLuaComponent
  // exports with ExportList, which is what lets a script receive it.
  if (auto* list = std::get_if<std::vector<scripting::LuaValue>>(&result)) {
    return *list;
  }
  // Reached when the result is neither one value nor a list; the empty any stands for no result.
  return {};
}

using OptionalBytes = std::optional<base::Bytes>;

// Gives the script bytes of its own, apart from the buffer the loader returned. A missing buffer
// becomes nullopt, while a present buffer of length zero becomes an engaged optional with no
// bytes, so a script can tell "not found" from "empty".
OptionalBytes Copy(const ScriptBytes& bytes) {
  return bytes ? OptionalBytes(*bytes) : std::nullopt;
}

// Describes the environment type. The lambdas fix the parameters to std::string, and GetGlobal and
// GetPath return by value, so the script holds its own LuaValue and not a reference into a
// temporary.
void RegisterEnvironment() {
  scripting::Class<scripting::LuaEnvironment>("Scripting.LuaEnvironment")
      .Property("IsDisposed", &scripting::LuaEnvironment::IsDisposed)
      .Property("MemoryInUse", &scripting::LuaEnvironment::MemoryInUse)
      .Method("GetGlobal", [](const scripting::LuaEnvironment& env,
                              const std::string& name) { return env.GetGlobal(name); })
      .Method("GetPath", [](const scripting::LuaEnvironment& env,
                            const std::string& path) { return env.GetPath(path); })
      .Method("DoString",
              [](scripting::LuaEnvironment& env, const std::string& code, const std::string& chunk_name) {
                // Converts twice: ToScriptResult sorts the returned values into none, one or many,
                // and ToAny wraps that. A chunk returning 1 and 2 therefore gives a list of two, a
                // chunk returning 1 gives just that value, the same shapes as LuaComponent's
                // DoString.
                return ToAny(ToScriptResult(env.DoString(code, chunk_name)));
              })
      .Method("Cleanup", &scripting::LuaEnvironment::Cleanup)
      .Method("FullCollect", &scripting::LuaEnvironment::FullCollect);
}

// Registers the component through which scripts load and run other scripts. Methods that run a
// chunk pass through ToAny, and LoadLuaByte passes through Copy; the rest hand over their results
// as they are.
void RegisterLuaComponent() {
  // Chunks that give several values give the list of them.
  scripting::ExportList<scripting::LuaValue>();
  // Grouped here because the component's Env property leads scripts to the environment, whose
  // members would otherwise have no description.
  RegisterEnvironment();
  scripting::Class<LuaComponent>("Brem.LuaComponent")
      .Base<framework::FrameworkComponent>()
      .Field("m_LastOperationElapse", &LuaComponent::m_LastOperationElapse)
      .Field("m_UnloadUnusedAssetsInterval", &LuaComponent::m_UnloadUnusedAssetsInterval)
      .Property("IsInitialize", &LuaComponent::IsInitialize)
      .Property("Env", [](const LuaComponent& self) { return self.Env(); })
      .Method("Initialize", &LuaComponent::Initialize)
      .Method("GetScripts", [](LuaComponent& self, const std::string& fn) { return self.GetScripts(fn); })
      .Method("CallScript", [](LuaComponent& self,
                               const std::string& fileName) { return ToAny(self.CallScript(fileName)); })
      .Method("LoadScript",
              [](LuaComponent& self, const std::string& fileName) { return self.LoadScript(fileName); })
      .Method("HotReLoad", [](LuaComponent& self, const std::string& path) { self.HotReLoad(path); })
      .Method("Subscribe", &LuaComponent::Subscribe)
      .Method("UnSubscribe", &LuaComponent::UnSubscribe)
      .Method("Fire", &LuaComponent::Fire)
      .Method("DoString", [](LuaComponent& self, const std::string& code,
                             const std::string& file) { return ToAny(self.DoString(code, file)); })
      .Method("LoadLuaByte",
              [](LuaComponent& self, const std::string& name) { return Copy(self.LoadLuaByte(name)); })
      .Method("DecodeLuaBytes", &LuaComponent::DecodeLuaBytes);
  // It owns the one Lua environment: templates and scripts only name it.
  engine::ComponentTypes::Describe<LuaComponent>("Brem.LuaComponent").Base<framework::FrameworkComponent>();
}

// Exposes the loader as static functions. CallScript and DoString run code, so their results go
// through ToAny; the others return the loader's answer directly. DoString takes the script as
// bytes here, unlike the DoString of LuaComponent and LuaEnvironment, which take text.
void RegisterLoader() {
  scripting::StaticClass("Brem.LuaLoader")
      .Static("LoadScript", [](const std::string& path) { return LuaLoader::LoadScript(path); })
      .Static("CallScript", [](const std::string& path) { return ToAny(LuaLoader::CallScript(path)); })
      .Static("DoString", [](const base::Bytes& script, const std::string& file,
                             bool bAdd) { return ToAny(LuaLoader::DoString(script, file, bAdd)); })
      .Static("IsPersistentExist", [](const std::string& path) { return LuaLoader::IsPersistentExist(path); })
      .Static("LoadPersistent", [](const std::string& path) { return LuaLoader::LoadPersistent(path); })
      .Static("IsStreamingExists", [](const std::string& path) { return LuaLoader::IsStreamingExists(path); })
      .Static("LoadStreamAsset", [](const std::string& path) { return LuaLoader::LoadStreamAsset(path); })
      .Static("ReadAllBytes", [](const std::string& path) { return LuaLoader::ReadAllBytes(path); })
      .Static("IsDebugExist", [](const std::string& path) { return LuaLoader::IsDebugExist(path); })
      .Static("LoadDebug", [](const std::string& path) { return LuaLoader::LoadDebug(path); });
  // Three queries on one path each, returning the host's answers unchanged. They are plain
  // statics, so a script needs no instance.
  scripting::StaticClass("Brem.AndroidUtility")
      .Static("IsAssetExists", [](const std::string& path) { return AndroidUtility::IsAssetExists(path); })
      .Static("GetAssetString", [](const std::string& path) { return AndroidUtility::GetAssetString(path); })
      .Static("GetAssetBytes", [](const std::string& path) { return AndroidUtility::GetAssetBytes(path); });
}

// Registers the record scripts post and the calls that subscribe and post. The two belong
// together: a handler is added under the record's EventId and reads the record's properties when
// it is called.
void RegisterEventBridge() {
  // EventId is evaluated once, at registration, and stored as a constant. No constructor is given,
  // so a script gets a record from Create, which draws on the reference pool. The payload is
  // exposed through getters alone, so a handler can't change what the next handler reads.
  scripting::Class<LuaSendEventArgs>("Brem.LuaSendEventArgs")
      .Base<framework::GameEventArgs>()
      .Constant("EventId", LuaSendEventArgs::EventId())
      .Static("Create", &LuaSendEventArgs::Create)
      .Property("Id", &LuaSendEventArgs::Id)
      .Property("EventType", &LuaSendEventArgs::EventType)
      .Property("UserData", &LuaSendEventArgs::UserData)
      .Method("Clear", &LuaSendEventArgs::Clear);
  // For example, FireEvent with eventType 7 reaches the handlers added under
  // LuaSendEventArgs.EventId, and each of them has to compare EventType with 7 itself. The 7 is
  // not an id to give to AddEvent: that argument selects the pool's event id, not the script's own
  // event type.
  scripting::StaticClass("Brem.LuaCallStatic")
      .Static("AddEvent", &LuaCallStatic::AddEvent)
      .Static("RemoveEvent", &LuaCallStatic::RemoveEvent)
      .Static("FireEvent", &LuaCallStatic::FireEvent);
}

// Registers the leak checker and its snapshot. Both names have no "Brem." prefix, unlike the other
// types registered here, so scripts must use them bare.
void RegisterDiagnostics() {
  // The data property goes through a lambda that reads the static at each access and returns a
  // copy. It has no setter, so a script changes the checker's state through the Start, Check and
  // Stop calls.
  scripting::StaticClass("LuaMemoryLeakCheckerHelper")
      .StaticProperty("data", [] { return LuaMemoryLeakCheckerHelper::data; })
      .Static("StartMemoryLeakCheck", &LuaMemoryLeakCheckerHelper::StartMemoryLeakCheck)
      .Static("MemoryLeakCheck", &LuaMemoryLeakCheckerHelper::MemoryLeakCheck)
      .Static("MemoryLeakReport", &LuaMemoryLeakCheckerHelper::MemoryLeakReport)
      .Static("StopMemoryLeakCheck", &LuaMemoryLeakCheckerHelper::StopMemoryLeakCheck)
      .StaticProperty("PotentialLeakCount", &LuaMemoryLeakCheckerHelper::PotentialLeakCount)
      .StaticProperty("MemoryTableString", &LuaMemoryLeakCheckerHelper::MemoryTableString);
  // The two fields are bound to the members themselves, so they are read straight from the
  // snapshot object the script holds.
  scripting::Class<LuaMemorySnapshot>("LuaMemorySnapshot")
      .Field("memoryKb", &LuaMemorySnapshot::memoryKb)
      .Field("potentialLeakCount", &LuaMemorySnapshot::potentialLeakCount)
      .Method("ToString", &LuaMemorySnapshot::ToString);
}


// Registers the sound calls, the setting names, the asset paths and the four load events. The load
// events share one pattern: a constant EventId, a static Create, getters for the payload and
// Clear.
void RegisterSoundAndAssets() {
  // FadeVolumeDuration is stored as a constant at registration, but s_MusicSerialId is read
  // through a getter each time. If the id were 0 at registration and 5 later, a constant would
  // keep showing 0 while the getter shows 5.
  scripting::StaticClass("Brem.SoundExtension")
      .Constant("FadeVolumeDuration", SoundExtension::FadeVolumeDuration)
      .StaticProperty("s_MusicSerialId", [] { return SoundExtension::s_MusicSerialId; })
      .Static("PlayMusic", &SoundExtension::PlayMusic)
      .Static("StopMusic", &SoundExtension::StopMusic)
      .Static("PlaySfx", &SoundExtension::PlaySfx)
      .Static("PlayUISfx", &SoundExtension::PlayUISfx)
      .Static("StopSfx", &SoundExtension::StopSfx)
      // A missing group name gets the warning of an empty one.
      .Static("Mute", [](const std::optional<std::string>& soundGroupName,
                         bool mute) { SoundExtension::Mute(soundGroupName.value_or(""), mute); })
      .Static("SetVolume", [](const std::optional<std::string>& soundGroupName,
                              float volume) { SoundExtension::SetVolume(soundGroupName.value_or(""), volume); })
      .Static("IsMuted", [](const std::optional<std::string>& soundGroupName) {
        // An absent name is folded into the empty one here as well, so the C++ side receives a
        // string in both cases and needs no overload for a missing group.
        return SoundExtension::IsMuted(soundGroupName.value_or(""));
      })
      .Static("GetVolume", [](const std::optional<std::string>& soundGroupName) {
        return SoundExtension::GetVolume(soundGroupName.value_or(""));
      });
  // Has no members of its own; it is the enclosing name for the nested Setting class registered
  // next.
  scripting::StaticClass("Brem.Constant");
  // Each text is copied into a std::string, so the registered constant owns its characters.
  // Scripts that take the names from here can't drift from those used in C++.
  scripting::StaticClass("Brem.Constant.Setting")
      .Constant("SoundGroupMuted", std::string(Constant::Setting::SoundGroupMuted))
      .Constant("MusicMuted", std::string(Constant::Setting::MusicMuted))
      .Constant("SoundMuted", std::string(Constant::Setting::SoundMuted))
      .Constant("UISoundMuted", std::string(Constant::Setting::UISoundMuted))
      .Constant("SoundGroupVolume", std::string(Constant::Setting::SoundGroupVolume))
      .Constant("MusicVolume", std::string(Constant::Setting::MusicVolume))
      .Constant("SoundVolume", std::string(Constant::Setting::SoundVolume))
      .Constant("UISoundVolume", std::string(Constant::Setting::UISoundVolume));
  scripting::StaticClass("Brem.AssetUtility")
      .Static("GetAssetPath", &AssetUtility::GetAssetPath)
      .Static("GetPrefabPath", &AssetUtility::GetPrefabPath)
      .Static("GetUIImagePath", &AssetUtility::GetUIImagePath)
      .Static("GetMusicAsset", &AssetUtility::GetMusicAsset)
      .Static("CleanUTF8Bom", &AssetUtility::CleanUTF8Bom)
      .Static("SaveFile", &AssetUtility::SaveFile);
  // The getter lambdas return by value, so what a script reads is a copy of the member. A name
  // kept in a script variable outlives a later Clear of the record, but the record itself should
  // not be kept for later reading, since Clear is there to reset it for reuse.
  scripting::Class<LoadAssetSuccessEventArgs>("Brem.LoadAssetSuccessEventArgs")
      .Base<framework::GameEventArgs>()
      .Constant("EventId", LoadAssetSuccessEventArgs::EventId())
      .Static("Create", &LoadAssetSuccessEventArgs::Create)
      .Property("Id", &LoadAssetSuccessEventArgs::Id)
      .Property("AssetName", [](const LoadAssetSuccessEventArgs& e) { return e.AssetName; })
      .Property("Asset", [](const LoadAssetSuccessEventArgs& e) { return e.Asset; })
      .Property("Duration", [](const LoadAssetSuccessEventArgs& e) { return e.Duration; })
      .Property("UserData", [](const LoadAssetSuccessEventArgs& e) { return e.UserData; })
      .Method("Clear", &LoadAssetSuccessEventArgs::Clear);
  // Mirrors the success record, with Status and Message in place of Asset and Duration. It is a
  // class with an EventId of its own, so a script that wants both outcomes adds two handlers.
  scripting::Class<LoadAssetFailureEventArgs>("Brem.LoadAssetFailureEventArgs")
      .Base<framework::GameEventArgs>()
      .Constant("EventId", LoadAssetFailureEventArgs::EventId())
      .Static("Create", &LoadAssetFailureEventArgs::Create)
      .Property("Id", &LoadAssetFailureEventArgs::Id)
      .Property("AssetName", [](const LoadAssetFailureEventArgs& e) { return e.AssetName; })
      .Property("Status", [](const LoadAssetFailureEventArgs& e) { return e.Status; })
      .Property("Message", [](const LoadAssetFailureEventArgs& e) { return e.Message; })
      .Property("UserData", [](const LoadAssetFailureEventArgs& e) { return e.UserData; })
      .Method("Clear", &LoadAssetFailureEventArgs::Clear);
  // Carries both names, SpriteName and AtlasName, and separate members for the sprite, the asset
  // and the atlas, so a handler can tell which request was answered and what came with it.
  scripting::Class<LoadSpriteSuccessEventArgs>("Brem.LoadSpriteSuccessEventArgs")
      .Base<framework::GameEventArgs>()
      .Constant("EventId", LoadSpriteSuccessEventArgs::EventId())
      .Static("Create", &LoadSpriteSuccessEventArgs::Create)
      .Property("Id", &LoadSpriteSuccessEventArgs::Id)
      .Property("SpriteName", [](const LoadSpriteSuccessEventArgs& e) { return e.SpriteName; })
      .Property("AtlasName", [](const LoadSpriteSuccessEventArgs& e) { return e.AtlasName; })
      .Property("Sprite", [](const LoadSpriteSuccessEventArgs& e) { return e.Sprite; })
      .Property("Asset", [](const LoadSpriteSuccessEventArgs& e) { return e.Asset; })
      .Property("SpriteAtlas", [](const LoadSpriteSuccessEventArgs& e) { return e.SpriteAtlas; })
      .Property("Duration", [](const LoadSpriteSuccessEventArgs& e) { return e.Duration; })
      .Property("UserData", [](const LoadSpriteSuccessEventArgs& e) { return e.UserData; })
      .Method("Clear", &LoadSpriteSuccessEventArgs::Clear);
  // Keeps both names as well, so a handler that has several requests open can match the failure to
  // its request without relying on UserData.
  scripting::Class<LoadSpriteFailureEventArgs>("Brem.LoadSpriteFailureEventArgs")
      .Base<framework::GameEventArgs>()
      .Constant("EventId", LoadSpriteFailureEventArgs::EventId())
      .Static("Create", &LoadSpriteFailureEventArgs::Create)
      .Property("Id", &LoadSpriteFailureEventArgs::Id)
      .Property("SpriteName", [](const LoadSpriteFailureEventArgs& e) { return e.SpriteName; })
      .Property("AtlasName", [](const LoadSpriteFailureEventArgs& e) { return e.AtlasName; })
      .Property("Status", [](const LoadSpriteFailureEventArgs& e) { return e.Status; })
      .Property("Message", [](const LoadSpriteFailureEventArgs& e) { return e.Message; })
      .Property("UserData", [](const LoadSpriteFailureEventArgs& e) { return e.UserData; })
      .Method("Clear", &LoadSpriteFailureEventArgs::Clear);
}

// A logic type a script names: a registered component type deriving from
// Framework.EntityLogic.
framework::EntityLogicType LogicTypeOf(const scripting::TypeInfo* type) {
  // A null type would be dereferenced by FullName below. Throwing a LuaError instead gives the
  // script a message that names the call.
  if (type == nullptr) {
    throw scripting::LuaError("EntityExtension.ShowEntity: no logic type");
  }
  // The lookup goes by name, not by C++ type. The script class and the ComponentTypes entry must
  // therefore carry the same name, as with "Brem.LuaEntityLogic", which is both the class name
  // below and LuaEntityLogic::kLogicName. Renaming one side alone breaks ShowEntity for that type.
  return framework::EntityLogicType::Registered(type->FullName());
}

// Registers the entity logics, the entity and effect classes with their configs, the effect
// component and the ShowEntity overloads. The two logics are registered twice, once as script
// classes and once as component types, because LogicTypeOf turns the first into the second.
void RegisterEntitiesAndEffects() {
  using Vector3 = engine::Vector3;
  scripting::Class<CEntityLogic>("Brem.CEntityLogic")
      .Base<framework::EntityLogic>()
      .Property("Handle", [](const CEntityLogic& self) {
        // shared_from_this hands the script a share in the ownership, so the object lives as long
        // as the script holds it. It works only on an object already owned by a shared_ptr. With
        // no handle the property gives null.
        return self.Handle() != nullptr ? self.Handle()->shared_from_this() : nullptr;
      });
  // Shows the table and the cached methods through getters without setters, so a script can
  // inspect them but can't swap one. An empty mMeta is given as a default LuaValue. To change a
  // cached method, a script changes its table before the next show, when OnShow reads the methods
  // again.
  scripting::Class<LuaEntityLogic>("Brem.LuaEntityLogic")
      .Base<framework::EntityLogic>()
      .Property(
          "mMeta",
          [](const LuaEntityLogic& self) { return self.mMeta ? self.mMeta.Value() : scripting::LuaValue(); })
      .Property("mLuaOnRecycle", [](const LuaEntityLogic& self) { return self.mLuaOnRecycle; })
      .Property("mLuaOnShow", [](const LuaEntityLogic& self) { return self.mLuaOnShow; })
      .Property("mLuaAfterShow", [](const LuaEntityLogic& self) { return self.mLuaAfterShow; })
      .Property("mLuaOnHide", [](const LuaEntityLogic& self) { return self.mLuaOnHide; })
      .Property("mLuaOnAttached", [](const LuaEntityLogic& self) { return self.mLuaOnAttached; })
      .Property("mLuaOnDetached", [](const LuaEntityLogic& self) { return self.mLuaOnDetached; })
      .Property("mLuaOnAttachTo", [](const LuaEntityLogic& self) { return self.mLuaOnAttachTo; })
      .Property("mLuaOnDetachFrom", [](const LuaEntityLogic& self) { return self.mLuaOnDetachFrom; })
      .Property("mLuaOnUpdate", [](const LuaEntityLogic& self) { return self.mLuaOnUpdate; });
  // The names the manager keys its pooled instances by, whichever form shows them.
  engine::ComponentTypes::Register<CEntityLogic>(std::string(CEntityLogic::kLogicName))
      .Base<framework::EntityLogic>();
  // The counterpart of the script class above: without this entry the name would have no component
  // type for LogicTypeOf to find.
  engine::ComponentTypes::Register<LuaEntityLogic>(std::string(LuaEntityLogic::kLogicName))
      .Base<framework::EntityLogic>();

  // The constructor takes the config from the reference pool, so a script may receive an object
  // that served before; Clear is what returns its fields to their starting state. The fields are
  // open to scripts, which fill them before passing the config to CEntity.
  scripting::Class<CEntity::Config>("Brem.CEntity.Config")
      .Constructor([] { return framework::ReferencePool::Acquire<CEntity::Config>(); })
      .Field("Asset", &CEntity::Config::Asset)
      .Field("Group", &CEntity::Config::Group)
      .Field("Priority", &CEntity::Config::Priority)
      .Field("Pos", &CEntity::Config::Pos)
      .Field("Euler", &CEntity::Config::Euler)
      .Field("Scale", &CEntity::Config::Scale)
      .Field("parent", &CEntity::Config::parent)
      .Field("OnCreate", &CEntity::Config::OnCreate)
      .Method("Clear", &CEntity::Config::Clear);
  // Construction from a script goes through CEntity::Create with the shared config, so the entity
  // and the script can hold the same config object. Defaults supply trailing arguments a script
  // leaves out: DetachParent() passes an empty any, and GetPosition() passes false. The two LookAt
  // entries share a name and are told apart by the argument, an entity or a Vector3. mUnit is a
  // handle, resolved anew at each read.
  scripting::Class<CEntity>("Brem.CEntity")
      .Constructor([](const std::shared_ptr<CEntity::Config>& cfg) { return CEntity::Create(cfg); })
      .Property("mId", [](const CEntity& self) { return self.mId; })
      .Property("mCfg", [](const CEntity& self) { return self.mCfg; })
      .Property("mUnit", [](const CEntity& self) { return self.mUnit.Get(); })
      .Method("GetID", &CEntity::GetID)
      .Method("GetGroup", &CEntity::GetGroup)
      .Method("GetPriority", &CEntity::GetPriority)
      .Method("IsLoaded", &CEntity::IsLoaded)
      .Method("AttachParent", &CEntity::AttachParent,
              scripting::Defaults(std::optional<std::string>(), std::any()))
      .Method("SetParent", &CEntity::SetParent, scripting::Defaults(std::optional<std::string>(), std::any()))
      .Method("DetachParent", &CEntity::DetachParent, scripting::Defaults(std::any()))
      .Method("SetName", &CEntity::SetName)
      .Method("GetName", &CEntity::GetName)
      .Method("GetPosition", &CEntity::GetPosition, scripting::Defaults(false))
      .Method("SetPosition", &CEntity::SetPosition, scripting::Defaults(false))
      .Method("SetEuler", &CEntity::SetEuler, scripting::Defaults(false))
      .Method("SetScale", &CEntity::SetScale)
      .Method("LookAt", [](CEntity& self, const CEntity& ent) { self.LookAt(ent); })
      .Method("LookAt", [](CEntity& self, Vector3 worldPos) { self.LookAt(worldPos); })
      .Method("SetActive", &CEntity::SetActive)
      .Method("IsActive", &CEntity::IsActive)
      .Method("Destroy", &CEntity::Destroy)
      .Method("OnInit", &CEntity::OnInit)
      .Method("OnAttached", &CEntity::OnAttached)
      .Method("OnDetached", &CEntity::OnDetached)
      .Method("OnAttachTo", &CEntity::OnAttachTo)
      .Method("OnDetachFrom", &CEntity::OnDetachFrom)
      .Method("OnShow",
              [](CEntity& self, CEntityLogic* ent) {
                // OnShow takes a reference, so a null logic has to be turned away before the
                // dereference; the script gets an error instead.
                if (ent == nullptr) {
                  throw scripting::LuaError("CEntity.OnShow: no logic");
                }
                self.OnShow(*ent);
              })
      .Method("OnHide", &CEntity::OnHide);
  // Needs a constructor of its own, since the one of the base class would acquire a plain
  // CEntity::Config. Beware of two fields that differ only in case: "parent" comes from the base
  // config and "Parent" is declared here, so a script that mixes them up sets the other field.
  scripting::Class<Effect::EffConfig>("Brem.Effect.EffConfig")
      .Base<CEntity::Config>()
      .Constructor([] { return framework::ReferencePool::Acquire<Effect::EffConfig>(); })
      .Field("Name", &Effect::EffConfig::Name)
      .Field("Parent", &Effect::EffConfig::Parent)
      .Field("OnStop", &Effect::EffConfig::OnStop)
      .Field("CustomDuration", &Effect::EffConfig::CustomDuration)
      .Field("Layer", &Effect::EffConfig::Layer);
  // No constructor is given here; EffectComponent offers Create instead. The state members are
  // bound as fields, so setting mPause from a script changes that one member and does not run
  // Pause or Resume. Destroy and OnShow are registered again so that a script calling them on an
  // effect gets the versions bound to Effect.
  scripting::Class<Effect>("Brem.Effect")
      .Base<CEntity>()
      .Constant("LoopWithoutDurationError", std::string(Effect::LoopWithoutDurationError))
      .Constant("NeedlessDeleteWarning", std::string(Effect::NeedlessDeleteWarning))
      .Property("mEffCfg", [](const Effect& self) { return self.mEffCfg; })
      .Property("mParticleSystems", [](const Effect& self) { return self.mParticleSystems; })
      .Property("mEnableParticleSystems",
                [](const Effect& self) {
                  // Builds a new list from the range, one bool per element in the same order.
                  // Elements true, false, true give a list of three, and changing that list leaves
                  // the effect untouched.
                  return std::vector<bool>(self.mEnableParticleSystems.begin(),
                                           self.mEnableParticleSystems.end());
                })
      .Field("mPause", &Effect::mPause)
      .Field("mDuration", &Effect::mDuration)
      .Field("mIsLoop", &Effect::mIsLoop)
      .Field("mCurTime", &Effect::mCurTime)
      .Field("mIsDelete", &Effect::mIsDelete)
      .Field("mWaitDelete", &Effect::mWaitDelete)
      .Method("Update", &Effect::Update)
      .Method("DoDelete", &Effect::DoDelete)
      .Method("Pause", &Effect::Pause)
      .Method("Resume", &Effect::Resume)
      .Method("Destroy", &Effect::Destroy)
      .Method("OnShow", [](Effect& self, CEntityLogic* ent) {
        // The same null rule as for CEntity.OnShow, with the message naming Effect so the log
        // shows which of the two calls failed.
        if (ent == nullptr) {
          throw scripting::LuaError("Effect.OnShow: no logic");
        }
        self.OnShow(*ent);
      });
  // mEffects is returned by value, so adding to or removing from the container a script receives
  // does not alter the component's own. Create, Delete and Clear are the calls that act on the
  // component.
  scripting::Class<EffectComponent>("Brem.EffectComponent")
      .Base<framework::FrameworkComponent>()
      .Constant("EffectGroup", std::string(EffectComponent::EffectGroup))
      .Property("mEffects", [](const EffectComponent& self) { return self.mEffects; })
      .Method("Create", &EffectComponent::Create)
      .Method("PauseAll", &EffectComponent::PauseAll)
      .Method("ResumeAll", &EffectComponent::ResumeAll)
      .Method("Delete", &EffectComponent::Delete)
      .Method("Clear", &EffectComponent::Clear);
  // Described rather than registered, in the same way as LuaComponent and unlike the entity logics
  // and UI components.
  engine::ComponentTypes::Describe<EffectComponent>("Brem.EffectComponent")
      .Base<framework::FrameworkComponent>();

  using Table = const scripting::LuaValue&;
  using Type = const scripting::TypeInfo*;
  using Text = const std::string&;
  // Eight overloads share one name, in two families: the first argument is a path or a logic type.
  // Within a family the argument count and the types decide. ShowEntity("a", "g", t) has a string
  // second and takes it as the group; ShowEntity("a", 5, t) has a number there and takes it as the
  // priority; ShowEntity("a", "g", 5, t) gives both, group first. A new overload must stay
  // distinct from the others in count or in types.
  scripting::StaticClass("Brem.EntityExtension")
      .Constant("DefaultGroup", std::string(EntityExtension::DefaultGroup))
      .StaticProperty("s_SerialId", [] { return EntityExtension::s_SerialId; })
      .Static("ShowEntity", [](Text path, Table u) { return EntityExtension::ShowEntity(path, u); })
      .Static("ShowEntity",
              [](Text path, Text group, Table u) { return EntityExtension::ShowEntity(path, group, u); })
      .Static("ShowEntity", [](Text path, std::int32_t priority,
                               Table u) { return EntityExtension::ShowEntity(path, priority, u); })
      .Static("ShowEntity", [](Text path, Text group, std::int32_t priority,
                               Table u) { return EntityExtension::ShowEntity(path, group, priority, u); })
      .Static("ShowEntity",
              [](Type logic, Text name, std::any u) {
                // LogicTypeOf runs while the arguments are being evaluated, so a null type throws
                // before ShowEntity is entered and nothing is shown. The user data is moved
                // because the lambda owns its copy.
                return EntityExtension::ShowEntity(LogicTypeOf(logic), name, std::move(u));
              })
      .Static("ShowEntity",
              [](Type logic, Text name, Text group, std::any u) {
                // Four arguments with a string in third place: that string is the group, and the
                // priority is left to the C++ overload.
                return EntityExtension::ShowEntity(LogicTypeOf(logic), name, group, std::move(u));
              })
      .Static("ShowEntity",
              [](Type logic, Text name, std::int32_t priority, std::any u) {
                // Also four arguments, but with a number in third place, which makes it the
                // priority and leaves the group to the C++ overload.
                return EntityExtension::ShowEntity(LogicTypeOf(logic), name, priority, std::move(u));
              })
      .Static("ShowEntity", [](Type logic, Text name, Text group, std::int32_t priority, std::any u) {
        return EntityExtension::ShowEntity(LogicTypeOf(logic), name, group, priority, std::move(u));
      });
}

}  // namespace

// Adds to a builder the caller has already opened instead of opening its own, so that these
// members and the form members end up in the same class.
void AddUIExtensionLoadingMembers(scripting::StaticClass& type) {
  type.Static("LoadAsset", &UIExtension::LoadAsset)
      .Static("LoadSprite", &UIExtension::LoadSprite)
      .Static("LoadSpriteFromAtlas", &UIExtension::LoadSpriteFromAtlas);
}

// Registers the UI item, its pool, the pool's wrapper object and the binder, first for scripts and
// then, for the two components, with the engine's type registry.
void RegisterUIItemPool() {
  // RectTransform is stored as a handle while scripts deal in plain pointers, so the getter
  // resolves it and the setter wraps it again. The table and the cached methods have getters only,
  // as in LuaEntityLogic.
  scripting::Class<UIItem>("Brem.UIItem")
      .Base<engine::Component>()
      .Field("Finished", &UIItem::Finished)
      .Property(
          "RectTransform", [](const UIItem& self) { return self.RectTransform.Get(); },
          [](UIItem& self, engine::RectTransform* rect) { self.RectTransform = engine::MakeHandle(rect); })
      .Property("Parent", &UIItem::Parent)
      .Property("mMeta", [](const UIItem& self) { return self.mMeta ? self.mMeta.Value() : scripting::LuaValue(); })
      .Property("mLuaOnInit", [](const UIItem& self) { return self.mLuaOnInit; })
      .Property("mLuaOnReset", [](const UIItem& self) { return self.mLuaOnReset; })
      .Property("mLuaOnRefresh", [](const UIItem& self) { return self.mLuaOnRefresh; })
      .Property("mLuaOnCo", [](const UIItem& self) { return self.mLuaOnCo; })
      .Method("Init", &UIItem::Init)
      .Method("Refresh", &UIItem::Refresh)
      .Method("Reset", &UIItem::Reset)
      .Method("SetScreenPointByWorld", &UIItem::SetScreenPointByWorld)
      .Method("ScreenScreenTowards", &UIItem::ScreenScreenTowards);
  // The template and the parent are kept as handles and converted at each access, like UIItem's
  // RectTransform. ShowItem is wrapped in a lambda without a return value, so a script gets
  // nothing back from it and finds the shown items through mActiveItems.
  scripting::Class<UIItemPool>("Brem.UIItemPool")
      .Constructor([](std::string name, engine::GameObject* templ, std::int32_t capacity) {
        // make_shared lets the script share ownership of the pool. The name is moved since the
        // lambda received its own copy, and the template pointer becomes a handle before it is
        // stored.
        return std::make_shared<UIItemPool>(std::move(name), engine::MakeHandle(templ), capacity);
      })
      .Property(
          "mTemplate", [](const UIItemPool& self) { return self.mTemplate.Get(); },
          [](UIItemPool& self, engine::GameObject* templ) { self.mTemplate = engine::MakeHandle(templ); })
      .Field("mPoolCapacity", &UIItemPool::mPoolCapacity)
      .Property(
          "Parent", [](const UIItemPool& self) { return self.Parent.Get(); },
          [](UIItemPool& self, engine::Transform* parent) { self.Parent = engine::MakeHandle(parent); })
      .Property("mActiveItems", [](const UIItemPool& self) { return self.ActiveItems(); })
      // The framework pool's name (reach it through Game.ObjectPool); nil once it is gone.
      .Property("mItemPool", [](const UIItemPool& self) { return self.ItemPoolName(); })
      .Method("ShowItem", [](UIItemPool& self, const scripting::LuaValue& userdata) { self.ShowItem(userdata); })
      .Method("Update", &UIItemPool::Update)
      .Method("HideItem", &UIItemPool::HideItem)
      .Method("HideAllItem", &UIItemPool::HideAllItem)
      .Method("Destroy", &UIItemPool::Destroy);
  // A wrapper a script makes is its own: only the pool's wrappers are registered.
  scripting::Class<UIItemObject>("Brem.UIItemObject")
      .Static("Create",
              [](UIItem& target) { return std::shared_ptr<UIItemObject>(UIItemObject::Create(target)); })
      .Property("Name", [](const UIItemObject& self) { return self.Name(); })
      .Property("Target", [](const UIItemObject& self) { return self.Item(); });
  // The default is cast to engine::Transform* so that it has the parameter's pointer type; a bare
  // nullptr would have the type nullptr_t. A script may thus call GetComponent without the last
  // argument.
  scripting::Class<UIBinder>("Brem.UIBinder")
      .Base<engine::Component>()
      .Field("BindComponents", &UIBinder::BindComponents)
      .Field("ArrayUINames", &UIBinder::ArrayUINames)
      .Method("GetComponent", &UIBinder::GetComponent, scripting::Defaults(static_cast<engine::Transform*>(nullptr)));
  // Separate from the script class above: this entry is the one the engine's registry finds by
  // name.
  engine::ComponentTypes::Register<UIItem>("Brem.UIItem").Base<engine::Component>();
  // Besides its base, the binder declares two members that can be filled by name, an array of
  // object references and a list of strings. Both setters replace the whole former content.
  engine::ComponentTypes::Register<UIBinder>("Brem.UIBinder")
      .Base<engine::Component>()
      .ReferenceArray<engine::Object>("BindComponents",
                                      [](UIBinder& binder, std::vector<engine::Object*> objects) {
                                        // Without the clear, a second assignment would append: a
                                        // binder holding three entries and given two objects would
                                        // end with five instead of two.
                                        binder.BindComponents.clear();
                                        for (engine::Object* object : objects) {
                                          // One handle is stored per input element with no entry
                                          // skipped, so length and order match the array given and
                                          // positions stay meaningful.
                                          binder.BindComponents.push_back(engine::MakeHandle(object));
                                        }
                                      })
      .Property<std::vector<std::string>>(
          "ArrayUINames", [](UIBinder& binder, std::vector<std::string> names) { binder.ArrayUINames = std::move(names); });
}

// The entry point for the host's exports. The whole list sits inside the lambda given to
// RegisterOnce, so a new group belongs there too; a call placed outside it would run each time
// this function is called.
void RegisterLuaHostExports() {
  scripting::RegisterOnce([] {
    // Comes first and also exports the LuaValue list type, which the loader's results rely on as
    // well.
    RegisterLuaComponent();
    RegisterLoader();
    RegisterEventBridge();
    RegisterDiagnostics();
    RegisterUIFormExports();
    RegisterSoundAndAssets();
    RegisterUIItemPool();
    RegisterEntitiesAndEffects();
    {
      // The builder is a named local so that both functions can add to the same Brem.UIExtension
      // by reference. The inner block ends its life as soon as the two groups of members are in.
      scripting::StaticClass ui_extension("Brem.UIExtension");
      AddUIExtensionFormMembers(ui_extension);
      AddUIExtensionLoadingMembers(ui_extension);
    }
  });
}

}  // namespace Brem

// Framework.ResourceComponent (with Framework.ResourceMode),
// Framework.SceneComponent, the managers that own what they hold (sounds, data
// tables, file systems), and every other manager of the managers' table:
// scripts reach every manager, so each is an exported type.

#include <string>

#include "platform/exports/asset_loading.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/resource_updates.hpp"
#include "platform/exports/sound_playing.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/managers.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using framework::FrameworkComponent;
using framework::ResourceComponent;
using framework::ResourceMode;
using framework::SceneComponent;

void RegisterResource() {
  scripting::Enum<ResourceMode>("Framework.ResourceMode")
      .Value("Unspecified", ResourceMode::Unspecified)
      .Value("Package", ResourceMode::Package)
      .Value("Updatable", ResourceMode::Updatable)
      .Value("UpdatableWhilePlaying", ResourceMode::UpdatableWhilePlaying);
  auto type = ComponentClass<ResourceComponent>("Framework.ResourceComponent");
  type.Base<FrameworkComponent>()
      .Property("ResourceMode", &ResourceComponent::GetResourceMode)
      .Property("CurrentVariant", &ResourceComponent::CurrentVariant)
      .Property("ReadOnlyPath",
                [](const ResourceComponent& resources) { return resources.ReadOnlyPath().string(); })
      .Property("ReadWritePath",
                [](const ResourceComponent& resources) { return resources.ReadWritePath().string(); });
  AddResourceUpdateMembers(type);
  AddAssetLoadingMembers(type);
}

void RegisterSceneManager() {
  ComponentClass<SceneComponent>("Framework.SceneComponent")
      .Base<FrameworkComponent>()
      .Method("LoadScene", &SceneComponent::LoadScene)
      .Method("SceneIsLoaded", &SceneComponent::SceneIsLoaded)
      .Method("GetSceneRoot", &SceneComponent::GetSceneRoot)
      .Method("UnloadScene", &SceneComponent::UnloadScene)
      .Method("GetLoadedSceneNames", &SceneComponent::GetLoadedSceneNames);
}

// The managers own their groups, tables and file systems outright, so scripts
// reach them by name rather than holding them.
void RegisterOwningManagers() {
  auto sound = ComponentClass<framework::SoundComponent>("Framework.SoundComponent");
  sound.Base<FrameworkComponent>()
      .Method("AddSoundGroup", &framework::SoundComponent::AddSoundGroup, scripting::Defaults(1, false))
      .Method("HasSoundGroup", [](const framework::SoundComponent& sounds,
                                  const std::string& name) { return sounds.HasSoundGroup(name); })
      .Property("SoundGroupCount", &framework::SoundComponent::SoundGroupCount);
  AddSoundPlayingMembers(sound);
  ComponentClass<framework::DataTableComponent>("Framework.DataTableComponent")
      .Base<FrameworkComponent>()
      .Method("HasDataTable", [](const framework::DataTableComponent& tables,
                                 const std::string& name) { return tables.HasDataTable(name); })
      .Method("DestroyDataTable", [](framework::DataTableComponent& tables,
                                     const std::string& name) { return tables.DestroyDataTable(name); })
      .Property("Count", &framework::DataTableComponent::Count);
  ComponentClass<framework::FileSystemComponent>("Framework.FileSystemComponent")
      .Base<FrameworkComponent>()
      .Method("HasFileSystem", [](const framework::FileSystemComponent& systems,
                                  const std::string& root) { return systems.HasFileSystem(root); })
      .Property("Count", &framework::FileSystemComponent::Count);
}

// Every manager is a type scripts can name; those whose members come with
// their own work are exported without members until then.
template <class T>
void RegisterManagerType(std::string full_name) {
  if (scripting::TypeRegistry::Find(typeid(T)) == nullptr) {
    ComponentClass<T>(std::move(full_name)).template Base<FrameworkComponent>();
  }
}

}  // namespace

void RegisterManagers() {
  RegisterResource();
  RegisterSceneManager();
  RegisterOwningManagers();
#define BREM_EXPORT_MANAGER(type, name) RegisterManagerType<framework::type>("Framework." #type);
  BREM_FRAMEWORK_MANAGERS(BREM_EXPORT_MANAGER)
#undef BREM_EXPORT_MANAGER
}

}  // namespace exports

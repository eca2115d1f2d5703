// Framework.FrameworkComponent, Framework.GameEntry, Framework.ShutdownType,
// Framework.Language and Framework.BaseComponent.

#include <string>

#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/framework_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/language.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

// Publishes the framework's entry point to scripts: two enums, the shared component base, the
// static lookup and shutdown calls, and the base component with its speed, pause and version
// members. The order inside matters, since the component base has to exist before the base
// component names it as its parent. Other groups derive their managers from that same base, so
// this registration runs ahead of them.
void RegisterFrameworkEntry() {
  using framework::BaseComponent;
  using framework::FrameworkComponent;
  using framework::GameEntry;
  using framework::Language;
  using framework::ShutdownType;

  // Value names come from ShutdownTypeName, so the script spelling follows the native one.
  scripting::Enum<ShutdownType> shutdown_types("Framework.ShutdownType");
  // The values are listed by hand, unlike the languages below, so a new ShutdownType reaches
  // scripts once it is added to this list as well.
  for (ShutdownType type : {ShutdownType::None, ShutdownType::Restart, ShutdownType::Quit}) {
    shutdown_types.Value(std::string(framework::ShutdownTypeName(type)), type);
  }
  scripting::Enum<Language> languages("Framework.Language");
  for (Language language : framework::AllLanguages()) {
    languages.Value(std::string(framework::LanguageName(language)), language);
  }

  // Adds no members of its own; it gives the managers a common parent, through which they inherit
  // what engine::Component offers.
  ComponentClass<FrameworkComponent>("Framework.FrameworkComponent").Base<engine::Component>();

  scripting::StaticClass("Framework.GameEntry")
      .Static("GetComponent",
              [](const scripting::TypeInfo* type) {
                // Scripts pass a class table, which arrives as a TypeInfo; NativeTypeOf turns it
                // into the native type that the lookup is keyed by. The text names the script call
                // being served.
                return GameEntry::GetComponent(NativeTypeOf(type, "GameEntry.GetComponent"));
              })
      .Static("Shutdown", &GameEntry::Shutdown);

  // Properties given one accessor are read-only to scripts. IsGamePaused is one of them, so a
  // script changes the pause state through PauseGame and ResumeGame, while GameSpeed can be
  // assigned directly.
  ComponentClass<BaseComponent>("Framework.BaseComponent")
      .Base<FrameworkComponent>()
      .Property("EditorResourceMode", &BaseComponent::EditorResourceMode,
                &BaseComponent::SetEditorResourceMode)
      .Property("EditorLanguage", &BaseComponent::EditorLanguage, &BaseComponent::SetEditorLanguage)
      .Property("GameVersion", &BaseComponent::GameVersion)
      .Property("InternalGameVersion", &BaseComponent::InternalGameVersion)
      .Property("GameSpeed", &BaseComponent::GameSpeed, &BaseComponent::SetGameSpeed)
      .Property("IsGamePaused", &BaseComponent::IsGamePaused)
      .Method("PauseGame", &BaseComponent::PauseGame)
      .Method("ResumeGame", &BaseComponent::ResumeGame)
      .Method("ResetNormalGameSpeed", &BaseComponent::ResetNormalGameSpeed);
}

}  // namespace exports

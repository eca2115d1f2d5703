/*
 * Prepares language, resource variant and sound from the stored settings, then waits for the SDK
 * before moving to ProcedureSplash. OnEnter does the preparation in one pass, and its steps build
 * on one another through the shared components: the language goes into the localization component,
 * from which the variant is derived. Components that are absent make the step that needs them
 * return early, while unreadable build info stops the start-up.
 */
#include "shell/procedure_launch.hpp"

#include "lua_host/sound_extension.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/text_format.hpp"
#include "sdk/ruz_helper.hpp"
#include "sdk/sdk_helper.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/game_data_component.hpp"
#include "shell/procedure_splash.hpp"

namespace Brem {

namespace {

constexpr const char* kLanguageKey = "Brem.Setting.Language";

bool EditorResourceMode() {
  const framework::BaseComponent* base = Game::Base.Get();
  return base != nullptr && base->EditorResourceMode();
}

// The languages accepted here are those GetVariantByLanguage has a variant for; a new language
// needs an entry in both.
bool IsSupported(framework::Language language) {
  using framework::Language;
  return language == Language::ChineseSimplified || language == Language::ChineseTraditional ||
         language == Language::English || language == Language::Korean;
}

}  // namespace

std::string ProcedureLaunch::GetVariantByLanguage(framework::Language language) {
  switch (language) {
    case framework::Language::English:
      return "en-us";
    case framework::Language::ChineseTraditional:
      return "zh-tw";
    case framework::Language::Korean:
      return "ko-kr";
    // ChineseSimplified has no case of its own and gets its variant here.
    default:
      return "zh-cn";
  }
}

void ProcedureLaunch::OnEnter(framework::Fsm& /*owner*/) {
  GameDataComponent* data = Game::GameData.Get();
  if (data != nullptr) {
    data->InitGameData();
    // The version check and the loading screen cannot work without it.
    if (data->GetBuildInfo() == nullptr) {
      StopStartup("the build info " + data->mDataTextAsset + " is missing or does not parse");
      return;
    }
  }
  // The language must be settled before InitCurrentVariant, which reads it back from the
  // localization component. The other way round, the variant would follow the language in force
  // before the stored one was applied.
  InitLanguageSettings();
  InitCurrentVariant();
  InitSoundSettings();
  if (data != nullptr) {
    data->InitDefaultDictionary();
  }
  RuzHelper::trackAppStart();
  ShowLoadingProgress(0.0f, "CheckVersion.Tips");
}

void ProcedureLaunch::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  // Polled on each update with no time limit, so the launch stays here until the SDK agrees.
  if (SDKHelper::CanContinue()) {
    ChangeState<ProcedureSplash>(owner);
  }
}

void ProcedureLaunch::InitLanguageSettings() {
  const framework::BaseComponent* base = Game::Base.Get();
  // EditorResourceMode() is true only when the base component exists, so base can be dereferenced
  // after it. A language chosen in the editor wins over the stored one.
  if (EditorResourceMode() && base->EditorLanguage() != framework::Language::Unspecified) {
    return;
  }
  framework::LocalizationComponent* localization = Game::Localization.Get();
  framework::SettingComponent* settings = Game::Setting.Get();
  if (localization == nullptr || settings == nullptr) {
    return;
  }
  framework::Language language = localization->GetLanguage();
  // A stored name that does not parse is ignored and the localization component's current language
  // stands. A stored Korean is accepted and later gives the variant "ko-kr".
  if (settings->HasSetting(kLanguageKey)) {
    if (const auto stored = framework::ParseLanguage(settings->GetString(kLanguageKey))) {
      language = *stored;
    }
  }
  // The English fallback is also saved, replacing an unsupported stored language, so the next
  // launch reads English directly.
  if (!IsSupported(language)) {
    language = framework::Language::English;
    settings->SetString(kLanguageKey, std::string(framework::LanguageName(language)));
    settings->Save();
  }
  localization->SetLanguage(language);
  framework::Log::Info(framework::Format("Init language settings complete, current language is '{0}'.",
                                         framework::LanguageName(language)));
}

void ProcedureLaunch::InitCurrentVariant() {
  if (EditorResourceMode()) {
    return;
  }
  framework::LocalizationComponent* localization = Game::Localization.Get();
  framework::ResourceComponent* resources = Game::Resource.Get();
  if (localization == nullptr || resources == nullptr) {
    return;
  }
  resources->SetCurrentVariant(GetVariantByLanguage(localization->GetLanguage()));
  framework::Log::Info("Init current variant complete.");
}

void ProcedureLaunch::InitSoundSettings() {
  framework::SettingComponent* settings = Game::Setting.Get();
  if (settings == nullptr) {
    return;
  }
  // The numbers are the volumes used when none is stored: music starts at 0.3, the other two
  // groups at full volume. The group name is formatted into the setting keys, so renaming a group
  // would lose the player's stored values.
  for (const auto& [group, volume] : {std::pair{"Music", 0.3f}, std::pair{"Sound", 1.0f},
                                      std::pair{"UISound", 1.0f}}) {
    const std::string name = group;
    SoundExtension::Mute(name, settings->GetBool(framework::Format(Constant::Setting::SoundGroupMuted, name), false));
    SoundExtension::SetVolume(name,
                              settings->GetFloat(framework::Format(Constant::Setting::SoundGroupVolume, name), volume));
  }
  framework::Log::Info("Init sound settings complete.");
}

}  // namespace Brem

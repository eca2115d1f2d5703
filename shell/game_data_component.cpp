#include "shell/game_data_component.hpp"

#include <stdexcept>

#include "platform/framework/localization_component.hpp"
#include "platform/framework/log.hpp"
#include "shell/game.hpp"
#include "shell/text_asset.hpp"
#include "tools/lit_json_helper.hpp"

namespace Brem {

void GameDataComponent::InitGameData() {
  if (mDataTextAsset.empty() && default_build_info_) {
    mBuildInfo = std::make_shared<BuildInfo>(*default_build_info_);
    return;
  }
  const auto text = ReadTextAsset(project_folder_, mDataTextAsset);
  if (!text || text->empty()) {
    framework::Log::Info("Build info can not be found or empty.");
    return;
  }
  try {
    mBuildInfo = std::make_shared<BuildInfo>(LitJsonHelper::ToObject<BuildInfo>(*text));
  } catch (const JsonError&) {
    mBuildInfo.reset();
    framework::Log::Warning("Parse build info failure.");
  }
}

void GameDataComponent::InitDefaultDictionary() {
  const auto text = mDefaultDictionaryTextAsset.empty() && !default_dictionary_.empty()
                        ? std::optional<std::string>(default_dictionary_)
                        : ReadTextAsset(project_folder_, mDefaultDictionaryTextAsset);
  if (!text || text->empty()) {
    framework::Log::Info("Default dictionary can not be found or empty.");
    return;
  }
  framework::LocalizationComponent* localization = Game::Localization.Get();
  if (localization == nullptr) {
    throw std::logic_error("the default dictionary needs Game.Localization");
  }
  if (!localization->Manager().ParseData(*text)) {
    framework::Log::Warning("Parse default dictionary failure.");
  }
}

}  // namespace Brem

#include "shell/build_info.hpp"

#include <stdexcept>

#include "platform/framework/setting_component.hpp"
#include "platform/framework/text_format.hpp"
#include "shell/game.hpp"

namespace Brem {

namespace {

framework::SettingComponent& Settings() {
  framework::SettingComponent* settings = Game::Setting.Get();
  if (settings == nullptr) {
    throw std::logic_error("the test resource name needs Game.Setting");
  }
  return *settings;
}

}  // namespace

std::string BuildInfo::GetTestReourceName() const {
  framework::SettingComponent& settings = Settings();
  return settings.HasSetting(TestResourceNameKey) ? settings.GetString(TestResourceNameKey) : std::string();
}

bool BuildInfo::SetTestResourceName(bool isTest) const {
  framework::SettingComponent& settings = Settings();
  if (isTest) {
    const std::string old_name = GetTestReourceName();
    std::string new_name = framework::Format("{0}_test", GameResourceName);
    const bool changed = old_name != new_name;
    settings.SetString(TestResourceNameKey, std::move(new_name));
    settings.Save();
    return changed;
  }
  const bool had_name = settings.HasSetting(TestResourceNameKey);
  settings.RemoveSetting(TestResourceNameKey);
  settings.Save();
  return had_name;
}

}  // namespace Brem

/*
 * Creates and loads the setting store in OnAwake, keeping a file path given to the constructor;
 * before that, Store throws instead of dereferencing null.
 */
#include "platform/framework/setting_component.hpp"

#include "platform/engine/application.hpp"

namespace framework {

void SettingComponent::OnAwake() {
  if (file_.empty()) {
    file_ = engine::Application::Facts()->persistent_data_path / kFileName;
  }
  store_ = std::make_unique<SettingStore>(file_);
  store_->Load();
}

SettingStore& SettingComponent::Store() {
  if (!store_) {
    throw SettingError("the setting store is used before its component was created");
  }
  return *store_;
}

}  // namespace framework

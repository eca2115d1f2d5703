#pragma once

#include <filesystem>
#include <memory>

#include "platform/framework/framework_component.hpp"
#include "platform/framework/setting_store.hpp"

namespace framework {

// The persistent setting store as a component. Its file is "settings.json"
// in the application's persistent folder unless the host names another
// before the component is created; it is loaded in the creation
// notification, so every other component's start sees the stored values.
// Saving is explicit.
class SettingComponent final : public FrameworkComponent {
 public:
  static constexpr const char* kFileName = "settings.json";

  SettingComponent() = default;
  explicit SettingComponent(std::filesystem::path file) : file_(std::move(file)) {}

  std::string_view TypeName() const noexcept override { return "SettingComponent"; }

  // The store; valid from the creation notification on.
  SettingStore& Store();

  bool HasSetting(std::string_view key) { return Store().HasSetting(key); }
  bool RemoveSetting(std::string_view key) { return Store().RemoveSetting(key); }
  void RemoveAllSettings() { Store().RemoveAllSettings(); }
  std::size_t Count() { return Store().Count(); }
  bool GetBool(std::string_view key, bool fallback = false) { return Store().GetBool(key, fallback); }
  int GetInt(std::string_view key, int fallback = 0) { return Store().GetInt(key, fallback); }
  float GetFloat(std::string_view key, float fallback = 0.0f) { return Store().GetFloat(key, fallback); }
  std::string GetString(std::string_view key, std::string_view fallback = {}) {
    return Store().GetString(key, fallback);
  }
  void SetBool(std::string_view key, bool value) { Store().SetBool(key, value); }
  void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
  void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
  void SetString(std::string_view key, std::string value) { Store().SetString(key, std::move(value)); }
  void Save() { Store().Save(); }
  void Load() { Store().Load(); }

 protected:
  void OnAwake() override;

 private:
  std::filesystem::path file_;
  std::unique_ptr<SettingStore> store_;
};

}  // namespace framework

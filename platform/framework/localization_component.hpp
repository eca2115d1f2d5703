#pragma once

#include "platform/framework/framework_component.hpp"
#include "platform/framework/localization_manager.hpp"

namespace framework {

// The localization manager as a component. The system language is the
// machine's (LC_ALL, LC_MESSAGES, LANG) until the host sets another; the
// dictionary parser is the Base component's localization helper when one is
// set.
class LocalizationComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "LocalizationComponent"; }

  LocalizationManager& Manager() noexcept { return manager_; }
  const LocalizationManager& Manager() const noexcept { return manager_; }

  Language GetLanguage() const noexcept { return manager_.GetLanguage(); }
  void SetLanguage(Language language) { manager_.SetLanguage(language); }
  Language GetSystemLanguage() const noexcept { return manager_.GetSystemLanguage(); }

 protected:
  void OnAwake() override;
  void OnShutdown() override { manager_.RemoveAllRawStrings(); }

 private:
  LocalizationManager manager_;
};

}  // namespace framework

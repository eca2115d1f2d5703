#pragma once

#include <string>

#include "platform/framework/language.hpp"
#include "shell/procedure_base.hpp"

namespace Brem {

// The entrance of the boot chain: restores the language, the resource
// variant and the sound settings, reads the build info and the default
// dictionary, reports the application start, shows the loading screen, and
// changes to ProcedureSplash once the SDK lets the launch continue.
class ProcedureLaunch final : public ProcedureBase {
 public:
  std::string_view TypeName() const noexcept override { return "ProcedureLaunch"; }

  // The resource variant of a language: "en-us", "zh-cn", "zh-tw", "ko-kr";
  // "zh-cn" for any other.
  static std::string GetVariantByLanguage(framework::Language language);

 protected:
  void OnEnter(framework::Fsm& owner) override;
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;

 private:
  void InitLanguageSettings();
  void InitCurrentVariant();
  void InitSoundSettings();
};

}  // namespace Brem

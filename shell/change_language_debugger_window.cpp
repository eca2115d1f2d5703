#include "shell/change_language_debugger_window.hpp"

#include <stdexcept>
#include <string>

#include "platform/framework/localization_component.hpp"
#include "platform/framework/setting_component.hpp"
#include "shell/game.hpp"

namespace Brem {

namespace {

constexpr float kButtonHeight = 30.0f;

struct LanguageButton {
  const char* label;
  framework::Language language;
};

constexpr LanguageButton kButtons[] = {
    {"Chinese Simplified", framework::Language::ChineseSimplified},
    {"Chinese Traditional", framework::Language::ChineseTraditional},
    {"English", framework::Language::English},
};

}  // namespace

void ChangeLanguageDebuggerWindow::OnDraw(framework::DebuggerDraw& draw) {
  m_ScrollPosition = draw.BeginScrollView(m_ScrollPosition);
  draw.Label("<b>Change Language</b>");
  draw.BeginHorizontal("box");
  for (const LanguageButton& button : kButtons) {
    if (draw.Button(button.label, kButtonHeight)) {
      SaveLanguage(button.language);
    }
  }
  draw.EndHorizontal();
  draw.EndScrollView();
}

void ChangeLanguageDebuggerWindow::SaveLanguage(framework::Language language) {
  framework::LocalizationComponent* localization = Game::Localization.Get();
  framework::SettingComponent* settings = Game::Setting.Get();
  if (localization == nullptr || settings == nullptr) {
    throw std::logic_error("changing the language needs Game.Localization and Game.Setting");
  }
  localization->SetLanguage(language);
  settings->SetString("Brem.Setting.Language", std::string(framework::LanguageName(language)));
  settings->Save();
}

}  // namespace Brem

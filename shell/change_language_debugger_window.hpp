#pragma once

#include "platform/engine/vector2.hpp"
#include "platform/framework/debugger_window.hpp"
#include "platform/framework/language.hpp"

namespace Brem {

// A debugger page that switches between the languages that have dictionaries
// and stores the choice for the next launch. Scripts create and register it;
// nothing is reloaded when the language changes.
class ChangeLanguageDebuggerWindow final : public framework::DebuggerWindow {
 public:
  engine::Vector2 m_ScrollPosition;

  void OnDraw(framework::DebuggerDraw& draw) override;

 private:
  // Sets Game.Localization's language, stores its name under
  // "Brem.Setting.Language" and saves the setting store. Throws
  // std::logic_error without those components.
  static void SaveLanguage(framework::Language language);
};

}  // namespace Brem

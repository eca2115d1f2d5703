#pragma once

#include <memory>
#include <string>

#include "platform/engine/world.hpp"
#include "platform/framework/framework_component.hpp"
#include "platform/framework/json_helper.hpp"
#include "platform/framework/language.hpp"
#include "platform/framework/localization_manager.hpp"
#include "platform/framework/log.hpp"

namespace framework {

// The framework's base: run settings, game speed and pause, versions and the
// pluggable helpers. It connects the framework to the world: at each frame
// start it drains the main-thread queue (before any component's update, so
// before the event pool's), at each frame end it carries out a requested
// shutdown, and quit signals become a framework shutdown with Quit. Its quit
// notification shuts the framework down, ahead of the program's components,
// which come after it.
class BaseComponent final : public FrameworkComponent {
 public:
  // The framework's own version.
  static constexpr const char* kFrameworkVersion = "1.0.0";

  std::string_view TypeName() const noexcept override { return "BaseComponent"; }

  // Loose resources and scripts of a developer's work tree.
  bool EditorResourceMode() const noexcept { return editor_resource_mode_; }
  void SetEditorResourceMode(bool on) noexcept { editor_resource_mode_ = on; }
  // The language chosen for editor runs; Unspecified leaves the choice to the
  // boot flow.
  Language EditorLanguage() const noexcept { return editor_language_; }
  void SetEditorLanguage(Language language) noexcept { editor_language_ = language; }

  // The application's version text and internal version number, as the
  // project gives them (the version text defaults to the engine's).
  const std::string& GameVersion() const noexcept { return game_version_; }
  void SetGameVersion(std::string version) { game_version_ = std::move(version); }
  int InternalGameVersion() const noexcept { return internal_game_version_; }
  void SetInternalGameVersion(int version) noexcept { internal_game_version_ = version; }

  // Game speed is the engine's time scale. Pausing remembers the speed that
  // resuming restores.
  float GameSpeed() const noexcept;
  // Throws std::invalid_argument for a negative or non-finite speed.
  void SetGameSpeed(float speed);
  bool IsGamePaused() const noexcept;
  void PauseGame();
  void ResumeGame();
  void ResetNormalGameSpeed();

  // Helper slots. The JSON helper is none until the host sets one. Setting
  // the log helper makes it a sink of the log in place
  // of the previous one; the localization helper goes to the localization
  // manager (now, and when that component is created later).
  const std::shared_ptr<JsonHelper>& GetJsonHelper() const noexcept { return json_helper_; }
  void SetJsonHelper(std::shared_ptr<JsonHelper> helper);
  const std::shared_ptr<LogSink>& GetLogHelper() const noexcept { return log_helper_; }
  void SetLogHelper(std::shared_ptr<LogSink> helper);
  const std::shared_ptr<LocalizationHelper>& GetLocalizationHelper() const noexcept {
    return localization_helper_;
  }
  void SetLocalizationHelper(std::shared_ptr<LocalizationHelper> helper);

 protected:
  void OnAwake() override;
  void OnDestroyed() override;
  void OnApplicationQuit() override;

 private:
  bool editor_resource_mode_ = false;
  Language editor_language_ = Language::Unspecified;
  std::string game_version_;
  int internal_game_version_ = 0;
  float speed_before_pause_ = 1.0f;
  std::shared_ptr<JsonHelper> json_helper_;
  std::shared_ptr<LogSink> log_helper_;
  std::shared_ptr<LocalizationHelper> localization_helper_;
  engine::HookId frame_start_hook_ = 0;
  engine::HookId end_of_frame_hook_ = 0;
};

}  // namespace framework

/*
 * Registers two frame hooks and a quit handler with the world on awake and takes the same three
 * down on destruction. Pausing has no flag of its own: it is read off the world's time scale, and
 * one remembered speed bridges pause and resume. The log and localization helpers are passed on as
 * they are set, while the JSON helper is only stored.
 */
#include "platform/framework/base_component.hpp"

#include "platform/engine/application.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/main_thread_queue.hpp"

namespace framework {

void BaseComponent::OnAwake() {
  if (game_version_.empty()) {
    game_version_ = engine::Application::Facts()->version;
  }
  engine::World& world = GetWorld();
  frame_start_hook_ =
      world.AddHook(engine::FramePhase::FrameStart, [] { MainThreadQueue::Instance().Drain(); });
  end_of_frame_hook_ =
      world.AddHook(engine::FramePhase::EndOfFrame, [&world] { GameEntry::CarryOutPendingShutdown(world); });
  world.SetQuitSignalHandler([] { GameEntry::Shutdown(ShutdownType::Quit); });
}

void BaseComponent::OnDestroyed() {
  engine::World& world = GetWorld();
  world.RemoveHook(frame_start_hook_);
  world.RemoveHook(end_of_frame_hook_);
  world.SetQuitSignalHandler(nullptr);
  if (log_helper_) {
    Log::RemoveSink(log_helper_);
  }
}

void BaseComponent::OnApplicationQuit() {
  GameEntry::ShutdownFramework();
}

float BaseComponent::GameSpeed() const noexcept {
  return GetWorld().GetTime().time_scale;
}

void BaseComponent::SetGameSpeed(float speed) {
  GetWorld().SetTimeScale(speed);
}

bool BaseComponent::IsGamePaused() const noexcept {
  return GameSpeed() <= 0.0f;
}

// Returns early when already paused, since a second call would save 0 and ResumeGame would then
// stay frozen. From speed 2, it saves 2 and sets 0, and resuming brings back 2.
void BaseComponent::PauseGame() {
  if (IsGamePaused()) {
    return;
  }
  speed_before_pause_ = GameSpeed();
  SetGameSpeed(0.0f);
}

void BaseComponent::ResumeGame() {
  if (!IsGamePaused()) {
    return;
  }
  SetGameSpeed(speed_before_pause_);
}

void BaseComponent::ResetNormalGameSpeed() {
  SetGameSpeed(1.0f);
}

void BaseComponent::SetJsonHelper(std::shared_ptr<JsonHelper> helper) {
  json_helper_ = std::move(helper);
}

// The old sink goes first, so passing the same helper again does not register it twice. Null
// leaves no helper.
void BaseComponent::SetLogHelper(std::shared_ptr<LogSink> helper) {
  if (log_helper_) {
    Log::RemoveSink(log_helper_);
  }
  log_helper_ = std::move(helper);
  if (log_helper_) {
    Log::AddSink(log_helper_);
  }
}

void BaseComponent::SetLocalizationHelper(std::shared_ptr<LocalizationHelper> helper) {
  localization_helper_ = std::move(helper);
  if (auto* localization = GameEntry::GetComponent<LocalizationComponent>()) {
    localization->Manager().SetHelper(localization_helper_);
  }
}

}  // namespace framework

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/framework/localization_component.hpp"
#include "shell/dialog_params.hpp"
#include "shell/game.hpp"

namespace Brem {

// The localized text of KEY formatted with ARGS; the key itself without
// Game.Localization.
template <class... Args>
std::string Localized(std::string_view key, const Args&... args) {
  const framework::LocalizationComponent* localization = Game::Localization.Get();
  return localization != nullptr ? localization->Manager().GetString(key, args...) : std::string(key);
}

// Opens the loading screen and shows PROGRESS with the localized text of KEY,
// auto progress off.
void ShowLoadingProgress(float progress, std::string_view key);

// Opens the native dialog through the UI manager.
void OpenBootDialog(const std::shared_ptr<DialogParams>& params);

// The network-failure dialog: mode 1, "NetworkFailed.Title",
// "UpdateResource.FailureMsg" with MESSAGE, "RetryButton" running RETRY.
void OpenNetworkFailureDialog(const std::string& message, DialogAction retry);

// A dialog's quit after a failure: the framework shuts down and bremhost
// exits non-zero (a script's Game.Quit stays 0).
void QuitAfterFailure(const std::string& why);
DialogAction QuitAfterFailureAction(std::string why);
// Why the boot chain quit after a failure, or empty.
const std::string& BootFailure() noexcept;
// A new boot starts with none.
void ClearBootFailure() noexcept;

// Stops start-up: logged as an error, bremhost exits non-zero.
void StopStartup(const std::string& why);

}  // namespace Brem

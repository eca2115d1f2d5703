#include "shell/boot_chain_support.hpp"

#include "lua_host/lua_component.hpp"
#include "platform/framework/log.hpp"
#include "shell/game_data_component.hpp"
#include "shell/native_ui_extension.hpp"

namespace Brem {

namespace {

std::string& FailureText() noexcept {
  static std::string text;
  return text;
}

}  // namespace

void ShowLoadingProgress(float progress, std::string_view key) {
  GameDataComponent* data = Game::GameData.Get();
  if (data == nullptr) {
    return;
  }
  if (LoadingForm* form = data->OpenLoadingUI().Get()) {
    form->SetProgress(progress, Localized(key), false);
  }
}

void OpenBootDialog(const std::shared_ptr<DialogParams>& params) {
  NativeUIExtension::OpenNativeDialog(Game::UI.Get(), params);
}

void OpenNetworkFailureDialog(const std::string& message, DialogAction retry) {
  auto params = std::make_shared<DialogParams>();
  params->Mode = 1;
  params->Title = Localized("NetworkFailed.Title");
  params->Message = Localized("UpdateResource.FailureMsg", message);
  params->ConfirmText = Localized("RetryButton");
  params->OnClickConfirm = std::move(retry);
  OpenBootDialog(params);
}

void QuitAfterFailure(const std::string& why) {
  if (FailureText().empty()) {
    FailureText() = why;
  }
  framework::Log::Error("bremhost: " + why + "; quitting");
  Game::Quit();
}

DialogAction QuitAfterFailureAction(std::string why) {
  return DialogAction::Make([why = std::move(why)](const std::string& /*user_data*/) { QuitAfterFailure(why); });
}

const std::string& BootFailure() noexcept {
  return FailureText();
}

void ClearBootFailure() noexcept {
  FailureText().clear();
}

void StopStartup(const std::string& why) {
  if (LuaComponent* lua = Game::Lua.Get()) {
    lua->FailStartup(why);
    return;
  }
  QuitAfterFailure(why);
}

}  // namespace Brem

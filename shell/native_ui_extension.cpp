/*
 * Passes dialog and loading screen calls on to the game data component, and drops them when
 * Game::GameData holds none.
 */
#include "shell/native_ui_extension.hpp"

#include "shell/game.hpp"
#include "shell/game_data_component.hpp"

namespace Brem {

void NativeUIExtension::OpenNativeDialog(framework::UIComponent* /*uiComponent*/,
                                         const std::shared_ptr<DialogParams>& dialogParams) {
  if (GameDataComponent* game_data = Game::GameData.Get()) {
    game_data->OpenDialog(dialogParams);
  }
}

engine::Handle<LoadingForm> NativeUIExtension::OpenLoadingUI(framework::UIComponent* /*uiComponent*/) {
  GameDataComponent* game_data = Game::GameData.Get();
  // The caller gets an empty handle when there is no game data, so it has to check the result
  // before use.
  return game_data != nullptr ? game_data->OpenLoadingUI() : engine::Handle<LoadingForm>{};
}

void NativeUIExtension::CloseLoadingUI() {
  if (GameDataComponent* game_data = Game::GameData.Get()) {
    game_data->CloseLoadingUI();
  }
}

}  // namespace Brem

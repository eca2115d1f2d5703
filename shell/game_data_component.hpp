#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/camera.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/color.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/text.hpp"
#include "platform/framework/framework_component.hpp"
#include "shell/build_info.hpp"
#include "shell/dialog_form.hpp"
#include "shell/dialog_params.hpp"
#include "shell/loading_form.hpp"
#include "shell/ui_fade_form.hpp"

namespace Brem {

// The templates of the three boot forms; none for a form the host has none of.
struct BootFormTemplates {
  std::optional<engine::SceneTemplate> loading;
  std::optional<engine::SceneTemplate> dialog;
  std::optional<engine::SceneTemplate> fade;
};

// What the boot chain needs before any resource pack is there: the build
// info, the default dictionary, the three boot forms and the two cameras. The
// two text assets are paths below the project folder (the project file's
// gameData section). Each form is made once, under Game.UI's transform, on
// first use, and then only shown and hidden.
class GameDataComponent final : public framework::FrameworkComponent {
 public:
  GameDataComponent() = default;
  GameDataComponent(std::filesystem::path project_folder, std::string build_info,
                    std::string default_dictionary, BootFormTemplates forms = {})
      : mDataTextAsset(std::move(build_info)),
        mDefaultDictionaryTextAsset(std::move(default_dictionary)),
        mLoadingFormAsset(std::move(forms.loading)),
        mDialogFormAsset(std::move(forms.dialog)),
        mFadeFormAsset(std::move(forms.fade)),
        project_folder_(std::move(project_folder)) {}

  std::string_view TypeName() const noexcept override { return "GameDataComponent"; }

  // Build info JSON and default dictionary XML; empty for none.
  std::string mDataTextAsset;
  std::string mDefaultDictionaryTextAsset;
  std::optional<engine::SceneTemplate> mLoadingFormAsset;
  std::optional<engine::SceneTemplate> mDialogFormAsset;
  std::optional<engine::SceneTemplate> mFadeFormAsset;
  // The camera of every UI canvas, for screen to UI conversions.
  engine::Handle<engine::Camera> UICamera;

  // The game's world camera, set by scripts.
  const engine::Handle<engine::Camera>& MainCamera() const noexcept { return main_camera_; }
  void SetMainCamera(engine::Handle<engine::Camera> camera) noexcept { main_camera_ = std::move(camera); }

  // The parsed build info; none before InitGameData or after a text that did
  // not parse.
  const std::shared_ptr<BuildInfo>& GetBuildInfo() const noexcept { return mBuildInfo; }

  // A flag kept for scripts.
  bool IsClientMode = false;

  // What InitGameData and InitDefaultDictionary use when the project names no
  // asset (the host's defaults); none by default.
  void SetHostDefaults(BuildInfo build_info, std::string dictionary) {
    default_build_info_ = std::move(build_info);
    default_dictionary_ = std::move(dictionary);
  }
  // Reads the build info, replacing what an earlier call read.
  void InitGameData();
  // Hands the default dictionary to Game.Localization's parser. Throws
  // std::logic_error without Game.Localization.
  void InitDefaultDictionary();

  // The live forms; none before their first use.
  const engine::Handle<LoadingForm>& mLoadingFormUI() const noexcept { return loading_form_; }
  // Scripts may hand the loading screen operations another form, or none.
  void SetLoadingFormUI(engine::Handle<LoadingForm> form) noexcept { loading_form_ = std::move(form); }
  const engine::Handle<DialogForm>& DialogUI() const noexcept { return dialog_form_; }
  const engine::Handle<UIFadeForm>& FadeUI() const noexcept { return fade_form_; }

  // Fits a form to the screen on the UI camera's canvas.
  void InitUIRectTransform(engine::Canvas* canvas, engine::RectTransform* rect) const;
  // The loading screen, shown; none without a template. The operations that
  // make a form throw std::logic_error without Game.UI, and
  // std::runtime_error when the template's root lacks the form.
  engine::Handle<LoadingForm> OpenLoadingUI();
  // Resets and hides the loading screen, if there is one.
  void CloseLoadingUI();
  // Shows the dialog with the record's content; nothing without a template.
  void OpenDialog(const std::shared_ptr<DialogParams>& dialogParams);
  void CloseDialog();
  // The fade form, neither shown nor fitted to the screen; none without a
  // template.
  engine::Handle<UIFadeForm> GetUIFadeForm();
  // The fade form's state, 0 without one.
  int GetFadeStatus();
  engine::Handle<UIFadeForm> FadeIn(float time, engine::Color color);
  engine::Handle<UIFadeForm> FadeOut(float time, engine::Color color);
  engine::Handle<UIFadeForm> FadeInOut(float inTime, engine::Color inColor, float outTime,
                                       engine::Color outColor);
  void SetFadeText(std::string text);
  engine::Handle<engine::Text> GetTipText();

 private:
  engine::Handle<engine::Camera> main_camera_;
  std::shared_ptr<BuildInfo> mBuildInfo;
  engine::Handle<LoadingForm> loading_form_;
  engine::Handle<DialogForm> dialog_form_;
  engine::Handle<UIFadeForm> fade_form_;
  engine::Handle<engine::Canvas> _canvas;
  std::filesystem::path project_folder_;
  std::optional<BuildInfo> default_build_info_;
  std::string default_dictionary_;
};

}  // namespace Brem

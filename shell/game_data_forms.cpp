// The boot forms' operations of the game data component.
#include <stdexcept>
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/ui_component.hpp"
#include "shell/game.hpp"
#include "shell/game_data_component.hpp"

namespace Brem {

namespace {

constexpr const char* kFadeSortingLayer = "UIOverlay";

// A new copy of the template under Game.UI's transform, with its form on its
// root. FORM_TYPE names the component in the error.
template <class Form>
Form& MakeForm(engine::World& world, const engine::SceneTemplate& asset, const char* form_type) {
  framework::UIComponent* ui = Game::UI.Get();
  if (ui == nullptr) {
    throw std::logic_error("the boot forms need Game.UI");
  }
  engine::GameObject& object = asset.Instantiate(world, &ui->GetTransform());
  Form* form = object.GetComponent<Form>();
  if (form == nullptr) {
    world.Destroy(object);
    throw std::runtime_error("template \"" + asset.Name() + "\" has no " + form_type + " on its root");
  }
  return *form;
}

void Show(engine::Component& form) {
  engine::GameObject& object = form.GetGameObject();
  if (!object.ActiveSelf()) {
    object.SetActive(true);
  }
}

}  // namespace

void GameDataComponent::InitUIRectTransform(engine::Canvas* canvas, engine::RectTransform* rect) const {
  if (canvas != nullptr) {
    canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(UICamera.Get());
    canvas->SetPlaneDistance(0.0f);
  }
  if (rect == nullptr) {
    return;
  }
  rect->ForceUpdateRectTransforms();
  rect->SetAnchorMin({0.0f, 0.0f});
  rect->SetAnchorMax({1.0f, 1.0f});
  rect->SetPivot({0.0f, 0.0f});
  rect->SetOffsetMin({0.0f, 0.0f});
  rect->SetOffsetMax({0.0f, 0.0f});
  rect->ForceUpdateRectTransforms();
}

engine::Handle<LoadingForm> GameDataComponent::OpenLoadingUI() {
  if (!mLoadingFormAsset) {
    return {};
  }
  if (LoadingForm* live = loading_form_.Get()) {
    Show(*live);
    return loading_form_;
  }
  LoadingForm& form = MakeForm<LoadingForm>(GetWorld(), *mLoadingFormAsset, "Brem.LoadingForm");
  loading_form_ = engine::MakeHandle(&form);
  Show(form);
  engine::GameObject& object = form.GetGameObject();
  InitUIRectTransform(object.GetComponent<engine::Canvas>(),
                      dynamic_cast<engine::RectTransform*>(&object.GetTransform()));
  return loading_form_;
}

void GameDataComponent::CloseLoadingUI() {
  LoadingForm* live = loading_form_.Get();
  if (!mLoadingFormAsset || live == nullptr) {
    return;
  }
  live->Reset();
  live->GetGameObject().SetActive(false);
}

void GameDataComponent::OpenDialog(const std::shared_ptr<DialogParams>& dialogParams) {
  if (!mDialogFormAsset) {
    return;
  }
  DialogForm* live = dialog_form_.Get();
  if (live != nullptr) {
    Show(*live);
  } else {
    DialogForm& form = MakeForm<DialogForm>(GetWorld(), *mDialogFormAsset, "Brem.DialogForm");
    dialog_form_ = engine::MakeHandle(&form);
    Show(form);
    engine::GameObject& object = form.GetGameObject();
    InitUIRectTransform(object.GetComponent<engine::Canvas>(),
                        dynamic_cast<engine::RectTransform*>(&object.GetTransform()));
    live = &form;
  }
  live->OnOpen(dialogParams);
}

void GameDataComponent::CloseDialog() {
  DialogForm* live = dialog_form_.Get();
  if (mDialogFormAsset && live != nullptr) {
    live->GetGameObject().SetActive(false);
  }
}

engine::Handle<UIFadeForm> GameDataComponent::GetUIFadeForm() {
  if (!fade_form_) {
    if (!mFadeFormAsset) {
      return {};
    }
    fade_form_ = engine::MakeHandle(&MakeForm<UIFadeForm>(GetWorld(), *mFadeFormAsset, "Brem.UIFadeForm"));
  }
  if (!_canvas) {
    _canvas = engine::MakeHandle(fade_form_->GetGameObject().GetComponent<engine::Canvas>());
  }
  engine::Canvas* canvas = _canvas.Get();
  if (canvas != nullptr && canvas->WorldCamera() == nullptr) {
    canvas->SetWorldCamera(UICamera.Get());
    canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    canvas->SetPlaneDistance(0.0f);
    canvas->SetSortingLayerName(kFadeSortingLayer);
  }
  return fade_form_;
}

int GameDataComponent::GetFadeStatus() {
  const UIFadeForm* fade = GetUIFadeForm().Get();
  return fade != nullptr ? fade->GetFadeStatus() : 0;
}

engine::Handle<UIFadeForm> GameDataComponent::FadeIn(float time, engine::Color color) {
  auto fade = GetUIFadeForm();
  if (fade) {
    fade->FadeIn(time, color);
  }
  return fade;
}

engine::Handle<UIFadeForm> GameDataComponent::FadeOut(float time, engine::Color color) {
  auto fade = GetUIFadeForm();
  if (fade) {
    fade->FadeOut(time, color);
  }
  return fade;
}

engine::Handle<UIFadeForm> GameDataComponent::FadeInOut(float inTime, engine::Color inColor, float outTime,
                                                        engine::Color outColor) {
  auto fade = GetUIFadeForm();
  if (fade) {
    fade->FadeInOut(inTime, inColor, outTime, outColor);
  }
  return fade;
}

void GameDataComponent::SetFadeText(std::string text) {
  if (auto fade = GetUIFadeForm()) {
    fade->SetText(std::move(text));
  }
}

engine::Handle<engine::Text> GameDataComponent::GetTipText() {
  const auto fade = GetUIFadeForm();
  return fade ? fade->GetTipText() : engine::Handle<engine::Text>{};
}

}  // namespace Brem

#include "shell/boot_form_exports.hpp"

#include <utility>
#include <vector>

#include "platform/engine/component_types.hpp"
#include "platform/scripting/class_builder.hpp"
#include "shell/dialog_form.hpp"
#include "shell/dialog_params.hpp"
#include "shell/loading_form.hpp"
#include "shell/native_ui_extension.hpp"
#include "shell/ui_fade_form.hpp"

namespace Brem {

namespace {

using engine::ComponentTypes;
using engine::GameObject;
using engine::Handle;
using engine::kNullable;

// A template reference to the member's target type.
template <class Form, class Target>
auto SetReference(Handle<Target> Form::*member) {
  return [member](Form& form, Target* target) { form.*member = engine::MakeHandle(target); };
}

template <class Form, class Target>
auto SetReferences(std::vector<Handle<Target>> Form::*member) {
  return [member](Form& form, std::vector<Target*> targets) {
    std::vector<Handle<Target>> handles;
    handles.reserve(targets.size());
    for (Target* target : targets) {
      handles.push_back(engine::MakeHandle(target));
    }
    form.*member = std::move(handles);
  };
}

void RegisterComponentTypes() {
  ComponentTypes::Register<LoadingForm>("Brem.LoadingForm")
      .Reference<engine::Text>("mDescriptionText", SetReference(&LoadingForm::mDescriptionText), kNullable)
      .Reference<engine::Slider>("mProgressSlider", SetReference(&LoadingForm::mProgressSlider), kNullable)
      .Reference<engine::Text>("mTipsText", SetReference(&LoadingForm::mTipsText), kNullable)
      .Reference<engine::Text>("AutoTxt", SetReference(&LoadingForm::AutoTxt), kNullable)
      .Reference<engine::Slider>("AutoSlider", SetReference(&LoadingForm::AutoSlider), kNullable)
      .Property<engine::Vector2>("AutoTimeRange",
                                 [](LoadingForm& form, engine::Vector2 range) { form.AutoTimeRange = range; })
      .Reference<engine::Text>("versionText", SetReference(&LoadingForm::versionText), kNullable)
      .Reference<GameObject>("bg_cn", SetReference(&LoadingForm::bg_cn), kNullable)
      .Reference<GameObject>("bg_tr", SetReference(&LoadingForm::bg_tr), kNullable)
      .Reference<GameObject>("bg_jp", SetReference(&LoadingForm::bg_jp), kNullable)
      .Reference<GameObject>("bg_kr", SetReference(&LoadingForm::bg_kr), kNullable)
      .Reference<GameObject>("bg_en", SetReference(&LoadingForm::bg_en), kNullable)
      .Reference<GameObject>("cn_notice", SetReference(&LoadingForm::cn_notice), kNullable)
      .Property<std::string>("AutoProcessText", [](LoadingForm& form, std::string text) {
        form.AutoProcessText = std::move(text);
      });
  ComponentTypes::Register<DialogForm>("Brem.DialogForm")
      .Reference<engine::Text>("mTitleText", SetReference(&DialogForm::mTitleText), kNullable)
      .Reference<engine::Text>("mMessageText", SetReference(&DialogForm::mMessageText), kNullable)
      .ReferenceArray<GameObject>("mModeObjects", SetReferences(&DialogForm::mModeObjects))
      .ReferenceArray<engine::Text>("mConfirmTexts", SetReferences(&DialogForm::mConfirmTexts))
      .ReferenceArray<engine::Text>("mCancelTexts", SetReferences(&DialogForm::mCancelTexts))
      .ReferenceArray<engine::Text>("mOtherTexts", SetReferences(&DialogForm::mOtherTexts))
      .Method("OnConfirmButtonClick", &DialogForm::OnConfirmButtonClick)
      .Method("OnCancelButtonClick", &DialogForm::OnCancelButtonClick)
      .Method("OnOtherButtonClick", &DialogForm::OnOtherButtonClick);
  ComponentTypes::Register<UIFadeForm>("Brem.UIFadeForm")
      .Reference<engine::Image>("mBG", SetReference(&UIFadeForm::mBG), kNullable)
      .Reference<engine::Text>("mTip", SetReference(&UIFadeForm::mTip), kNullable);
}

void RegisterScriptTypes() {
  scripting::Class<DialogParams>("Brem.DialogParams")
      .Constructor<>()
      .Field("Mode", &DialogParams::Mode)
      .Field("Title", &DialogParams::Title)
      .Field("Message", &DialogParams::Message)
      .Field("PauseGame", &DialogParams::PauseGame)
      .Field("ConfirmText", &DialogParams::ConfirmText)
      .Field("OnClickConfirm", &DialogParams::OnClickConfirm)
      .Field("CancelText", &DialogParams::CancelText)
      .Field("OnClickCancel", &DialogParams::OnClickCancel)
      .Field("OtherText", &DialogParams::OtherText)
      .Field("OnClickOther", &DialogParams::OnClickOther)
      .Field("UserData", &DialogParams::UserData);
  scripting::Enum<UIFadeState>("Brem.UIFadeState")
      .Value("None", UIFadeState::None)
      .Value("FadeIning", UIFadeState::FadeIning)
      .Value("FadeIn", UIFadeState::FadeIn)
      .Value("FadeOuting", UIFadeState::FadeOuting);
  scripting::Class<LoadingForm>("Brem.LoadingForm")
      .Base<engine::Component>()
      .Field("mDescriptionText", &LoadingForm::mDescriptionText)
      .Field("mProgressSlider", &LoadingForm::mProgressSlider)
      .Field("mTipsText", &LoadingForm::mTipsText)
      .Field("AutoTxt", &LoadingForm::AutoTxt)
      .Field("AutoSlider", &LoadingForm::AutoSlider)
      .Field("AutoTimeRange", &LoadingForm::AutoTimeRange)
      .Field("versionText", &LoadingForm::versionText)
      .Field("bg_cn", &LoadingForm::bg_cn)
      .Field("bg_tr", &LoadingForm::bg_tr)
      .Field("bg_jp", &LoadingForm::bg_jp)
      .Field("bg_kr", &LoadingForm::bg_kr)
      .Field("bg_en", &LoadingForm::bg_en)
      .Field("cn_notice", &LoadingForm::cn_notice)
      .Field("setProgressDelegate", &LoadingForm::setProgressDelegate)
      .Field("resetDelegate", &LoadingForm::resetDelegate)
      .Field("AutoProcessText", &LoadingForm::AutoProcessText)
      .Method("OnAutoDone", &LoadingForm::OnAutoDone)
      .Method("OnAutoUpdate", &LoadingForm::OnAutoUpdate)
      .Method("SetAutoProgress", &LoadingForm::SetAutoProgress)
      .Method("SetProgress", &LoadingForm::SetProgress)
      .Method("Reset", &LoadingForm::Reset)
      .Method("SetVersion", &LoadingForm::SetVersion);
  scripting::Class<DialogForm>("Brem.DialogForm")
      .Base<engine::Component>()
      .Property("DialogMode", [](const DialogForm& self) { return self.DialogMode(); })
      .Property("PauseGame", [](const DialogForm& self) { return self.PauseGame(); })
      .Property("UserData", [](const DialogForm& self) { return self.UserData(); })
      .Method("OnOpen", &DialogForm::OnOpen)
      .Method("OnConfirmButtonClick", &DialogForm::OnConfirmButtonClick)
      .Method("OnCancelButtonClick", &DialogForm::OnCancelButtonClick)
      .Method("OnOtherButtonClick", &DialogForm::OnOtherButtonClick);
  scripting::Class<UIFadeForm>("Brem.UIFadeForm")
      .Base<engine::Component>()
      .Field("FadeInTime", &UIFadeForm::FadeInTime)
      .Field("FadeOutTime", &UIFadeForm::FadeOutTime)
      .Field("FadeInColor", &UIFadeForm::FadeInColor)
      .Field("FadeOutColor", &UIFadeForm::FadeOutColor)
      .Field("CurTime", &UIFadeForm::CurTime)
      .Method("FadeIn", &UIFadeForm::FadeIn)
      .Method("FadeOut", &UIFadeForm::FadeOut)
      .Method("FadeInOut", &UIFadeForm::FadeInOut)
      .Method("SetCurColor", &UIFadeForm::SetCurColor)
      .Method("SetText", &UIFadeForm::SetText)
      .Method("GetTipText", &UIFadeForm::GetTipText)
      .Method("GetFadeStatus", &UIFadeForm::GetFadeStatus);
  scripting::StaticClass("Brem.NativeUIExtension")
      .Static("OpenNativeDialog", &NativeUIExtension::OpenNativeDialog)
      .Static("OpenLoadingUI", &NativeUIExtension::OpenLoadingUI)
      .Static("CloseLoadingUI", &NativeUIExtension::CloseLoadingUI);
}

}  // namespace

void RegisterBootFormExports() {
  RegisterComponentTypes();
  RegisterScriptTypes();
}

}  // namespace Brem

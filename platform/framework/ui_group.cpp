#include "platform/framework/ui_group.hpp"

#include <algorithm>
#include <exception>

#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

void NotifyUIForm(const UIFormLogic& form, std::string_view notification, const std::function<void()>& call) {
  const std::string name = form.FindGameObject() != nullptr ? form.Name() : form.UIFormAssetName();
  try {
    call();
  } catch (const std::exception& error) {
    Log::Error(Format("UI form '{0}' failed in {1}: {2}", name, notification, error.what()));
  }
}

UIGroup::UIGroup(std::string name, int depth, UIGroupHelper& helper)
    : name_(std::move(name)), depth_(depth), helper_(engine::MakeHandle(&helper)) {
  helper.SetDepth(depth_);
}

void UIGroup::SetDepth(int depth) {
  if (depth == depth_) {
    return;
  }
  depth_ = depth;
  if (UIGroupHelper* helper = helper_.Get()) {
    helper->SetDepth(depth_);
  }
  Refresh();
}

void UIGroup::SetPause(bool pause) {
  if (pause == pause_) {
    return;
  }
  pause_ = pause;
  Refresh();
}

UIFormLogic* UIGroup::CurrentUIForm() const noexcept {
  for (const auto& form : forms_) {
    if (UIFormLogic* live = form.Get()) {
      return live;
    }
  }
  return nullptr;
}

std::vector<UIFormLogic*> UIGroup::GetAllUIForms() const {
  std::vector<UIFormLogic*> forms;
  for (const auto& form : forms_) {
    if (UIFormLogic* live = form.Get()) {
      forms.push_back(live);
    }
  }
  return forms;
}

std::size_t UIGroup::UIFormCount() const noexcept {
  return static_cast<std::size_t>(
      std::count_if(forms_.begin(), forms_.end(), [](const auto& form) { return !!form; }));
}

bool UIGroup::HasUIForm(const UIFormLogic& form) const noexcept {
  return std::any_of(forms_.begin(), forms_.end(), [&form](const auto& held) { return held.Get() == &form; });
}

void UIGroup::AddUIForm(UIFormLogic& form) { forms_.insert(forms_.begin(), engine::MakeHandle(&form)); }

void UIGroup::RemoveUIForm(const UIFormLogic& form) {
  std::erase_if(forms_, [&form](const auto& held) { return held.Get() == &form || !held; });
}

void UIGroup::MoveToTop(UIFormLogic& form) {
  RemoveUIForm(form);
  AddUIForm(form);
}

void UIGroup::Refresh() {
  if (refreshing_) {
    refresh_again_ = true;
    return;
  }
  refreshing_ = true;
  do {
    refresh_again_ = false;
    RefreshOnce();
  } while (refresh_again_);
  refreshing_ = false;
}

void UIGroup::RefreshOnce() {
  // A form whose object was destroyed holds no place.
  std::erase_if(forms_, [](const auto& held) { return !held; });
  const std::vector<engine::Handle<UIFormLogic>> forms = forms_;
  bool pause = pause_;
  bool cover = false;
  int depth = static_cast<int>(forms.size());
  // Each step looks again whether the form is still here: the notifications
  // before it may have closed it.
  const auto here = [this](const engine::Handle<UIFormLogic>& form) { return form && HasUIForm(*form.Get()); };
  for (const auto& handle : forms) {
    const int depth_in_group = depth--;
    if (!here(handle)) {
      continue;
    }
    UIFormLogic& form = *handle.Get();
    NotifyUIForm(form, "OnDepthChanged", [&] { form.OnDepthChanged(depth_, depth_in_group); });
    if (!here(handle)) {
      continue;
    }
    if (pause) {
      if (!form.covered_) {
        form.covered_ = true;
        NotifyUIForm(form, "OnCover", [&] { form.OnCover(); });
      }
      if (here(handle) && !form.paused_) {
        form.paused_ = true;
        NotifyUIForm(form, "OnPause", [&] { form.OnPause(); });
      }
      continue;
    }
    if (form.paused_) {
      form.paused_ = false;
      NotifyUIForm(form, "OnResume", [&] { form.OnResume(); });
      if (!here(handle)) {
        continue;
      }
    }
    if (form.pause_covered_) {
      pause = true;
    }
    if (cover) {
      if (!form.covered_) {
        form.covered_ = true;
        NotifyUIForm(form, "OnCover", [&] { form.OnCover(); });
      }
    } else {
      if (form.covered_) {
        form.covered_ = false;
        NotifyUIForm(form, "OnReveal", [&] { form.OnReveal(); });
      }
      cover = true;
    }
  }
}

}  // namespace framework

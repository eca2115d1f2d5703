#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/framework/ui_form_logic.hpp"

namespace framework {

// A UI group: a depth among the groups and its open forms, the top first.
// Refresh hands each form its depth (1 at the bottom) and its pause and cover
// states: every form below one that pauses covered forms is paused, every
// form below the top one is covered. Notifications may open and close forms:
// a refresh asked for meanwhile runs once the current one ends.
class UIGroup {
 public:
  UIGroup(std::string name, int depth, UIGroupHelper& helper);

  const std::string& Name() const noexcept { return name_; }
  int Depth() const noexcept { return depth_; }
  void SetDepth(int depth);
  bool Pause() const noexcept { return pause_; }
  void SetPause(bool pause);
  UIGroupHelper* Helper() const noexcept { return helper_.Get(); }
  // Forms destroyed meanwhile are left out.
  std::size_t UIFormCount() const noexcept;
  // The top form, or null.
  UIFormLogic* CurrentUIForm() const noexcept;
  // Top first; forms destroyed meanwhile are left out.
  std::vector<UIFormLogic*> GetAllUIForms() const;
  bool HasUIForm(const UIFormLogic& form) const noexcept;

 private:
  friend class UIComponent;
  void AddUIForm(UIFormLogic& form);
  void RemoveUIForm(const UIFormLogic& form);
  void MoveToTop(UIFormLogic& form);
  void Refresh();
  void RefreshOnce();

  std::string name_;
  int depth_;
  bool pause_ = false;
  engine::Handle<UIGroupHelper> helper_;
  std::vector<engine::Handle<UIFormLogic>> forms_;
  bool refreshing_ = false;
  bool refresh_again_ = false;
};

}  // namespace framework

namespace framework {

// Runs one notification of FORM; an error escaping it is logged, so the
// manager's bookkeeping around it always completes.
void NotifyUIForm(const UIFormLogic& form, std::string_view notification, const std::function<void()>& call);

}  // namespace framework

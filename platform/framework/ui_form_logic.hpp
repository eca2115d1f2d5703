#pragma once

#include <any>
#include <string>
#include <string_view>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"

namespace framework {

// OBJECT and every descendant, inactive ones too, on LAYER.
void SetLayerRecursively(engine::GameObject& object, int layer);

// The behaviour of a UI form, on the root of the form's instance. The UI
// manager drives it through the notifications below; a form logic that
// overrides one calls the base first. Pause and resume change nothing here:
// a paused form stays visible (a form that should vanish under another hides
// itself).
class UIFormLogic : public engine::Component {
 public:
  std::string_view TypeName() const noexcept override { return "UIFormLogic"; }

  // The form's name: its scene object's, the last part of its asset's name.
  const std::string& Name() const;
  int SerialId() const noexcept { return serial_id_; }
  const std::string& UIFormAssetName() const noexcept { return asset_name_; }
  const std::string& UIGroupName() const noexcept { return group_name_; }
  // 1 at the bottom of its group, the count of the group's forms at the top.
  int DepthInUIGroup() const noexcept { return depth_in_group_; }
  bool PauseCoveredUIForm() const noexcept { return pause_covered_; }
  // Open (between the open and the close notifications).
  bool Available() const noexcept { return available_; }
  // The framework's visibility switch: activates or deactivates the object.
  bool Visible() const;
  void SetVisible(bool visible);

 protected:
  friend class UIComponent;
  friend class UIGroup;

  // Once per instance, before its first open.
  virtual void OnInit(const std::any& user_data);
  virtual void OnRecycle() {}
  virtual void OnOpen(const std::any& user_data);
  virtual void OnClose(bool is_shutdown, const std::any& user_data);
  virtual void OnPause() {}
  virtual void OnResume() {}
  virtual void OnCover() {}
  virtual void OnReveal() {}
  virtual void OnRefocus(const std::any& /*user_data*/) {}
  virtual void OnUpdate(float /*elapse_seconds*/, float /*real_elapse_seconds*/) {}
  virtual void OnDepthChanged(int /*ui_group_depth*/, int depth_in_ui_group) { depth_in_group_ = depth_in_ui_group; }

 private:
  int serial_id_ = 0;
  std::string asset_name_;
  std::string group_name_;
  int depth_in_group_ = 0;
  bool pause_covered_ = false;
  bool available_ = false;
  bool paused_ = false;
  bool covered_ = false;
  int original_layer_ = 0;
};

// The behaviour of a UI group's object; the manager sets its depth.
class UIGroupHelper : public engine::Component {
 public:
  std::string_view TypeName() const noexcept override { return "UIGroupHelper"; }
  virtual void SetDepth(int depth) { depth_ = depth; }
  int Depth() const noexcept { return depth_; }

 private:
  int depth_ = 0;
};

}  // namespace framework

#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/framework_component.hpp"
#include "platform/framework/ui_form_logic.hpp"
#include "platform/framework/ui_group.hpp"
#include "platform/framework/ui_settings.hpp"

namespace framework {

class ObjectPool;

// The UI manager; its transform is the parent of the boot forms and of the
// UI groups' objects. A form opens from a template asset, loaded through the
// resource manager's asynchronous loading, as an instance named after the
// asset (the last part of its name, without extension) under its group's
// object. A closed form's instance goes to the object pool "UI Instance
// Pool" and serves the next open of the same asset, in the same call.
//
// Notification order: OnInit (new instances only), OnOpen, then the group's
// refresh (OnDepthChanged to every form of the group, top first, and the
// cover, reveal, pause and resume that follow); RefocusUIForm: OnRefocus,
// then the refresh; CloseUIForm: OnClose, the refresh, OnRecycle. Main
// thread only.
class UIComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "UIComponent"; }
  static constexpr std::string_view kInstancePoolName = "UI Instance Pool";

  // The groups of the settings are added; a group already present keeps its
  // depth.
  void ApplySettings(const UISettings& settings);
  // Makes the helper of a new group's object (default: a plain
  // UIGroupHelper), and the form logic of an instance whose root has none.
  using GroupHelperFactory = std::function<UIGroupHelper&(engine::GameObject& group_object)>;
  using FormLogicFactory = std::function<UIFormLogic&(engine::GameObject& instance)>;
  void SetUIGroupHelperFactory(GroupHelperFactory factory) { group_helper_factory_ = std::move(factory); }
  void SetUIFormLogicFactory(FormLogicFactory factory) { form_logic_factory_ = std::move(factory); }

  // False, adding nothing, for an empty name or one already present.
  bool AddUIGroup(std::string name, int depth = 0);
  bool HasUIGroup(std::string_view name) const noexcept { return GetUIGroup(name) != nullptr; }
  UIGroup* GetUIGroup(std::string_view name) const noexcept;
  std::vector<UIGroup*> GetAllUIGroups() const;
  std::size_t UIGroupCount() const noexcept { return groups_.size(); }

  // Returns the form's serial id. Throws std::invalid_argument for an empty
  // asset name or an unknown group. A load failure, or a template without a
  // form logic, is logged as an error and the serial id comes to nothing.
  int OpenUIForm(std::string asset_name, std::string_view group_name, int priority = 0,
                 bool pause_covered_ui_form = false, std::any user_data = {});
  bool IsLoadingUIForm(int serial_id) const noexcept;
  bool HasUIForm(int serial_id) const noexcept { return GetUIForm(serial_id) != nullptr; }
  // The open form of that serial id, or null.
  UIFormLogic* GetUIForm(int serial_id) const noexcept;
  std::vector<UIFormLogic*> GetAllLoadedUIForms() const;
  // A serial id still loading is dropped: nothing opens when its template
  // arrives. False for a serial id neither loading nor open.
  bool CloseUIForm(int serial_id, std::any user_data = {});
  bool CloseUIForm(UIFormLogic& form, std::any user_data = {});
  void CloseAllLoadedUIForms(std::any user_data = {});
  void CloseAllLoadingUIForms();
  // Brings an open form to the top of its group. False for a form not open.
  bool RefocusUIForm(UIFormLogic& form, std::any user_data = {});

 protected:
  void Update() override;
  void OnShutdown() override;

 private:
  struct Loading {
    int serial_id = 0;
    std::string asset_name;
    std::string group_name;
    bool pause_covered = false;
    std::any user_data;
  };
  ObjectPool& InstancePool();
  // Instance-pool entries whose objects were destroyed (an open form's
  // included) are dropped, so the pool's counts are of live instances.
  void DropDeadInstances();
  UIGroup* GroupOf(const UIFormLogic& form) const noexcept;
  void OnTemplateLoaded(int serial_id, const std::shared_ptr<engine::Object>& asset);
  void OnTemplateFailed(int serial_id, const std::string& asset_name, const std::string& message);
  UIFormLogic* MakeInstance(const std::string& asset_name, const std::shared_ptr<engine::Object>& asset,
                            UIGroup& group);
  void Open(UIFormLogic& form, int serial_id, const std::string& asset_name, UIGroup& group, bool pause_covered,
            bool is_new, const std::any& user_data);
  void Close(UIFormLogic& form, bool is_shutdown, const std::any& user_data);

  std::vector<std::unique_ptr<UIGroup>> groups_;
  std::vector<Loading> loading_;
  UISettings settings_;
  GroupHelperFactory group_helper_factory_;
  FormLogicFactory form_logic_factory_;
  int serial_ = 0;
};

}  // namespace framework

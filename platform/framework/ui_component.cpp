#include "platform/framework/ui_component.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/engine/rect_transform.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/loaded_assets.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/object_pool_component.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

namespace {

// A form instance in the instance pool; dropping it destroys its object.
class UIFormInstance final : public ObjectBase {
 public:
  UIFormInstance(std::string asset_name, engine::GameObject& object)
      : ObjectBase(std::move(asset_name), engine::MakeHandle(&object)) {}

 protected:
  void Release(bool /*is_shutdown*/) override {
    if (engine::GameObject* object = std::any_cast<engine::Handle<engine::GameObject>>(Target()).Get()) {
      engine::Destroy(*object);
    }
  }
};

std::string InstanceName(const std::string& asset_name) {
  std::string name = std::filesystem::path(asset_name).stem().string();
  return name.empty() ? asset_name : name;
}

}  // namespace

void UIComponent::ApplySettings(const UISettings& settings) {
  settings_ = settings;
  for (const UIGroupSetting& group : settings.groups) {
    AddUIGroup(group.name, group.depth);
  }
  // The pool is made at the first open (the object-pool manager registers
  // when the boot root activates); one made already takes the settings now.
  auto* pools = GameEntry::GetComponent<ObjectPoolComponent>();
  if (ObjectPool* pool = pools != nullptr ? pools->GetObjectPool(kInstancePoolName) : nullptr) {
    pool->SetCapacity(settings.instance_capacity);
    pool->SetExpireTime(settings.instance_expire_time);
  }
}

bool UIComponent::AddUIGroup(std::string name, int depth) {
  if (name.empty() || HasUIGroup(name)) {
    return false;
  }
  engine::GameObject& object = GetWorld().CreateGameObject("UI Group - " + name, &GetTransform());
  object.AddComponent<engine::RectTransform>();
  UIGroupHelper& helper =
      group_helper_factory_ ? group_helper_factory_(object) : object.AddComponent<UIGroupHelper>();
  groups_.push_back(std::make_unique<UIGroup>(std::move(name), depth, helper));
  return true;
}

UIGroup* UIComponent::GetUIGroup(std::string_view name) const noexcept {
  const auto at =
      std::find_if(groups_.begin(), groups_.end(), [name](const auto& group) { return group->Name() == name; });
  return at == groups_.end() ? nullptr : at->get();
}

std::vector<UIGroup*> UIComponent::GetAllUIGroups() const {
  std::vector<UIGroup*> groups;
  for (const auto& group : groups_) {
    groups.push_back(group.get());
  }
  return groups;
}

int UIComponent::OpenUIForm(std::string asset_name, std::string_view group_name, int priority,
                            bool pause_covered_ui_form, std::any user_data) {
  if (asset_name.empty()) {
    throw std::invalid_argument("a UI form opens from an asset name");
  }
  UIGroup* group = GetUIGroup(group_name);
  if (group == nullptr) {
    throw std::invalid_argument("UI group '" + std::string(group_name) + "' does not exist");
  }
  if (group->Helper() == nullptr) {
    throw std::invalid_argument("UI group '" + std::string(group_name) + "' has lost its object");
  }
  const int serial_id = ++serial_;
  DropDeadInstances();
  if (ObjectBase* pooled = InstancePool().Spawn(asset_name)) {
    auto* object = std::any_cast<engine::Handle<engine::GameObject>>(pooled->Target()).Get();
    UIFormLogic* form = object != nullptr ? object->GetComponent<UIFormLogic>() : nullptr;
    if (form != nullptr) {
      object->GetTransform().SetParent(&group->Helper()->GetTransform(), false);
      Open(*form, serial_id, asset_name, *group, pause_covered_ui_form, false, user_data);
      return serial_id;
    }
    InstancePool().Unspawn(*pooled);
  }
  loading_.push_back(Loading{serial_id, asset_name, std::string(group_name), pause_covered_ui_form,
                             std::move(user_data)});
  auto* resources = GameEntry::GetComponent<ResourceComponent>();
  if (resources == nullptr) {
    OnTemplateFailed(serial_id, asset_name, "there is no resource manager");
    return serial_id;
  }
  LoadAssetCallbacks callbacks;
  callbacks.success = [self = engine::MakeHandle(this), serial_id](const std::string&,
                                                                    const std::shared_ptr<engine::Object>& asset,
                                                                    float, const std::any&) {
    if (UIComponent* ui = self.Get()) {
      ui->OnTemplateLoaded(serial_id, asset);
    }
  };
  callbacks.failure = [self = engine::MakeHandle(this), serial_id](const std::string& name, LoadResourceStatus,
                                                                    const std::string& message, const std::any&) {
    if (UIComponent* ui = self.Get()) {
      ui->OnTemplateFailed(serial_id, name, message);
    }
  };
  resources->LoadAsset(std::move(asset_name), AssetType::Template, priority, std::move(callbacks));
  return serial_id;
}

bool UIComponent::IsLoadingUIForm(int serial_id) const noexcept {
  return std::any_of(loading_.begin(), loading_.end(),
                     [serial_id](const Loading& loading) { return loading.serial_id == serial_id; });
}

UIFormLogic* UIComponent::GetUIForm(int serial_id) const noexcept {
  for (const auto& group : groups_) {
    for (UIFormLogic* form : group->GetAllUIForms()) {
      if (form->serial_id_ == serial_id) {
        return form;
      }
    }
  }
  return nullptr;
}

std::vector<UIFormLogic*> UIComponent::GetAllLoadedUIForms() const {
  std::vector<UIFormLogic*> forms;
  for (const auto& group : groups_) {
    for (UIFormLogic* form : group->GetAllUIForms()) {
      forms.push_back(form);
    }
  }
  return forms;
}

bool UIComponent::CloseUIForm(int serial_id, std::any user_data) {
  const auto loading = std::find_if(loading_.begin(), loading_.end(),
                                    [serial_id](const Loading& entry) { return entry.serial_id == serial_id; });
  if (loading != loading_.end()) {
    loading_.erase(loading);
    return true;
  }
  UIFormLogic* form = GetUIForm(serial_id);
  if (form == nullptr) {
    return false;
  }
  Close(*form, false, user_data);
  return true;
}

bool UIComponent::CloseUIForm(UIFormLogic& form, std::any user_data) {
  if (GroupOf(form) == nullptr) {
    return false;
  }
  Close(form, false, user_data);
  return true;
}

void UIComponent::CloseAllLoadedUIForms(std::any user_data) {
  std::vector<engine::Handle<UIFormLogic>> forms;
  for (UIFormLogic* form : GetAllLoadedUIForms()) {
    forms.push_back(engine::MakeHandle(form));
  }
  for (const auto& form : forms) {
    if (UIFormLogic* live = form.Get(); live != nullptr && GroupOf(*live) != nullptr) {
      Close(*live, false, user_data);
    }
  }
}

void UIComponent::CloseAllLoadingUIForms() { loading_.clear(); }

bool UIComponent::RefocusUIForm(UIFormLogic& form, std::any user_data) {
  UIGroup* group = GroupOf(form);
  if (group == nullptr) {
    return false;
  }
  group->MoveToTop(form);
  NotifyUIForm(form, "OnRefocus", [&] { form.OnRefocus(user_data); });
  group->Refresh();
  return true;
}

void UIComponent::Update() {
  DropDeadInstances();
  const engine::FrameTime& time = GetWorld().GetTime();
  std::vector<engine::Handle<UIFormLogic>> forms;
  for (UIFormLogic* form : GetAllLoadedUIForms()) {
    forms.push_back(engine::MakeHandle(form));
  }
  // A form closed by an earlier one's update is skipped.
  for (const auto& form : forms) {
    if (UIFormLogic* live = form.Get(); live != nullptr && GroupOf(*live) != nullptr) {
      NotifyUIForm(*live, "OnUpdate", [&] { live->OnUpdate(time.delta_time, time.unscaled_delta_time); });
    }
  }
}

void UIComponent::OnShutdown() {
  loading_.clear();
  std::vector<engine::Handle<UIFormLogic>> forms;
  for (UIFormLogic* form : GetAllLoadedUIForms()) {
    forms.push_back(engine::MakeHandle(form));
  }
  for (const auto& form : forms) {
    if (UIFormLogic* live = form.Get(); live != nullptr && GroupOf(*live) != nullptr) {
      Close(*live, true, {});
    }
  }
  if (auto* pools = GameEntry::GetComponent<ObjectPoolComponent>()) {
    pools->DestroyObjectPool(kInstancePoolName);
  }
  groups_.clear();
}

ObjectPool& UIComponent::InstancePool() {
  auto* pools = GameEntry::GetComponent<ObjectPoolComponent>();
  if (pools == nullptr) {
    throw std::logic_error("the UI manager needs the object-pool manager");
  }
  if (ObjectPool* pool = pools->GetObjectPool(kInstancePoolName)) {
    return *pool;
  }
  return pools->CreateSingleSpawnObjectPool(std::string(kInstancePoolName), settings_.instance_capacity,
                                            settings_.instance_expire_time);
}

void UIComponent::DropDeadInstances() {
  auto* pools = GameEntry::GetComponent<ObjectPoolComponent>();
  if (ObjectPool* pool = pools != nullptr ? pools->GetObjectPool(kInstancePoolName) : nullptr) {
    pool->ReleaseWhere([](const ObjectBase& instance) {
      const auto* object = std::any_cast<engine::Handle<engine::GameObject>>(&instance.Target());
      return object != nullptr && !*object;
    });
  }
}

UIGroup* UIComponent::GroupOf(const UIFormLogic& form) const noexcept {
  for (const auto& group : groups_) {
    if (group->HasUIForm(form)) {
      return group.get();
    }
  }
  return nullptr;
}

void UIComponent::OnTemplateLoaded(int serial_id, const std::shared_ptr<engine::Object>& asset) {
  const auto at = std::find_if(loading_.begin(), loading_.end(),
                               [serial_id](const Loading& entry) { return entry.serial_id == serial_id; });
  if (at == loading_.end()) {
    return;  // closed while it loaded
  }
  Loading loading = std::move(*at);
  loading_.erase(at);
  UIGroup* group = GetUIGroup(loading.group_name);
  if (group == nullptr) {
    return;
  }
  if (UIFormLogic* form = MakeInstance(loading.asset_name, asset, *group)) {
    Open(*form, serial_id, loading.asset_name, *group, loading.pause_covered, true, loading.user_data);
  }
}

void UIComponent::OnTemplateFailed(int serial_id, const std::string& asset_name, const std::string& message) {
  std::erase_if(loading_, [serial_id](const Loading& entry) { return entry.serial_id == serial_id; });
  Log::Error(Format("Open UI form '{0}' failed: {1}", asset_name, message));
}

UIFormLogic* UIComponent::MakeInstance(const std::string& asset_name, const std::shared_ptr<engine::Object>& asset,
                                       UIGroup& group) {
  const auto* loaded = dynamic_cast<const TemplateAsset*>(asset.get());
  if (loaded == nullptr) {
    Log::Error(Format("Open UI form '{0}' failed: the asset is no template", asset_name));
    return nullptr;
  }
  if (group.Helper() == nullptr) {
    Log::Error(Format("Open UI form '{0}' failed: UI group '{1}' has lost its object", asset_name, group.Name()));
    return nullptr;
  }
  engine::GameObject& object = loaded->Template().Instantiate(GetWorld(), &group.Helper()->GetTransform());
  object.SetName(InstanceName(asset_name));
  UIFormLogic* form = object.GetComponent<UIFormLogic>();
  if (form == nullptr && form_logic_factory_) {
    form = &form_logic_factory_(object);
  }
  if (form == nullptr) {
    Log::Error(Format("Open UI form '{0}' failed: the template has no form logic", asset_name));
    engine::Destroy(object);
    return nullptr;
  }
  InstancePool().Register(std::make_unique<UIFormInstance>(asset_name, object), true);
  return form;
}

void UIComponent::Open(UIFormLogic& form, int serial_id, const std::string& asset_name, UIGroup& group,
                       bool pause_covered, bool is_new, const std::any& user_data) {
  form.serial_id_ = serial_id;
  form.asset_name_ = asset_name;
  form.group_name_ = group.Name();
  form.pause_covered_ = pause_covered;
  form.paused_ = false;
  form.covered_ = false;
  const engine::Handle<UIFormLogic> handle = engine::MakeHandle(&form);
  if (is_new) {
    NotifyUIForm(form, "OnInit", [&] { form.OnInit(user_data); });
  }
  if (!handle) {
    return;
  }
  group.AddUIForm(form);
  NotifyUIForm(form, "OnOpen", [&] { form.OnOpen(user_data); });
  group.Refresh();
}

void UIComponent::Close(UIFormLogic& form, bool is_shutdown, const std::any& user_data) {
  UIGroup* group = GroupOf(form);
  if (group == nullptr) {
    return;
  }
  const engine::Handle<UIFormLogic> handle = engine::MakeHandle(&form);
  group->RemoveUIForm(form);
  NotifyUIForm(form, "OnClose", [&] { form.OnClose(is_shutdown, user_data); });
  group->Refresh();
  if (!handle) {
    return;
  }
  NotifyUIForm(form, "OnRecycle", [&] { form.OnRecycle(); });
  // Looked up by its object: a pool destroyed meanwhile took the entry with it.
  ObjectPool& pool = InstancePool();
  if (ObjectBase* instance = pool.Find(engine::MakeHandle(&form.GetGameObject()))) {
    pool.Unspawn(*instance);
  }
}

}  // namespace framework

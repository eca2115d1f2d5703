/*
 * Keeps entities, which are instances of template assets carrying a logic component, through show,
 * attachment, update and hide. A show takes an instance from its group's object pool, or waits in
 * loading_ until the template arrives and is instantiated; either way it ends in the same step,
 * which runs the logic's notifications and posts a success or failure event. Hiding runs the way
 * back: out of the group, children first, off the parent, then back to the pool. Being listed in a
 * group is what counts as shown. Notifications may hide or destroy entities, so handles and group
 * membership are checked again after them.
 */
#include "platform/framework/entity_component.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "platform/engine/component_types.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/loaded_assets.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/object_pool_component.hpp"
#include "platform/framework/reference_pool.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

// The records come from ReferencePool, so a reused one must carry nothing of an earlier show. The
// handle and the user data are let go here too.
void ShowEntitySuccessEventArgs::Clear() {
  EntityId = 0;
  EntityLogicTypeName.clear();
  EntityAssetName.clear();
  EntityGroupName.clear();
  Duration = 0.0f;
  Entity.Reset();
  UserData.reset();
}

void ShowEntityFailureEventArgs::Clear() {
  EntityId = 0;
  EntityLogicTypeName.clear();
  EntityAssetName.clear();
  EntityGroupName.clear();
  ErrorMessage.clear();
  UserData.reset();
}

// Resolves the name once and captures the type in the maker, so later shows need no lookup. Throws
// std::invalid_argument for a type that is unknown, cannot be created or does not derive from
// EntityLogic. When EntityLogic itself is not registered, base is null and every name is refused.
EntityLogicType EntityLogicType::Registered(std::string_view component_type_name) {
  const engine::ComponentType* type = engine::ComponentTypes::Find(component_type_name);
  const engine::ComponentType* base = engine::ComponentTypes::Find<EntityLogic>();
  const std::string quoted = "'" + std::string(component_type_name) + "'";
  if (type == nullptr) {
    throw std::invalid_argument("component type " + quoted + " is not registered");
  }
  if (!type->CanCreate()) {
    throw std::invalid_argument("component type " + quoted + " cannot be created");
  }
  if (base == nullptr || !type->IsA(*base)) {
    throw std::invalid_argument("component type " + quoted + " is no entity logic");
  }
  return {type->Name(), [type](engine::GameObject& instance) -> EntityLogic& {
            // The IsA check above lets this cast succeed; should it fail, the reference form
            // throws std::bad_cast, which MakeInstance turns into a failed show.
            return dynamic_cast<EntityLogic&>(type->AddTo(instance));
          }};
}

namespace {

// An entity instance in its group's pool; dropping it destroys its object.
class EntityInstance final : public ObjectBase {
 public:
  // The object's handle becomes the pool target, the same value by which Hide later finds this
  // entry from the entity's object.
  EntityInstance(std::string key, engine::GameObject& object, EntityLogic& logic)
      : ObjectBase(std::move(key), engine::MakeHandle(&object)), logic_(engine::MakeHandle(&logic)) {}

  // Null once the logic is destroyed, which is how DropDeadInstances recognises a dead entry.
  EntityLogic* Logic() const noexcept { return logic_.Get(); }

 protected:
  // The handle is empty when the object was destroyed elsewhere, and then there is nothing left to
  // do. When just the logic component is gone, the object is still destroyed here.
  void Release(bool /*is_shutdown*/) override {
    if (engine::GameObject* object = std::any_cast<engine::Handle<engine::GameObject>>(Target()).Get()) {
      engine::Destroy(*object);
    }
  }

 private:
  engine::Handle<EntityLogic> logic_;
};

// Instances serve shows of the same asset and logic type only.
std::string InstanceKey(const std::string& asset_name, const std::string& logic_type_name) {
  // The line break keeps the two parts apart: without it, asset "ab" with logic "c" and asset "a"
  // with logic "bc" would both give "abc" and share instances.
  return asset_name + '\n' + logic_type_name;
}

// "units/Hero.asset" gives "Hero". A name with no stem, such as "units/", is used whole, so the
// object does not end up nameless.
std::string InstanceName(const std::string& asset_name) {
  std::string name = std::filesystem::path(asset_name).stem().string();
  return name.empty() ? asset_name : name;
}

std::string PoolName(const EntityGroup& group) {
  return std::string(EntityComponent::kInstancePoolPrefix) + group.Name();
}

// Runs one notification; an error escaping it is logged, so the manager's
// bookkeeping around it always completes.
void Notify(const EntityLogic& entity, std::string_view notification, const std::function<void()>& call) {
  // Taken before the call, because the call may destroy the entity while the log line still needs
  // a name. An entity without its object falls back on the asset name.
  const std::string name = entity.FindGameObject() != nullptr ? entity.Name() : entity.EntityAssetName();
  try {
    call();
  } catch (const std::exception& error) {
    Log::Error(Format("Entity '{0}' failed in {1}: {2}", name, notification, error.what()));
  }
}

// Hands the record over to the event component. Without one, nobody would take it, so it goes back
// to the reference pool.
void Post(std::shared_ptr<GameEventArgs> e) {
  if (auto* events = GameEntry::GetComponent<EventComponent>()) {
    events->Fire(std::any(), std::move(e));
  } else {
    ReferencePool::Release(std::move(e));
  }
}

}  // namespace

// The result of AddEntityGroup is ignored: a setting with an empty or repeated name is skipped,
// and the first group of that name keeps its values. A bad expire time throws, leaving the groups
// before it added.
void EntityComponent::ApplySettings(const EntitySettings& settings) {
  for (const EntityGroupSetting& group : settings.groups) {
    AddEntityGroup(group.name, group.instance_capacity, group.instance_expire_time);
  }
}

bool EntityComponent::AddEntityGroup(std::string name, std::size_t instance_capacity,
                                     float instance_expire_time) {
  // Written as a negated comparison to refuse NaN as well: NaN >= 0 is false, so it throws,
  // whereas a test for < 0 would let it through.
  if (!(instance_expire_time >= 0.0f)) {
    throw std::invalid_argument("entity group '" + name + "' needs a non-negative expire time");
  }
  if (name.empty() || HasEntityGroup(name)) {
    return false;
  }
  // The group's object sits below this component's own. The name is used here before the next
  // statement moves it away.
  engine::GameObject& object = GetWorld().CreateGameObject("Entity Group - " + name, &GetTransform());
  groups_.push_back(std::make_unique<EntityGroup>(std::move(name), object.GetTransform(), instance_capacity,
                                                  instance_expire_time));
  return true;
}

EntityGroup* EntityComponent::GetEntityGroup(std::string_view name) const noexcept {
  const auto at = std::find_if(groups_.begin(), groups_.end(),
                               [name](const auto& group) { return group->Name() == name; });
  return at == groups_.end() ? nullptr : at->get();
}

// The groups stay owned by groups_; these pointers dangle once OnShutdown clears it.
std::vector<EntityGroup*> EntityComponent::GetAllEntityGroups() const {
  std::vector<EntityGroup*> groups;
  for (const auto& group : groups_) {
    groups.push_back(group.get());
  }
  return groups;
}

// Checks everything before changing anything, so a throw from these checks leaves no trace. An id
// must be free across all groups, among shown and loading entities alike. A pooled instance is
// shown within this call; otherwise the request waits in loading_ for its template.
void EntityComponent::ShowEntity(int entity_id, const EntityLogicType& logic_type, std::string asset_name,
                                 std::string_view group_name, int priority, std::any user_data) {
  if (asset_name.empty()) {
    throw std::invalid_argument("an entity shows from an asset name");
  }
  if (!logic_type.create) {
    throw std::invalid_argument("entity logic type '" + logic_type.name + "' has no maker");
  }
  EntityGroup* group = GetEntityGroup(group_name);
  if (group == nullptr) {
    throw std::invalid_argument("entity group '" + std::string(group_name) + "' does not exist");
  }
  if (group->GroupTransform() == nullptr) {
    throw std::invalid_argument("entity group '" + std::string(group_name) + "' has lost its object");
  }
  if (HasEntity(entity_id)) {
    throw std::invalid_argument("entity id " + std::to_string(entity_id) + " is shown already");
  }
  if (IsLoadingEntity(entity_id)) {
    throw std::invalid_argument("entity id " + std::to_string(entity_id) + " is loading already");
  }
  // The load callbacks know a request by its serial, not by its entity id. If id 7 is hidden while
  // loading under serial 1 and shown again under serial 2, the late answer for serial 1 finds no
  // entry and cannot complete the second request.
  Loading request{.serial = ++serial_,
                  .entity_id = entity_id,
                  .logic_type_name = logic_type.name,
                  .create = logic_type.create,
                  .asset_name = std::move(asset_name),
                  .group_name = group->Name(),
                  .user_data = std::move(user_data)};
  // Instances whose logic was destroyed go first, so that Spawn does not hand one out.
  DropDeadInstances();
  ObjectPool& pool = InstancePool(*group);
  if (ObjectBase* pooled = pool.Spawn(InstanceKey(request.asset_name, request.logic_type_name))) {
    const auto* instance = dynamic_cast<const EntityInstance*>(pooled);
    if (EntityLogic* entity = instance != nullptr ? instance->Logic() : nullptr) {
      entity->GetTransform().SetParent(group->GroupTransform(), false);
      // A previous user may have renamed it.
      entity->GetGameObject().SetName(InstanceName(request.asset_name));
      // Not new and loaded in no time: OnInit is not run again, and the success event reports a
      // duration of 0.
      Show(*entity, request, *group, false, 0.0f);
      return;
    }
    // An entry without a live logic cannot be shown; it is given back and the template is loaded
    // instead.
    pool.Unspawn(*pooled);
  }
  // Serial and name are copied out, since the request itself is moved into loading_ next.
  const int serial = request.serial;
  std::string load_name = request.asset_name;
  // Entered before the load starts, so that an answer arriving from within LoadAsset already finds
  // its request, as does the OnTemplateFailed call just below.
  loading_.push_back(std::move(request));
  auto* resources = GameEntry::GetComponent<ResourceComponent>();
  if (resources == nullptr) {
    OnTemplateFailed(serial, "there is no resource manager");
    return;
  }
  LoadAssetCallbacks callbacks;
  // The callbacks hold a handle instead of a bare this: the component may be destroyed before the
  // load ends, and the answer is then dropped.
  callbacks.success = [self = engine::MakeHandle(this), serial](const std::string&,
                                                                const std::shared_ptr<engine::Object>& asset,
                                                                float duration, const std::any&) {
    if (EntityComponent* entities = self.Get()) {
      entities->OnTemplateLoaded(serial, asset, duration);
    }
  };
  callbacks.failure = [self = engine::MakeHandle(this), serial](const std::string&, LoadResourceStatus,
                                                                const std::string& message, const std::any&) {
    if (EntityComponent* entities = self.Get()) {
      entities->OnTemplateFailed(serial, message);
    }
  };
  resources->LoadAsset(std::move(load_name), AssetType::Template, priority, std::move(callbacks));
}

bool EntityComponent::IsLoadingEntity(int entity_id) const noexcept {
  return std::any_of(loading_.begin(), loading_.end(),
                     [entity_id](const Loading& loading) { return loading.entity_id == entity_id; });
}

// Walks every group, so the cost grows with the number of shown entities. Handles of destroyed
// entities are passed over; an entity that is still loading gives null.
EntityLogic* EntityComponent::GetEntity(int entity_id) const noexcept {
  for (const auto& group : groups_) {
    for (const auto& entity : group->entities_) {
      if (EntityLogic* live = entity.Get(); live != nullptr && live->id_ == entity_id) {
        return live;
      }
    }
  }
  return nullptr;
}

std::vector<EntityLogic*> EntityComponent::GetAllLoadedEntities() const {
  std::vector<EntityLogic*> entities;
  for (const auto& group : groups_) {
    for (EntityLogic* entity : group->GetAllEntities()) {
      entities.push_back(entity);
    }
  }
  return entities;
}

std::vector<int> EntityComponent::GetAllLoadingEntityIds() const {
  std::vector<int> ids;
  for (const Loading& loading : loading_) {
    ids.push_back(loading.entity_id);
  }
  return ids;
}

// For a loading entity, erasing its request is the whole cancellation: the load itself runs on,
// its answer finds no entry, no event is posted and user_data goes unused. Returns false when the
// id is neither loading nor shown.
bool EntityComponent::HideEntity(int entity_id, std::any user_data) {
  const auto loading = std::find_if(loading_.begin(), loading_.end(), [entity_id](const Loading& entry) {
    return entry.entity_id == entity_id;
  });
  if (loading != loading_.end()) {
    loading_.erase(loading);
    return true;
  }
  EntityLogic* entity = GetEntity(entity_id);
  if (entity == nullptr) {
    return false;
  }
  Hide(*entity, false, user_data);
  return true;
}

// An entity outside every group is hidden already, or on its way there, and gives false.
bool EntityComponent::HideEntity(EntityLogic& entity, std::any user_data) {
  if (GroupOf(entity) == nullptr) {
    return false;
  }
  Hide(entity, false, user_data);
  return true;
}

// Works on a snapshot of handles, because hiding changes the groups' lists and its notifications
// may hide or destroy others. Children hidden along with their parent are skipped when their turn
// comes. Requests still loading are left alone.
void EntityComponent::HideAllLoadedEntities(std::any user_data) {
  std::vector<engine::Handle<EntityLogic>> entities;
  for (EntityLogic* entity : GetAllLoadedEntities()) {
    entities.push_back(engine::MakeHandle(entity));
  }
  for (const auto& entity : entities) {
    if (EntityLogic* live = entity.Get(); live != nullptr && GroupOf(*live) != nullptr) {
      Hide(*live, false, user_data);
    }
  }
}

// Drops the requests without events; answers that come later find no entry.
void EntityComponent::HideAllLoadingEntities() {
  loading_.clear();
}

EntityLogic* EntityComponent::GetParentEntity(int child_id) const noexcept {
  EntityLogic* child = GetEntity(child_id);
  return child != nullptr ? child->ParentEntity() : nullptr;
}

std::vector<EntityLogic*> EntityComponent::GetChildEntities(int parent_id) const {
  EntityLogic* parent = GetEntity(parent_id);
  return parent != nullptr ? parent->ChildEntities() : std::vector<EntityLogic*>{};
}

// Checks the whole request before touching an existing link, so a refused attachment leaves the
// child with its old parent. Then it detaches the child, links both sides and notifies first the
// child, then the parent.
void EntityComponent::AttachEntity(int child_id, int parent_id, std::string_view parent_transform_path,
                                   std::any user_data) {
  EntityLogic* child = GetEntity(child_id);
  EntityLogic* parent = GetEntity(parent_id);
  if (child == nullptr || parent == nullptr) {
    throw std::invalid_argument("attach entity " + std::to_string(child_id) + " to " +
                                std::to_string(parent_id) + ": entity " +
                                std::to_string(child == nullptr ? child_id : parent_id) + " is not shown");
  }
  // Climbs from the parent to keep the links free of cycles. With 3 attached to 2 and 2 to 1,
  // attaching 1 to 3 climbs 3, 2, 1, meets the child and throws. An entity given as its own parent
  // is met at the first step.
  for (const EntityLogic* up = parent; up != nullptr; up = up->ParentEntity()) {
    if (up == child) {
      throw std::invalid_argument(
          "entity " + std::to_string(child_id) + " cannot be attached to " +
          (parent == child ? "itself" : "its own descendant " + std::to_string(parent_id)));
    }
  }
  engine::Transform* target = parent->GetTransform().Find(parent_transform_path);
  if (target == nullptr) {
    throw std::invalid_argument("entity " + std::to_string(parent_id) + " has no child transform '" +
                                std::string(parent_transform_path) + "'");
  }
  // The climb above looks at entity links only. A child already attached to this parent may have
  // its objects below it, so the path can lead into the child itself, and parenting it there would
  // make a transform its own descendant.
  if (target == &child->GetTransform() || target->IsChildOf(child->GetTransform())) {
    throw std::invalid_argument("child transform '" + std::string(parent_transform_path) +
                                "' lies within entity " + std::to_string(child_id));
  }
  const engine::Handle<EntityLogic> child_handle = engine::MakeHandle(child);
  const engine::Handle<EntityLogic> parent_handle = engine::MakeHandle(parent);
  const engine::Handle<engine::Transform> target_handle = engine::MakeHandle(target);
  // Attaching again, even to the same parent, first goes through a full detach with its
  // notifications.
  if (child->ParentEntity() != nullptr) {
    Detach(*child, user_data);
  }
  // The detach notifications may have hidden or destroyed either side.
  child = child_handle.Get();
  parent = parent_handle.Get();
  target = target_handle.Get();
  // No error here: the request was valid when made, and a notification has overtaken it. The child
  // then simply stays detached.
  if (child == nullptr || parent == nullptr || target == nullptr || GroupOf(*child) == nullptr ||
      GroupOf(*parent) == nullptr) {
    return;
  }
  // Both sides are linked before either is notified, so a notification that asks for parent or
  // children, or detaches again, sees the new state.
  child->parent_ = parent_handle;
  parent->children_.push_back(child_handle);
  Notify(*child, "OnAttachTo", [&] { child->OnAttachTo(*parent, *target, user_data); });
  // The child's notification may have destroyed a side or moved the child elsewhere; the parent
  // hears of the attachment only while it still stands.
  if (parent_handle && child_handle && target_handle && child->parent_.Get() == parent) {
    Notify(*parent, "OnAttached", [&] { parent->OnAttached(*child, *target, user_data); });
  }
}

bool EntityComponent::DetachEntity(int child_id, std::any user_data) {
  EntityLogic* child = GetEntity(child_id);
  if (child == nullptr || child->ParentEntity() == nullptr) {
    return false;
  }
  Detach(*child, user_data);
  return true;
}

void EntityComponent::DetachChildEntities(int parent_id, std::any user_data) {
  EntityLogic* parent = GetEntity(parent_id);
  if (parent == nullptr) {
    return;
  }
  // Loops over a copy, as Detach erases from children_. The parent may be destroyed on the way;
  // its pointer is then merely compared, not followed.
  for (const auto& child : std::vector<engine::Handle<EntityLogic>>(parent->children_)) {
    if (EntityLogic* live = child.Get(); live != nullptr && live->ParentEntity() == parent) {
      Detach(*live, user_data);
    }
  }
}

// Updates a snapshot of the shown entities, so one shown by another's update waits for the next
// frame. An error in one update is logged by Notify and the rest still run.
void EntityComponent::Update() {
  DropDeadInstances();
  const engine::FrameTime& time = GetWorld().GetTime();
  std::vector<engine::Handle<EntityLogic>> entities;
  for (EntityLogic* entity : GetAllLoadedEntities()) {
    entities.push_back(engine::MakeHandle(entity));
  }
  // An entity hidden by an earlier one's update is skipped.
  for (const auto& entity : entities) {
    if (EntityLogic* live = entity.Get(); live != nullptr && GroupOf(*live) != nullptr) {
      Notify(*live, "OnUpdate", [&] { live->OnUpdate(time.delta_time, time.unscaled_delta_time); });
    }
  }
}

// The order matters. Requests go first, so that no late answer shows anything; entities are hidden
// while their pools exist to take them back; the groups go last, because Hide and the pool names
// need them.
void EntityComponent::OnShutdown() {
  loading_.clear();
  std::vector<engine::Handle<EntityLogic>> entities;
  for (EntityLogic* entity : GetAllLoadedEntities()) {
    entities.push_back(engine::MakeHandle(entity));
  }
  for (const auto& entity : entities) {
    if (EntityLogic* live = entity.Get(); live != nullptr && GroupOf(*live) != nullptr) {
      Hide(*live, true, {});
    }
  }
  if (auto* pools = GameEntry::GetComponent<ObjectPoolComponent>()) {
    for (const auto& group : groups_) {
      pools->DestroyObjectPool(PoolName(*group));
    }
  }
  groups_.clear();
}

// Looked up by name each time and created on first use, or again after the pool was destroyed.
// Without the object-pool manager it throws std::logic_error; ShowEntity calls it before queuing
// its request, so nothing is left in loading_.
ObjectPool& EntityComponent::InstancePool(const EntityGroup& group) {
  auto* pools = GameEntry::GetComponent<ObjectPoolComponent>();
  if (pools == nullptr) {
    throw std::logic_error("the entity manager needs the object-pool manager");
  }
  const std::string name = PoolName(group);
  if (ObjectPool* pool = pools->GetObjectPool(name)) {
    return *pool;
  }
  return pools->CreateSingleSpawnObjectPool(name, group.InstanceCapacity(), group.InstanceExpireTime());
}

// Objects can be destroyed behind the manager's back, leaving entries whose logic handle is empty.
// Update and ShowEntity sweep them out of the pools.
void EntityComponent::DropDeadInstances() {
  auto* pools = GameEntry::GetComponent<ObjectPoolComponent>();
  if (pools == nullptr) {
    return;
  }
  for (const auto& group : groups_) {
    if (ObjectPool* pool = pools->GetObjectPool(PoolName(*group))) {
      pool->ReleaseWhere([](const ObjectBase& instance) {
        const auto* entity = dynamic_cast<const EntityInstance*>(&instance);
        return entity != nullptr && entity->Logic() == nullptr;
      });
    }
  }
}

// Null means not shown. The other methods use this as their test after each notification that may
// have hidden an entity.
EntityGroup* EntityComponent::GroupOf(const EntityLogic& entity) const noexcept {
  for (const auto& group : groups_) {
    if (group->HasEntity(entity)) {
      return group.get();
    }
  }
  return nullptr;
}

void EntityComponent::OnTemplateLoaded(int serial, const std::shared_ptr<engine::Object>& asset,
                                       float duration) {
  const auto at = std::find_if(loading_.begin(), loading_.end(),
                               [serial](const Loading& entry) { return entry.serial == serial; });
  if (at == loading_.end()) {
    return;  // hidden while it loaded
  }
  // Moved out and erased before anything else runs: the notifications in Show may themselves show
  // or hide entities and so change loading_, which would invalidate the iterator.
  Loading request = std::move(*at);
  loading_.erase(at);
  // Found again by name, since the request holds no pointer to its group.
  EntityGroup* group = GetEntityGroup(request.group_name);
  if (group == nullptr) {
    Fail(request, "entity group '" + request.group_name + "' is gone");
    return;
  }
  std::string error;
  if (EntityLogic* entity = MakeInstance(request, asset, *group, error)) {
    Show(*entity, request, *group, true, duration);
  } else {
    Fail(request, error);
  }
}

void EntityComponent::OnTemplateFailed(int serial, const std::string& message) {
  const auto at = std::find_if(loading_.begin(), loading_.end(),
                               [serial](const Loading& entry) { return entry.serial == serial; });
  if (at == loading_.end()) {
    return;
  }
  Loading request = std::move(*at);
  loading_.erase(at);
  Fail(request, message);
}

// Returns null with error filled when the instance cannot be made, and then destroys an object it
// had already instantiated. On success the instance is in the group's pool, but not yet in the
// group; Show does that.
EntityLogic* EntityComponent::MakeInstance(const Loading& request,
                                           const std::shared_ptr<engine::Object>& asset, EntityGroup& group,
                                           std::string& error) {
  const auto* loaded = dynamic_cast<const TemplateAsset*>(asset.get());
  if (loaded == nullptr) {
    error = "the asset is no template";
    return nullptr;
  }
  if (group.GroupTransform() == nullptr) {
    error = "entity group '" + group.Name() + "' has lost its object";
    return nullptr;
  }
  engine::GameObject& object = loaded->Template().Instantiate(GetWorld(), group.GroupTransform());
  object.SetName(InstanceName(request.asset_name));
  EntityLogic* logic = nullptr;
  // The maker comes from the caller and may throw; the error becomes the failure event's message.
  try {
    logic = &request.create(object);
  } catch (const std::exception& failure) {
    error = "the logic '" + request.logic_type_name + "' was not made: " + failure.what();
  }
  // The logic must sit on the root, because the entity's object stands for the whole instance:
  // Show places it in the group by it, and Hide finds the pool entry by it.
  if (logic != nullptr && logic->FindGameObject() != &object) {
    error = "the logic '" + request.logic_type_name + "' is not on the instance's root";
    logic = nullptr;
  }
  if (logic == nullptr) {
    engine::Destroy(object);
    return nullptr;
  }
  // Entered as in use, since the caller shows it at once; the Unspawn in Hide is the counterpart.
  InstancePool(group).Register(std::make_unique<EntityInstance>(
                                   InstanceKey(request.asset_name, request.logic_type_name), object, *logic),
                               true);
  return logic;
}

// The common end of both ways to show. The identity fields are filled before the first
// notification, so the logic can read them there. An error in OnInit is merely logged and the show
// goes on, while one in OnShow turns it into a failure.
void EntityComponent::Show(EntityLogic& entity, const Loading& request, EntityGroup& group, bool is_new,
                           float duration) {
  entity.id_ = request.entity_id;
  entity.asset_name_ = request.asset_name;
  entity.group_name_ = group.Name();
  entity.logic_type_name_ = request.logic_type_name;
  entity.group_transform_ = engine::MakeHandle(group.GroupTransform());
  const engine::Handle<EntityLogic> handle = engine::MakeHandle(&entity);
  if (is_new) {
    Notify(entity, "OnInit", [&] { entity.OnInit(request.user_data); });
  }
  if (!handle) {
    return;
  }
  // In the group before OnShow runs, so the logic can already be found by its id, attached or
  // hidden from within its own show.
  group.AddEntity(entity);
  std::optional<std::string> show_error;
  try {
    // Not run through Notify, which would swallow the error: here it decides between success and
    // failure.
    entity.OnShow(request.user_data);
  } catch (const std::exception& error) {
    show_error = error.what();
  }
  // A logic that hid itself before its base show ran was made available
  // again by that base: it is back in its pool and stays hidden there.
  if (handle && GroupOf(entity) == nullptr && entity.available_) {
    entity.available_ = false;
    entity.visible_ = false;
    Notify(entity, "InternalSetVisible", [&] { entity.InternalSetVisible(false); });
  }
  if (show_error) {
    // Half shown: hidden again, back to its pool, and reported as a failure.
    if (handle && GroupOf(entity) != nullptr) {
      Hide(entity, false, request.user_data);
    }
    // Reported even when the logic had hidden itself before it threw.
    Fail(request, *show_error);
    return;
  }
  // Hidden (or destroyed) by its own show: it was never shown to report.
  if (!handle || GroupOf(entity) == nullptr) {
    return;
  }
  auto record = ReferencePool::Acquire<ShowEntitySuccessEventArgs>();
  record->EntityId = request.entity_id;
  record->EntityLogicTypeName = request.logic_type_name;
  record->EntityAssetName = request.asset_name;
  record->EntityGroupName = group.Name();
  record->Duration = duration;
  record->Entity = handle;
  record->UserData = request.user_data;
  Post(std::move(record));
}

// Runs in a fixed order: out of the group, children, detach from the parent, OnHide, OnRecycle,
// pool. With 3 attached to 2 and 2 to 1, hiding 1 gives OnHide to 3, then 2, then 1. Each step can
// destroy the entity, hence the handle checks between them.
void EntityComponent::Hide(EntityLogic& entity, bool is_shutdown, const std::any& user_data) {
  EntityGroup* group = GroupOf(entity);
  if (group == nullptr) {
    return;
  }
  const engine::Handle<EntityLogic> handle = engine::MakeHandle(&entity);
  // Out of the group first: a notification below hiding it again does nothing.
  group->RemoveEntity(entity);
  // Tells Detach that this entity, though out of its group, still wants OnDetached for the
  // children leaving it.
  entity.hiding_ = true;
  // A copy, because each hidden child detaches itself and so erases its entry from children_.
  for (const auto& child : std::vector<engine::Handle<EntityLogic>>(entity.children_)) {
    if (EntityLogic* live = child.Get(); live != nullptr && live->ParentEntity() == &entity) {
      Hide(*live, is_shutdown, user_data);
    }
  }
  if (!handle) {
    return;
  }
  if (entity.parent_ != nullptr) {
    Detach(entity, user_data);
  }
  if (!handle) {
    return;
  }
  // The children are gone by now; from here on the entity counts as hidden for Detach as well.
  entity.hiding_ = false;
  Notify(entity, "OnHide", [&] { entity.OnHide(is_shutdown, user_data); });
  if (!handle) {
    return;
  }
  Notify(entity, "OnRecycle", [&] { entity.OnRecycle(); });
  if (!handle) {
    return;
  }
  auto* pools = GameEntry::GetComponent<ObjectPoolComponent>();
  // Does not use InstancePool, which would create a missing pool or throw without the manager;
  // with no pool there is nothing to give back to.
  ObjectPool* pool = pools != nullptr ? pools->GetObjectPool(PoolName(*group)) : nullptr;
  // Looked up by its object: a pool destroyed meanwhile took the entry with it.
  if (ObjectBase* instance =
          pool != nullptr ? pool->Find(engine::MakeHandle(&entity.GetGameObject())) : nullptr) {
    pool->Unspawn(*instance);
  }
}

// Cuts the link on both sides before notifying, so a notification that detaches the child again
// finds no parent and does nothing.
void EntityComponent::Detach(EntityLogic& child, const std::any& user_data) {
  EntityLogic* parent = child.parent_.Get();
  child.parent_.Reset();
  if (parent == nullptr) {
    // The parent was destroyed: only the object moves back.
    child.GetTransform().SetParent(child.group_transform_.Get(), false);
    return;
  }
  // Sweeps out handles of destroyed children along with this one.
  std::erase_if(parent->children_, [&child](const auto& held) { return held.Get() == &child || !held; });
  const engine::Handle<EntityLogic> parent_handle = engine::MakeHandle(parent);
  const engine::Handle<EntityLogic> child_handle = engine::MakeHandle(&child);
  Notify(child, "OnDetachFrom", [&] { child.OnDetachFrom(*parent, user_data); });
  // A parent hidden meanwhile (by the child's notification) is recycled: it
  // hears nothing more.
  if (parent_handle && child_handle && (parent->hiding_ || GroupOf(*parent) != nullptr)) {
    Notify(*parent, "OnDetached", [&] { parent->OnDetached(child, user_data); });
  }
}

// Logs the error and posts the failure event. The request is no longer in loading_ by then, so the
// id is free for another try.
void EntityComponent::Fail(const Loading& request, const std::string& message) {
  Log::Error(Format("Show entity {0} '{1}' failed: {2}", request.entity_id, request.asset_name, message));
  auto record = ReferencePool::Acquire<ShowEntityFailureEventArgs>();
  record->EntityId = request.entity_id;
  record->EntityLogicTypeName = request.logic_type_name;
  record->EntityAssetName = request.asset_name;
  record->EntityGroupName = request.group_name;
  record->ErrorMessage = message;
  record->UserData = request.user_data;
  Post(std::move(record));
}

}  // namespace framework

/*
 * Connects a script-side handle to an entity instance that the entity manager shows, hides and
 * pools. The handle passes itself as user data with the show request; the instance's logic takes
 * it back out in OnShow, holds it while shown and forwards notifications to it. Until the instance
 * arrives, transform changes wait in the config, and afterwards they go straight to the live
 * transform. Destroy gives up the config first and then hides the entity, so later calls on the
 * handle find neither and mostly do nothing.
 */
#include "lua_host/c_entity.hpp"

#include <exception>
#include <stdexcept>
#include <utility>

#include "lua_host/entity_extension.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/framework/entity_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

namespace {

framework::EntityComponent* Entities() {
  return framework::GameEntry::GetComponent<framework::EntityComponent>();
}

// For calls that cannot do their work without a manager. Teardown paths use Entities and skip the
// work when it is null.
framework::EntityComponent& RequireEntities() {
  if (auto* entities = Entities()) {
    return *entities;
  }
  throw std::logic_error("there is no entity manager");
}

}  // namespace

void CallEntityCallback(const scripting::LuaValue& callback, std::string_view what) {
  if (!callback.IsFunction()) {
    return;
  }
  try {
    // Scripts run inside the manager's show and the destroy sequence, so an exception is stopped
    // here to keep those steps from being cut short.
    callback.Call();
  } catch (const std::exception& error) {
    framework::Log::Error(framework::Format("{0} failed: {1}", what, error.what()));
  }
}

// Must reset each field, or a config reused from the pool would carry values over from its last
// owner. Dropping the parent also ends this config's hold on that handle.
void CEntity::Config::Clear() {
  Asset.clear();
  Group.clear();
  Priority = 0;
  Pos = engine::Vector3::Zero();
  Euler = engine::Vector3::Zero();
  Scale = engine::Vector3::One();
  parent.reset();
  OnCreate = {};
}

CEntity::CEntity(std::shared_ptr<Config> cfg) : mCfg(std::move(cfg)) {
  if (!mCfg) {
    throw std::invalid_argument("CEntity: no config");
  }
}

// The request cannot move into the constructor: shared_from_this needs an owning shared_ptr, and
// virtual notifications would not reach a derived class yet.
std::shared_ptr<CEntity> CEntity::Create(std::shared_ptr<Config> cfg) {
  std::shared_ptr<CEntity> entity(new CEntity(std::move(cfg)));
  entity->RequestShow();
  return entity;
}

void CEntity::RequestShow() {
  const bool has_group = !mCfg->Group.empty();
  const bool has_priority = mCfg->Priority != 0;
  // Copies, because a pooled instance is shown within the request, and its OnCreate may destroy
  // the handle and clear the config while these arguments are still in use.
  const std::string asset = mCfg->Asset;
  const std::string group = mCfg->Group;
  const std::int32_t priority = mCfg->Priority;
  // The any holds exactly std::shared_ptr<CEntity>, also when the object is a derived handle.
  // CEntityLogic casts to that exact type, so storing another pointer type would make its OnShow
  // throw.
  const std::any self = shared_from_this();
  const framework::EntityLogicType logic =
      framework::EntityLogicType::Of<CEntityLogic>(std::string(CEntityLogic::kLogicName));
  // The id is stored by the form itself, before the manager is asked.
  if (has_group && has_priority) {
    EntityExtension::ShowEntity(logic, asset, group, priority, self, &mId);
  } else if (has_group) {
    EntityExtension::ShowEntity(logic, asset, group, self, &mId);
  } else if (has_priority) {
    EntityExtension::ShowEntity(logic, asset, priority, self, &mId);
  } else {
    EntityExtension::ShowEntity(logic, asset, self, &mId);
  }
}

// Null before the show, after the hide and once the instance is gone, so callers must test it each
// time.
engine::Transform* CEntity::UnitTransform() const {
  CEntityLogic* unit = mUnit.Get();
  return unit != nullptr ? &unit->GetTransform() : nullptr;
}

void CEntity::AttachParent(const CEntity& entity, const std::optional<std::string>& parentPath,
                           std::any userdata) {
  RequireEntities().AttachEntity(mId, entity.mId, parentPath.value_or(std::string()), std::move(userdata));
}

// Does nothing without a manager, so it can be called during teardown, whereas AttachParent
// throws.
void CEntity::DetachParent(std::any userdata) {
  if (auto* entities = Entities()) {
    entities->DetachEntity(mId, std::move(userdata));
  }
}

void CEntity::SetName(const std::string& name) {
  if (CEntityLogic* unit = mUnit.Get()) {
    unit->SetName(name);
  }
}

// Falls back to the asset name while no instance is shown, and to an empty string once the config
// is gone too.
std::string CEntity::GetName() const {
  if (CEntityLogic* unit = mUnit.Get()) {
    return unit->Name();
  }
  return mCfg ? mCfg->Asset : std::string();
}

engine::Vector3 CEntity::GetPosition(bool world) const {
  const engine::Transform* transform = UnitTransform();
  if (transform == nullptr) {
    return engine::Vector3::Zero();
  }
  return world ? transform->Position() : transform->LocalPosition();
}

// With an instance the config is left alone, so a later show starts from the stored value again.
// Without one the value is stored, and OnShow applies it as a local position. After Destroy there
// is neither, and the call is dropped.
void CEntity::SetPosition(engine::Vector3 pos, bool world) {
  if (engine::Transform* transform = UnitTransform()) {
    world ? transform->SetPosition(pos) : transform->SetLocalPosition(pos);
  } else if (mCfg) {
    mCfg->Pos = pos;
  }
}

void CEntity::SetEuler(engine::Vector3 euler, bool world) {
  if (engine::Transform* transform = UnitTransform()) {
    world ? transform->SetEulerAngles(euler) : transform->SetLocalEulerAngles(euler);
  } else if (mCfg) {
    mCfg->Euler = euler;
  }
}

void CEntity::SetScale(engine::Vector3 scale) {
  if (engine::Transform* transform = UnitTransform()) {
    transform->SetLocalScale(scale);
  } else if (mCfg) {
    mCfg->Scale = scale;
  }
}

void CEntity::LookAt(const CEntity& ent) {
  engine::Transform* transform = UnitTransform();
  const engine::Transform* target = ent.UnitTransform();
  if (transform != nullptr && target != nullptr) {
    transform->LookAt(target->Position());
  }
}

void CEntity::LookAt(engine::Vector3 worldPos) {
  if (engine::Transform* transform = UnitTransform()) {
    transform->LookAt(worldPos);
  }
}

void CEntity::SetActive(bool value) {
  if (CEntityLogic* unit = mUnit.Get()) {
    unit->GetGameObject().SetActive(value);
  }
}

// Reads the object's own flag, so an inactive ancestor does not make this false.
bool CEntity::IsActive() const {
  CEntityLogic* unit = mUnit.Get();
  return unit != nullptr && unit->GetGameObject().ActiveSelf();
}

void CEntity::Destroy() {
  if (BeginDestroy()) {
    ReleaseAndHide();
  }
}

void CEntity::ReleaseAndHide() {
  // The hide below can drop the instance's hold on this handle.
  const std::shared_ptr<CEntity> keep = shared_from_this();
  // Moving the config out first means that code run by the hide already sees a handle without one.
  std::shared_ptr<Config> cfg = std::move(mCfg);
  // A config another handle or a script still holds is only forgotten: the
  // pool would hand it out again under its live owner.
  if (cfg && cfg.use_count() == 1) {
    framework::ReferencePool::Release(std::move(cfg));
  }
  auto* entities = Entities();
  // The loading test matters for a handle destroyed before its instance arrived; without it the
  // entity would still appear later.
  if (entities != nullptr && (entities->HasEntity(mId) || entities->IsLoadingEntity(mId))) {
    entities->HideEntity(mId);
  }
}

// The unit is stored before anything else, so OnCreate can already use the handle's live
// transform. A handle without a config keeps the unit but gets no transform or callback.
void CEntity::OnShow(CEntityLogic& ent) {
  mUnit = engine::MakeHandle(&ent);
  if (!mCfg) {
    return;
  }
  engine::Transform& transform = ent.GetTransform();
  transform.SetLocalPosition(mCfg->Pos);
  transform.SetLocalEulerAngles(mCfg->Euler);
  transform.SetLocalScale(mCfg->Scale);
  // A copy: the callback may destroy the handle and clear its config.
  const scripting::LuaValue on_create = mCfg->OnCreate;
  CallEntityCallback(on_create, "CEntity OnCreate");
}

void CEntityLogic::OnInit(const std::any& user_data) {
  EntityLogic::OnInit(user_data);
  // Foreign or missing user data is ignored here; OnShow is the one that rejects it.
  if (const auto* held = std::any_cast<std::shared_ptr<CEntity>>(&user_data); held != nullptr && *held) {
    (*held)->OnInit();
  }
}

void CEntityLogic::OnShow(const std::any& user_data) {
  const auto* held = std::any_cast<std::shared_ptr<CEntity>>(&user_data);
  // Empty user data is allowed and leaves the instance without a handle. A value of another type,
  // or a null handle pointer, is an error.
  if (user_data.has_value() && (held == nullptr || !*held)) {
    throw std::invalid_argument("CEntityLogic: the user data is not a CEntity");
  }
  handle_ = held != nullptr ? *held : nullptr;
  if (handle_) {
    handle_->OnShow(*this);
  }
  EntityLogic::OnShow(user_data);
}

void CEntityLogic::OnHide(bool is_shutdown, const std::any& user_data) {
  EntityLogic::OnHide(is_shutdown, user_data);
  // The move empties the member before the handle is told, and the local keeps the handle alive
  // until its OnHide returns.
  if (std::shared_ptr<CEntity> handle = std::move(handle_)) {
    handle->OnHide();
  }
}

void CEntityLogic::OnAttached(framework::EntityLogic& child, engine::Transform& parent_transform,
                              const std::any& user_data) {
  EntityLogic::OnAttached(child, parent_transform, user_data);
  // The local copy keeps the handle alive if its notification leads to a hide that clears the
  // member. The three methods below do the same.
  if (const std::shared_ptr<CEntity> handle = handle_) {
    handle->OnAttached();
  }
}

void CEntityLogic::OnDetached(framework::EntityLogic& child, const std::any& user_data) {
  EntityLogic::OnDetached(child, user_data);
  if (const std::shared_ptr<CEntity> handle = handle_) {
    handle->OnDetached();
  }
}

void CEntityLogic::OnAttachTo(framework::EntityLogic& parent, engine::Transform& parent_transform,
                              const std::any& user_data) {
  EntityLogic::OnAttachTo(parent, parent_transform, user_data);
  if (const std::shared_ptr<CEntity> handle = handle_) {
    handle->OnAttachTo();
  }
}

void CEntityLogic::OnDetachFrom(framework::EntityLogic& parent, const std::any& user_data) {
  EntityLogic::OnDetachFrom(parent, user_data);
  if (const std::shared_ptr<CEntity> handle = handle_) {
    handle->OnDetachFrom();
  }
}

}  // namespace Brem

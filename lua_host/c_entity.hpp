#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/object.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/framework/entity_logic.hpp"
#include "platform/framework/reference_pool.hpp"
#include "platform/scripting/lua_value.hpp"

namespace Brem {

class CEntityLogic;

// Calls a script callback without arguments; a script error is logged (naming
// WHAT) and the caller's own work goes on.
void CallEntityCallback(const scripting::LuaValue& callback, std::string_view what);

// A native handle of an entity of the entity manager. Made by Create, which
// builds the handle fully and then requests the show: a pooled instance
// completes the show inside the request, and its notifications must reach
// the finished object. Transform changes made before the instance is shown
// are kept in the config and applied at each show. Main thread only.
class CEntity : public std::enable_shared_from_this<CEntity> {
 public:
  // Travels through the reference pool; Clear is its reset.
  class Config : public framework::Reference {
   public:
    void Clear() override;

    std::string Asset;
    std::string Group;  // empty: "LuaEntity"
    std::int32_t Priority = 0;
    engine::Vector3 Pos = engine::Vector3::Zero();
    engine::Vector3 Euler = engine::Vector3::Zero();
    engine::Vector3 Scale = engine::Vector3::One();
    std::shared_ptr<CEntity> parent;  // carried for scripts
    scripting::LuaValue OnCreate;     // called after each show's transform
  };

  // Throws std::invalid_argument for no config; the manager's error for an
  // unknown group.
  static std::shared_ptr<CEntity> Create(std::shared_ptr<Config> cfg);
  virtual ~CEntity() = default;
  CEntity(const CEntity&) = delete;
  CEntity& operator=(const CEntity&) = delete;

  std::int32_t mId = 0;
  std::shared_ptr<Config> mCfg;
  engine::Handle<CEntityLogic> mUnit;

  std::int32_t GetID() const noexcept { return mId; }
  // Empty once destroyed.
  std::string GetGroup() const { return mCfg ? mCfg->Group : std::string(); }
  std::int32_t GetPriority() const noexcept { return mCfg ? mCfg->Priority : 0; }
  bool IsLoaded() const noexcept { return static_cast<bool>(mUnit); }
  bool IsDestroyed() const noexcept { return destroyed_; }

  // Throws the manager's std::invalid_argument for an entity not shown, a
  // cycle or a missing path.
  void AttachParent(const CEntity& entity, const std::optional<std::string>& parentPath, std::any userdata);
  void SetParent(const CEntity& entity, const std::optional<std::string>& parentPath, std::any userdata) {
    AttachParent(entity, parentPath, std::move(userdata));
  }
  void DetachParent(std::any userdata);

  void SetName(const std::string& name);
  std::string GetName() const;
  engine::Vector3 GetPosition(bool world) const;
  void SetPosition(engine::Vector3 pos, bool world);
  void SetEuler(engine::Vector3 euler, bool world);
  void SetScale(engine::Vector3 scale);
  void LookAt(const CEntity& ent);
  void LookAt(engine::Vector3 worldPos);
  void SetActive(bool value);
  bool IsActive() const;

  // Releases the config (when no one else holds it) and hides the entity if
  // the manager still has it or is loading it. Runs once.
  virtual void Destroy();
  virtual void OnInit() {}
  virtual void OnAttached() {}
  virtual void OnDetached() {}
  virtual void OnAttachTo() {}
  virtual void OnDetachFrom() {}
  virtual void OnShow(CEntityLogic& ent);
  virtual void OnHide() { mUnit.Reset(); }

 protected:
  explicit CEntity(std::shared_ptr<Config> cfg);
  // The show request of a finished handle: a serial id, then the manager.
  void RequestShow();
  // The first call returns true; later ones false.
  bool BeginDestroy() noexcept { return !std::exchange(destroyed_, true); }
  // The common tail of Destroy.
  void ReleaseAndHide();

 private:
  engine::Transform* UnitTransform() const;

  bool destroyed_ = false;
};

// The logic of a native handle's instance: forwards the notifications to the
// handle given as user data (a std::shared_ptr<CEntity>), which it holds
// while shown.
class CEntityLogic final : public framework::EntityLogic {
 public:
  std::string_view TypeName() const noexcept override { return "CEntityLogic"; }
  static constexpr std::string_view kLogicName = "Brem.CEntityLogic";

  CEntity* Handle() const noexcept { return handle_.get(); }

 protected:
  void OnInit(const std::any& user_data) override;
  // Throws std::invalid_argument for user data that is not a CEntity.
  void OnShow(const std::any& user_data) override;
  void OnHide(bool is_shutdown, const std::any& user_data) override;
  void OnAttached(framework::EntityLogic& child, engine::Transform& parent_transform,
                  const std::any& user_data) override;
  void OnDetached(framework::EntityLogic& child, const std::any& user_data) override;
  void OnAttachTo(framework::EntityLogic& parent, engine::Transform& parent_transform,
                  const std::any& user_data) override;
  void OnDetachFrom(framework::EntityLogic& parent, const std::any& user_data) override;

 private:
  std::shared_ptr<CEntity> handle_;
};

}  // namespace Brem

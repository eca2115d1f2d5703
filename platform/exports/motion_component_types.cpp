// Colliders, bodies, animators and skeletons in the registry of component
// types: what templates set on them.

#include <string>

#include "platform/engine/animator.hpp"
#include "platform/engine/component_types.hpp"
#include "platform/engine/physics2d.hpp"
#include "platform/engine/physics3d.hpp"
#include "platform/engine/skeleton_animation.hpp"
#include "platform/exports/groups.hpp"

namespace exports {

namespace {

using namespace engine;

void RegisterColliderTypes() {
  ComponentTypes::Register<Collider2D>("Engine.Collider2D")
      .Base<Component>()
      .Property<bool>("isTrigger", &Collider2D::SetIsTrigger)
      .Property<Vector2>("offset", &Collider2D::SetOffset);
  ComponentTypes::Register<BoxCollider2D>("Engine.BoxCollider2D")
      .Base<Collider2D>()
      .Property<Vector2>("size", &BoxCollider2D::SetSize);
  ComponentTypes::Register<CircleCollider2D>("Engine.CircleCollider2D")
      .Base<Collider2D>()
      .Property<float>("radius", &CircleCollider2D::SetRadius);
  ComponentTypes::Register<Rigidbody>("Engine.Rigidbody")
      .Base<Component>()
      .Property<float>("mass", &Rigidbody::SetMass)
      .Property<bool>("isKinematic", &Rigidbody::SetIsKinematic)
      .Property<bool>("useGravity", &Rigidbody::SetUseGravity);
  ComponentTypes::Register<Collider>("Engine.Collider")
      .Base<Component>()
      .Property<bool>("isTrigger", &Collider::SetIsTrigger);
  ComponentTypes::Register<BoxCollider>("Engine.BoxCollider")
      .Base<Collider>()
      .Property<Vector3>("center", &BoxCollider::SetCenter)
      .Property<Vector3>("size", &BoxCollider::SetSize);
  ComponentTypes::Register<SphereCollider>("Engine.SphereCollider")
      .Base<Collider>()
      .Property<Vector3>("center", &SphereCollider::SetCenter)
      .Property<float>("radius", &SphereCollider::SetRadius);
}

void RegisterAnimationTypes() {
  ComponentTypes::Register<Animator>("Engine.Animator")
      .Base<Component>()
      .Property<float>("speed", &Animator::SetSpeed)
      .Asset<RuntimeAnimatorController>("runtimeAnimatorController", "RuntimeAnimatorController",
                                        &Animator::SetController, kNullable);
  ComponentTypes::Register<SkeletonAnimation>("Engine.SkeletonAnimation")
      .Base<Component>()
      .Asset<SkeletonData>(
          "skeletonDataAsset", "SkeletonData",
          [](SkeletonAnimation& skeleton, std::shared_ptr<SkeletonData> data) {
            skeleton.SetData(std::move(data));
          },
          kNullable)
      .Property<std::string>("AnimationName", &SkeletonAnimation::SetAnimationName)
      .Property<bool>("loop", &SkeletonAnimation::SetLoop)
      .Property<float>("timeScale", [](SkeletonAnimation& skeleton, float scale) {
        skeleton.GetAnimationState().SetTimeScale(scale);
      });
}

}  // namespace

void RegisterMotionComponentTypes() {
  RegisterColliderTypes();
  RegisterAnimationTypes();
}

}  // namespace exports

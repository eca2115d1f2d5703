// Engine.Collider2D, Engine.BoxCollider2D, Engine.CircleCollider2D,
// Engine.RaycastHit2D, Engine.Rigidbody, Engine.Collider, Engine.BoxCollider,
// Engine.SphereCollider, Engine.Animator, Engine.AnimatorStateInfo,
// Engine.RuntimeAnimatorController, Engine.SkeletonAnimation,
// Engine.AnimationState and Engine.TrackEntry.

#include <memory>
#include <string>

#include "platform/engine/animator.hpp"
#include "platform/engine/physics2d.hpp"
#include "platform/engine/physics3d.hpp"
#include "platform/engine/skeleton_animation.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using namespace engine;

void RegisterColliders() {
  ComponentClass<Collider2D>("Engine.Collider2D")
      .Base<Component>()
      .Property("isTrigger", &Collider2D::IsTrigger, &Collider2D::SetIsTrigger)
      .Property("offset", &Collider2D::Offset, &Collider2D::SetOffset);
  ComponentClass<BoxCollider2D>("Engine.BoxCollider2D")
      .Base<Collider2D>()
      .Property("size", &BoxCollider2D::Size, &BoxCollider2D::SetSize);
  ComponentClass<CircleCollider2D>("Engine.CircleCollider2D")
      .Base<Collider2D>()
      .Property("radius", &CircleCollider2D::Radius, &CircleCollider2D::SetRadius);
  scripting::Class<RaycastHit2D>("Engine.RaycastHit2D", scripting::kValueType)
      .Field("point", &RaycastHit2D::point)
      .Field("normal", &RaycastHit2D::normal)
      .Field("centroid", &RaycastHit2D::centroid)
      .Field("distance", &RaycastHit2D::distance)
      .Field("fraction", &RaycastHit2D::fraction)
      .Property("collider", &RaycastHit2D::Collider)
      .Property("transform", [](const RaycastHit2D& hit) -> Transform* {
        return hit.Collider() != nullptr ? &hit.Collider()->GetTransform() : nullptr;
      });

  ComponentClass<Rigidbody>("Engine.Rigidbody")
      .Base<Component>()
      .Property("position", &Rigidbody::Position, &Rigidbody::SetPosition)
      .Property("rotation", &Rigidbody::Rotation, &Rigidbody::SetRotation)
      .Property("velocity", &Rigidbody::Velocity, &Rigidbody::SetVelocity)
      .Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass)
      .Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic)
      .Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity);
  ComponentClass<Collider>("Engine.Collider")
      .Base<Component>()
      .Property("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger);
  ComponentClass<BoxCollider>("Engine.BoxCollider")
      .Base<Collider>()
      .Property("center", &BoxCollider::Center, &BoxCollider::SetCenter)
      .Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
  ComponentClass<SphereCollider>("Engine.SphereCollider")
      .Base<Collider>()
      .Property("center", &SphereCollider::Center, &SphereCollider::SetCenter)
      .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
}

// Parameters and states go by name or by hash.
template <class Id>
void AddParameterMembers(scripting::Class<Animator>& type) {
  type.Method("SetTrigger", [](Animator& self, Id id) { self.SetTrigger(id); })
      .Method("ResetTrigger", [](Animator& self, Id id) { self.ResetTrigger(id); })
      .Method("SetBool", [](Animator& self, Id id, bool value) { self.SetBool(id, value); })
      .Method("SetInteger", [](Animator& self, Id id, int value) { self.SetInteger(id, value); })
      .Method("SetFloat", [](Animator& self, Id id, float value) { self.SetFloat(id, value); })
      .Method("GetBool", [](const Animator& self, Id id) { return self.GetBool(id); })
      .Method("GetInteger", [](const Animator& self, Id id) { return self.GetInteger(id); })
      .Method("GetFloat", [](const Animator& self, Id id) { return self.GetFloat(id); })
      .Method(
          "Play", [](Animator& self, Id state, int layer, float time) { self.Play(state, layer, time); },
          scripting::Defaults(-1, Animator::kKeepTime));
}

void RegisterAnimator() {
  scripting::Class<RuntimeAnimatorController>("Engine.RuntimeAnimatorController").Base<Object>();
  scripting::Class<AnimatorStateInfo>("Engine.AnimatorStateInfo", scripting::kValueType)
      .ReadOnlyField("fullPathHash", &AnimatorStateInfo::fullPathHash)
      .ReadOnlyField("shortNameHash", &AnimatorStateInfo::shortNameHash)
      .ReadOnlyField("normalizedTime", &AnimatorStateInfo::normalizedTime)
      .ReadOnlyField("length", &AnimatorStateInfo::length)
      .ReadOnlyField("speed", &AnimatorStateInfo::speed)
      .ReadOnlyField("loop", &AnimatorStateInfo::loop)
      .Method("IsName",
              [](const AnimatorStateInfo& self, const std::string& name) { return self.IsName(name); });
  auto animator = ComponentClass<Animator>("Engine.Animator");
  animator.Base<Component>()
      .Static("StringToHash", [](const std::string& name) { return Animator::StringToHash(name); })
      .Property("runtimeAnimatorController", &Animator::Controller, &Animator::SetController)
      .Property("speed", &Animator::Speed, &Animator::SetSpeed)
      .Property("layerCount", &Animator::LayerCount)
      .Method("GetLayerName", &Animator::GetLayerName)
      .Method("GetLayerIndex",
              [](const Animator& self, const std::string& name) { return self.GetLayerIndex(name); })
      .Method("HasState", &Animator::HasState)
      .Method("IsInTransition", &Animator::IsInTransition)
      .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
      .Method("GetNextAnimatorStateInfo", &Animator::GetNextAnimatorStateInfo)
      .Method(
          "CrossFadeInFixedTime",
          [](Animator& self, int state, float duration, int layer) {
            self.CrossFadeInFixedTime(state, duration, layer);
          },
          scripting::Defaults(-1))
      .Method(
          "CrossFadeInFixedTime",
          [](Animator& self, const std::string& state, float duration, int layer) {
            self.CrossFadeInFixedTime(Animator::StringToHash(state), duration, layer);
          },
          scripting::Defaults(-1))
      .Method("Update", &Animator::Advance);
  AddParameterMembers<int>(animator);
  AddParameterMembers<std::string_view>(animator);
}

void RegisterSkeletons() {
  scripting::Class<TrackEntry>("Engine.TrackEntry")
      .ReadOnlyField("TrackIndex", &TrackEntry::TrackIndex)
      .ReadOnlyField("AnimationName", &TrackEntry::AnimationName)
      .Field("Loop", &TrackEntry::Loop)
      .ReadOnlyField("Delay", &TrackEntry::Delay)
      .Field("TrackTime", &TrackEntry::TrackTime)
      .ReadOnlyField("AnimationEnd", &TrackEntry::AnimationEnd)
      .Field("TimeScale", &TrackEntry::TimeScale);
  scripting::Class<AnimationState>("Engine.AnimationState")
      .Property("TimeScale", &AnimationState::TimeScale, &AnimationState::SetTimeScale)
      .Method("SetAnimation", [](AnimationState& self, int track, const std::string& name,
                                 bool loop) { return self.SetAnimation(track, name, loop); })
      .Method("AddAnimation", [](AnimationState& self, int track, const std::string& name, bool loop,
                                 float delay) { return self.AddAnimation(track, name, loop, delay); })
      .Method("ClearTrack", &AnimationState::ClearTrack)
      .Method("ClearTracks", &AnimationState::ClearTracks)
      .Method("GetCurrent", &AnimationState::GetCurrent);
  scripting::Class<SkeletonData>("Engine.SkeletonData").Base<Object>();
  ComponentClass<SkeletonAnimation>("Engine.SkeletonAnimation")
      .Base<Component>()
      .Property("AnimationState", &SkeletonAnimation::SharedAnimationState)
      .Property("skeletonDataAsset", &SkeletonAnimation::Data);
}

}  // namespace

void RegisterMotion() {
  RegisterColliders();
  RegisterAnimator();
  RegisterSkeletons();
}

}  // namespace exports

// 2D physics queries of the current world, particle effects, 3D collider
// centres and skeletal-animation events.

#include <array>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/engine/material.hpp"
#include "platform/engine/particle_system.hpp"
#include "platform/engine/physics3d.hpp"
#include "platform/engine/world.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {

using engine::Vector2;
using engine::Vector3;

// Turns a missing world into an exception, so the queries below can use the reference without
// checking it.
engine::World& QueryWorld() {
  engine::World* world = engine::World::Current();
  if (world == nullptr) {
    throw std::logic_error("2D physics queries need a live world");
  }
  return *world;
}

// Drops z: the 2D queries see only the XY projection of what callers pass.
Vector2 Xy(Vector3 v) {
  return {v.x, v.y};
}

// Children first (a child with children handles its subtree, itself
// included), then the child, then the node: nodes with children are handled
// twice.
template <class Handle>
void WalkParticleRenderers(engine::Transform& node, const Handle& handle) {
  // For root > A > B the order is B, A, A, root. Since A comes up twice, a handler must set
  // absolute values; one that added to the old value would apply its change twice.
  for (int i = 0; i < node.ChildCount(); ++i) {
    engine::Transform& child = node.GetChild(i);
    if (child.ChildCount() > 0) {
      WalkParticleRenderers(child, handle);
    }
    if (auto* renderer = child.GetGameObject().GetComponent<engine::ParticleSystemRenderer>()) {
      handle(*renderer);
    }
  }
  if (auto* renderer = node.GetGameObject().GetComponent<engine::ParticleSystemRenderer>()) {
    handle(*renderer);
  }
}

bool HasParticleRenderer(const engine::Transform& transform) {
  return transform.GetGameObject().GetComponent<engine::ParticleSystemRenderer>() != nullptr;
}

}  // namespace

// Reports the hit through the callback, which runs before this returns. A hit without a collider
// means nothing was struck, and an empty callback is allowed when only the result matters.
bool Tools::Physics2DLinecast(float x, float y, float dx, float dy, int layerMask,
                              const std::function<void(const engine::RaycastHit2D&)>& hitcallback) {
  const engine::RaycastHit2D hit = engine::Physics2D::Linecast(QueryWorld(), {x, y}, {dx, dy}, layerMask);
  if (hit.Collider() == nullptr) {
    return false;
  }
  if (hitcallback) {
    hitcallback(hit);
  }
  return true;
}

// The ray is flattened to XY and has no length limit. A ray that points purely along z therefore
// ends up with a zero direction.
engine::RaycastHit2D Tools::Physics2DRaycast(const engine::Ray& ray, int layermask) {
  return engine::Physics2D::Raycast(QueryWorld(), Xy(ray.origin), Xy(ray.direction),
                                    engine::Physics2D::kInfinity, layermask);
}

engine::RaycastHit2D Tools::Physics2DBoxCast(Vector2 p, Vector2 halfExtents, Vector2 direction,
                                             float distance, int layerMask) {
  return engine::Physics2D::BoxCast(QueryWorld(), p, halfExtents, direction, distance, layerMask);
}

engine::Collider2D* Tools::Physics2DOverlapBox(Vector3 center, Vector3 size, int layerMask) {
  return engine::Physics2D::OverlapBox(QueryWorld(), Xy(center), Xy(size), layerMask);
}

int Tools::Physics2DOverlapBoxAll(
    Vector3 center, Vector3 size, int layerMask,
    std::shared_ptr<std::vector<engine::Handle<engine::Collider2D>>>& collider2ds) {
  // The caller receives the shared buffer itself, not a copy, so the next call overwrites these
  // results; copy out what must last longer.
  collider2ds = sCollider2Ds;
  // Restores the full slot count in case a holder of the shared buffer resized it. The slot count
  // also caps how many colliders one query can report.
  sCollider2Ds->resize(kCollider2DSlots);
  // The returned count tells how many leading slots belong to this query; later slots must not be
  // read as results.
  return engine::Physics2D::OverlapBoxNonAlloc(QueryWorld(), Xy(center), Xy(size), std::span(*sCollider2Ds),
                                               layerMask);
}

void Tools::ScaleParticleSystem(engine::GameObject& gameObj, float scale) {
  const auto systems = gameObj.GetComponentsInChildren<engine::ParticleSystem>(true);
  // Without particle systems the object's own scale is set outright, so repeating the call changes
  // nothing further.
  if (systems.empty()) {
    gameObj.GetTransform().SetLocalScale({scale, scale, scale});
    return;
  }
  for (engine::ParticleSystem* system : systems) {
    engine::Transform& transform = system->GetTransform();
    // Here the factor multiplies the current scale, so repeated calls add up: a scale of 2 applied
    // twice gives 4.
    transform.SetLocalScale(transform.LocalScale() * scale);
  }
}

void Tools::SetParticleSystemRenderQueue(engine::Transform& parent, int renderQueue) {
  WalkParticleRenderers(parent, [renderQueue](engine::ParticleSystemRenderer& renderer) {
    // The shared material is changed, so other renderers using the same material get the new queue
    // as well. Renderers without a material are skipped.
    if (const auto& material = renderer.SharedMaterial()) {
      material->SetRenderQueue(renderQueue);
    }
  });
}

bool Tools::SetParticleSystemRenderSortOrder(engine::Transform& parent, int sortOrder) {
  WalkParticleRenderers(
      parent, [sortOrder](engine::ParticleSystemRenderer& renderer) { renderer.SetSortingOrder(sortOrder); });
  // The result looks at the parent and its direct children only, while the walk above has set the
  // order in the whole subtree.
  bool found = HasParticleRenderer(parent);
  for (int i = 0; i < parent.ChildCount() && !found; ++i) {
    found = HasParticleRenderer(parent.GetChild(i));
  }
  return found;
}

// Works on the box and sphere colliders of the whole subtree; other collider kinds match neither
// cast and keep their centre.
void Tools::AdjustCollidersCenterZ(engine::GameObject& gameObj, float z) {
  for (engine::Collider* collider : gameObj.GetComponentsInChildren<engine::Collider>()) {
    // Colliders that are switched off, or sit on inactive objects, are left as they are.
    if (!collider->IsActiveAndEnabled()) {
      continue;
    }
    const float world_z = collider->GetTransform().Position().z;
    const auto adjusted = [&](Vector3 center) {
      return Vector3(center.x, center.y, -(center.z + world_z - z));
    };
    if (auto* box = dynamic_cast<engine::BoxCollider*>(collider)) {
      box->SetCenter(adjusted(box->Center()));
    } else if (auto* sphere = dynamic_cast<engine::SphereCollider*>(collider)) {
      sphere->SetCenter(adjusted(sphere->Center()));
    }
  }
}

// Adds or removes a handler for one of the five named events. Names must match exactly, including
// case, and an unknown name changes nothing and raises no error.
void Tools::SetAnimationStateEvent(engine::AnimationState& animstate, std::string_view eventName,
                                   const engine::TrackEntryDelegate& callback, bool add) {
  using engine::TrackEntryEvent;
  static constexpr std::array<std::pair<std::string_view, TrackEntryEvent>, 5> kEvents{{
      {"Start", TrackEntryEvent::Start},
      {"Interrupt", TrackEntryEvent::Interrupt},
      {"End", TrackEntryEvent::End},
      {"Dispose", TrackEntryEvent::Dispose},
      {"Complete", TrackEntryEvent::Complete},
  }};
  if (!callback) {
    return;  // as adding or removing no handler: a none listener would fail at every event
  }
  for (const auto& [name, event] : kEvents) {
    if (name == eventName) {
      // The same callback value is used for both directions, so a caller that wants to remove a
      // handler has to keep the one it added.
      add ? animstate.AddListener(event, callback) : animstate.RemoveListener(event, callback);
      return;
    }
  }
}

}  // namespace Brem

#pragma once

#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/vector2.hpp"

namespace engine {

class World;

// An axis-aligned box in world units.
struct Bounds2D {
  Vector2 min;
  Vector2 max;
  Vector2 Center() const noexcept { return (min + max) * 0.5f; }
};

// A 2D collider on its object's layer. The shape follows the object's world
// position and the x and y of its lossy scale; rotation is not applied, so
// every box stays axis-aligned.
class Collider2D : public Component {
 public:
  std::string_view TypeName() const noexcept override { return "Collider2D"; }

  bool IsTrigger() const noexcept { return is_trigger_; }
  void SetIsTrigger(bool is_trigger) noexcept { is_trigger_ = is_trigger; }
  Vector2 Offset() const noexcept { return offset_; }
  void SetOffset(Vector2 offset) noexcept { offset_ = offset; }

  // The centre of the shape in world space.
  Vector2 WorldCenter() const;
  // The smallest axis-aligned box holding the shape.
  virtual Bounds2D WorldBounds() const = 0;

 protected:
  Collider2D() = default;
  Collider2D(const Collider2D&) = default;
  void OnEnable() override;

 private:
  bool is_trigger_ = false;
  Vector2 offset_;
};

class BoxCollider2D : public Cloneable<BoxCollider2D, Collider2D> {
 public:
  std::string_view TypeName() const noexcept override { return "BoxCollider2D"; }
  Vector2 Size() const noexcept { return size_; }
  void SetSize(Vector2 size) noexcept { size_ = size; }
  Bounds2D WorldBounds() const override;

 private:
  Vector2 size_ = Vector2::One();
};

class CircleCollider2D : public Cloneable<CircleCollider2D, Collider2D> {
 public:
  std::string_view TypeName() const noexcept override { return "CircleCollider2D"; }
  float Radius() const noexcept { return radius_; }
  void SetRadius(float radius) noexcept { radius_ = radius; }
  // The radius times the larger of |scale.x| and |scale.y|.
  float WorldRadius() const;
  Bounds2D WorldBounds() const override;

 private:
  float radius_ = 0.5f;
};

// What a cast found. The collider reads as none when nothing was hit (or the
// collider has been destroyed since).
struct RaycastHit2D {
  Vector2 point;     // where the cast met the collider's surface
  Vector2 normal;    // the surface normal there (against the cast when it started inside)
  Vector2 centroid;  // the cast shape's centre at the hit (the point for rays)
  float distance = 0.0f;
  float fraction = 0.0f;  // distance over the cast's length (0 for unlimited casts)
  Handle<Collider2D> collider;

  Collider2D* Collider() const noexcept { return collider.Get(); }
  explicit operator bool() const noexcept { return static_cast<bool>(collider); }
};

// One side of a contact between two non-trigger colliders.
struct Collision2D {
  Collider2D* collider = nullptr;       // the other object's collider
  Collider2D* otherCollider = nullptr;  // this object's collider
};

// Components implementing this hear the contacts of their object's colliders.
class Contact2DHandler {
 public:
  virtual ~Contact2DHandler() = default;
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
};

// Queries of the world's enabled colliders on active objects, and its step.
// Layer masks select layers by bit (1 << layer); -1 selects every layer.
// Triggers are hit by queries too. Among equally distant hits the collider
// met first in the scene (depth first, child order) wins.
//
// The step runs at the start of every frame once a collider has been enabled
// in the world: each pair of overlapping colliders on different objects is
// in contact (touching counts); a pair with a trigger raises the trigger
// notifications, any other pair the collision ones, Enter on the first step
// in contact, Stay on the next ones and Exit on the first step apart (or once
// either collider is disabled), to the handlers on both objects.
class Physics2D {
 public:
  static constexpr int kAllLayers = -1;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The segment from start to end.
  static RaycastHit2D Linecast(World& world, Vector2 start, Vector2 end, int layer_mask = kAllLayers);
  static RaycastHit2D Raycast(World& world, Vector2 origin, Vector2 direction, float distance = kInfinity,
                              int layer_mask = kAllLayers);
  // Sweeps an axis-aligned box of the full size SIZE centred at origin.
  static RaycastHit2D BoxCast(World& world, Vector2 origin, Vector2 size, Vector2 direction,
                              float distance = kInfinity, int layer_mask = kAllLayers);
  // The colliders overlapping the axis-aligned box of full size SIZE at point.
  static Collider2D* OverlapBox(World& world, Vector2 point, Vector2 size, int layer_mask = kAllLayers);
  static std::vector<Collider2D*> OverlapBoxAll(World& world, Vector2 point, Vector2 size,
                                                int layer_mask = kAllLayers);
  // Fills results from its start (at most its size) and returns the count;
  // the slots past the count keep what they held, read as none once their
  // collider is destroyed.
  static int OverlapBoxNonAlloc(World& world, Vector2 point, Vector2 size,
                                std::span<Handle<Collider2D>> results, int layer_mask = kAllLayers);

 private:
  friend class Collider2D;
  static void StepEveryFrame(World& world);
};

}  // namespace engine

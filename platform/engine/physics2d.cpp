/*
 * Answers 2D ray, segment, box-sweep and overlap queries by testing the live colliders one by one,
 * and tells handlers about contacts at the start of a frame. A query gathers the colliders on the
 * wanted layers in scene order and reduces each to a Shape; the casts then go through Nearest,
 * which keeps the smallest t. Enabling a collider leads to StepEveryFrame, whose hook owns the
 * ContactState where Step keeps the pairs of the last step. Enter, Stay and Exit come from
 * comparing that list with the new one. Shapes are read afresh from the transforms for each query
 * and step.
 */
#include "platform/engine/physics2d.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/game_object.hpp"
#include "platform/engine/handle_list.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace {

// Compared with a single direction component in CastAgainstBox but with a squared length in
// CastAgainstCircle, where it stands for a length of about 1e-6.
constexpr float kParallel = 1e-12f;

Vector2 Xy(Vector3 v) noexcept {
  return {v.x, v.y};
}

// Edges count as inside, so a cast that starts exactly on an edge is a hit at t 0.
bool Contains(const Bounds2D& box, Vector2 point) noexcept {
  return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y && point.y <= box.max.y;
}

// Gives the point of the box nearest to the given one. std::clamp needs min <= max on both axes,
// which is why the boxes are built from absolute half sizes.
Vector2 Clamp(Vector2 point, const Bounds2D& box) noexcept {
  return {std::clamp(point.x, box.min.x, box.max.x), std::clamp(point.y, box.min.y, box.max.y)};
}

// Growing a collider's box by the half size of a moving box lets the sweep be tested as a ray of
// the moving box's centre.
Bounds2D Expanded(const Bounds2D& box, Vector2 half) noexcept {
  return {box.min - half, box.max + half};
}

// A hit along origin + t * direction, t in units of direction.
struct CastHit {
  // A distance when the direction has unit length, but a fraction from 0 to 1 in Linecast, whose
  // direction is the whole segment.
  float t = 0.0f;
  Vector2 normal;
};

// Stands in for a surface normal when a cast starts inside a shape and so crosses no surface.
Vector2 Against(Vector2 direction) noexcept {
  return -direction.Normalized();
}

// Intersects the ray with the x slab and the y slab and keeps the latest entry and the earliest
// exit. From (0, 0) along (1, 0) against x 2..4, y -1..1, the x axis gives enter 2, exit 4 and
// normal (-1, 0); y is parallel and within its slab, so the hit is at t 2.
std::optional<CastHit> CastAgainstBox(Vector2 origin, Vector2 direction, float t_max, const Bounds2D& box) {
  if (Contains(box, origin)) {
    return CastHit{0.0f, Against(direction)};
  }
  float enter = -Physics2D::kInfinity;
  float exit = Physics2D::kInfinity;
  Vector2 normal;
  for (int axis = 0; axis < 2; ++axis) {
    const float o = origin[axis];
    const float d = direction[axis];
    // A ray parallel to a slab never crosses its faces: it misses if it runs outside, and
    // otherwise this axis sets no limit. Skipping it also avoids dividing by zero.
    if (std::fabs(d) < kParallel) {
      if (o < box.min[axis] || o > box.max[axis]) {
        return std::nullopt;
      }
      continue;
    }
    // The sign of d decides which face is met first: min when moving up the axis, max when moving
    // down.
    float near = ((d > 0 ? box.min[axis] : box.max[axis]) - o) / d;
    float far = ((d > 0 ? box.max[axis] : box.min[axis]) - o) / d;
    // The slab entered last is the face really struck, so it supplies the normal. On an exact
    // corner hit the strict comparison keeps the x normal.
    if (near > enter) {
      enter = near;
      normal = Vector2::Zero();
      normal[axis] = d > 0 ? -1.0f : 1.0f;
    }
    exit = std::min(exit, far);
    // One slab is left before the other is entered. Equality passes, so grazing a corner is a hit.
    if (enter > exit) {
      return std::nullopt;
    }
  }
  // The origin is known to be outside here, so a negative entry means the box lies behind it.
  if (enter < 0.0f || enter > t_max) {
    return std::nullopt;
  }
  return CastHit{enter, normal};
}

// Solves |from_center + t * direction| = radius as a quadratic with b halved. From (0, 0) along
// (1, 0) with centre (5, 0) and radius 2: c = 21, b = -5, discriminant = 4, so t = 5 - 2 = 3 and
// the normal is (-1, 0).
std::optional<CastHit> CastAgainstCircle(Vector2 origin, Vector2 direction, float t_max, Vector2 center,
                                         float radius) {
  const Vector2 from_center = origin - center;
  const float c = from_center.SqrMagnitude() - radius * radius;
  if (c <= 0.0f) {
    return CastHit{0.0f, Against(direction)};
  }
  const float a = direction.SqrMagnitude();
  const float b = Vector2::Dot(from_center, direction);
  const float discriminant = b * b - a * c;
  // Rejects a near-zero direction before the division by a, a ray that does not approach the
  // centre, and a line that passes the circle by.
  if (a < kParallel || b >= 0.0f || discriminant < 0.0f) {
    return std::nullopt;
  }
  // The smaller root is the entry point. It is positive, because c > 0 makes the square root
  // smaller than -b.
  const float t = (-b - std::sqrt(discriminant)) / a;
  if (t > t_max) {
    return std::nullopt;
  }
  return CastHit{t, (origin + direction * t - center).Normalized()};
}

// A tie keeps the first argument, so in SweepBoxAgainstCircle the flat sides take precedence over
// the corners for the normal.
std::optional<CastHit> Earlier(std::optional<CastHit> a, std::optional<CastHit> b) {
  if (!a) {
    return b;
  }
  if (!b) {
    return a;
  }
  return b->t < a->t ? b : a;
}

// A box of half size HALF swept against a circle: a ray against the rounded
// box around the circle.
std::optional<CastHit> SweepBoxAgainstCircle(Vector2 origin, Vector2 direction, float t_max, Vector2 half,
                                             Vector2 center, float radius) {
  // A box of no size at the circle's centre, expanded into two crossing rectangles. With half (1,
  // 1) and radius 0.5 they reach 1.5 by 1 and 1 by 1.5 from the centre, leaving only the rounded
  // corners to the circles below.
  const Bounds2D core{center, center};
  auto hit = Earlier(CastAgainstBox(origin, direction, t_max, Expanded(core, {half.x + radius, half.y})),
                     CastAgainstBox(origin, direction, t_max, Expanded(core, {half.x, half.y + radius})));
  // The six pieces together make up the rounded box, and a union is entered where its first piece
  // is entered, so the smallest t is the answer. Arcs hidden inside the rectangles cannot come
  // earlier.
  for (float sx : {-1.0f, 1.0f}) {
    for (float sy : {-1.0f, 1.0f}) {
      hit = Earlier(hit, CastAgainstCircle(origin, direction, t_max,
                                           center + Vector2(sx * half.x, sy * half.y), radius));
    }
  }
  return hit;
}

// The shape of a collider, for casts and overlaps.
struct Shape {
  Bounds2D box;  // the box, or the circle's bounds
  // Empty for a box. Its presence is what selects the circle formulas in the casts and overlaps.
  std::optional<float> radius;
  Vector2 Center() const noexcept { return box.Center(); }
};

// A collider that is not a CircleCollider2D is handled as its bounding box, so a new kind of shape
// needs a case here and in the tests that branch on radius.
Shape ShapeOf(const Collider2D& collider) {
  Shape shape{collider.WorldBounds(), std::nullopt};
  if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&collider)) {
    shape.radius = circle->WorldRadius();
  }
  return shape;
}

// For a circle, measures from its centre to the nearest point of the box. Box 0..2 on both axes
// and a circle at (3, 1) with radius 1: the nearest point is (2, 1), and 1 <= 1 counts as
// overlapping.
bool BoxOverlaps(const Bounds2D& box, const Shape& shape) {
  if (shape.radius) {
    return (Clamp(shape.Center(), box) - shape.Center()).SqrMagnitude() <= *shape.radius * *shape.radius;
  }
  return box.min.x <= shape.box.max.x && shape.box.min.x <= box.max.x && box.min.y <= shape.box.max.y &&
         shape.box.min.y <= box.max.y;
}

bool ShapesOverlap(const Shape& a, const Shape& b) {
  if (a.radius && b.radius) {
    const float reach = *a.radius + *b.radius;
    return (a.Center() - b.Center()).SqrMagnitude() <= reach * reach;
  }
  // BoxOverlaps takes its plain box first, so the arguments swap when only a is a circle.
  return a.radius ? BoxOverlaps(b.box, a) : BoxOverlaps(a.box, b);
}

// The range check comes first because shifting a 32-bit value by a negative amount or by 32 or
// more is undefined. The mask is shifted as unsigned so that -1 has every bit set; mask 5 selects
// layers 0 and 2.
bool OnLayer(const Collider2D& collider, int layer_mask) {
  const int layer = collider.GetGameObject().GetLayer();
  return layer >= 0 && layer < 32 && (static_cast<unsigned>(layer_mask) >> layer & 1u) != 0;
}

// Every enabled collider on an active object, in scene order.
std::vector<Collider2D*> LiveColliders(const World& world) {
  std::vector<Collider2D*> colliders;
  for (GameObject* root : world.RootObjects()) {
    for (Collider2D* collider : root->GetComponentsInChildren<Collider2D>()) {
      if (collider->IsActiveAndEnabled()) {
        colliders.push_back(collider);
      }
    }
  }
  return colliders;
}

std::vector<Collider2D*> CollidersOnLayers(const World& world, int layer_mask) {
  auto colliders = LiveColliders(world);
  // Erasing keeps the remaining order, on which the tie rule in Nearest and the choice in
  // OverlapBox depend.
  std::erase_if(colliders, [layer_mask](Collider2D* collider) { return !OnLayer(*collider, layer_mask); });
  return colliders;
}

// The nearest hit of CAST over the colliders; CAST also gives the point.
using Cast = std::function<std::optional<CastHit>(const Shape& shape)>;
RaycastHit2D Nearest(World& world, int layer_mask, Vector2 origin, Vector2 direction, float length,
                     const Cast& cast,
                     const std::function<Vector2(const Shape&, Vector2 centroid)>& point_on) {
  // Stays as it is when nothing is hit; its unset collider handle then makes the result read as
  // false.
  RaycastHit2D best;
  std::optional<float> best_t;
  for (Collider2D* collider : CollidersOnLayers(world, layer_mask)) {
    const Shape shape = ShapeOf(*collider);
    auto hit = cast(shape);
    // An equal t does not replace the best hit, so the collider earlier in scene order wins.
    if (!hit || (best_t && hit->t >= *best_t)) {
      continue;
    }
    best_t = hit->t;
    best.centroid = origin + direction * hit->t;
    best.point = point_on(shape, best.centroid);
    best.normal = hit->normal;
    // Turns t into world units whatever the length of direction: for a segment (3, 4) and t 0.5
    // the distance is 2.5.
    best.distance = hit->t * direction.Magnitude();
    best.fraction = std::isinf(length) ? 0.0f : (length > 0.0f ? best.distance / length : 0.0f);
    best.collider = MakeHandle(collider);
  }
  return best;
}

// The state of the contacts of one world, owned by its frame hook so that it
// ends with the world.
struct ContactKey {
  Handle<Collider2D> a;
  Handle<Collider2D> b;
  // The raw addresses are only compared, not dereferenced, so they may outlast their colliders.
  const Collider2D* a_address;
  const Collider2D* b_address;
  // Part of the comparison in Step: switching a collider's trigger flag during contact ends the
  // old contact with Exit and begins another with Enter of the other kind.
  bool trigger;
};

struct ContactState {
  std::vector<ContactKey> touching;
};

// Weak, so that it does not keep the state alive. The hook's shared pointer does that, and expiry
// means the hook has gone.
std::weak_ptr<ContactState>& SteppingWorld() {
  static std::weak_ptr<ContactState> state;
  return state;
}

enum class Phase { Enter, Stay, Exit };

// Informs the handlers on self's object only; NotifyBoth calls it once for each side. Components
// are reached through handles because a handler may destroy its siblings during the loop.
void Notify(Collider2D& self, Collider2D& other, bool trigger, Phase phase) {
  GameObject* object = self.FindGameObject();
  if (object == nullptr) {
    return;
  }
  for (const auto& handle : LiveHandles(object->GetComponents<Component>())) {
    Component* component = handle.Get();
    auto* handler = dynamic_cast<Contact2DHandler*>(component);
    // A handle that reads as none gives a null component, and dynamic_cast keeps it null, so the
    // handler test must stay ahead of the call on component.
    if (handler == nullptr || !component->IsActiveAndEnabled()) {
      continue;
    }
    if (trigger) {
      phase == Phase::Enter  ? handler->OnTriggerEnter2D(other)
      : phase == Phase::Stay ? handler->OnTriggerStay2D(other)
                             : handler->OnTriggerExit2D(other);
    } else {
      const Collision2D collision{&other, &self};
      phase == Phase::Enter  ? handler->OnCollisionEnter2D(collision)
      : phase == Phase::Stay ? handler->OnCollisionStay2D(collision)
                             : handler->OnCollisionExit2D(collision);
    }
  }
}

// Both colliders are held for the calls: a handler may destroy either at once.
// A destroyed collider's contacts end without notifications.
void NotifyBoth(const ContactKey& key, Phase phase) {
  const auto a = key.a.Lock();
  const auto b = key.b.Lock();
  if (a == nullptr || b == nullptr) {
    return;
  }
  Notify(*a, *b, key.trigger, phase);
  // Lock keeps the memory, not the collider's life in the scene, so destruction by the first
  // side's handlers has to be checked before the second side is told.
  if (!a->IsDestroyed() && !b->IsDestroyed()) {
    Notify(*b, *a, key.trigger, phase);
  }
}

// Tests every pair of live colliders, so the cost grows with the square of their number: 10
// colliders make 45 pairs.
void Step(World& world, ContactState& state) {
  const auto colliders = LiveColliders(world);
  std::vector<Shape> shapes;
  shapes.reserve(colliders.size());
  // Worked out once per collider rather than once per pair; shapes[i] belongs to colliders[i].
  for (Collider2D* collider : colliders) {
    shapes.push_back(ShapeOf(*collider));
  }
  std::vector<ContactKey> now;
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    // Starting at i + 1 visits each pair once and never pairs a collider with itself.
    for (std::size_t j = i + 1; j < colliders.size(); ++j) {
      if (colliders[i]->FindGameObject() == colliders[j]->FindGameObject() ||
          !ShapesOverlap(shapes[i], shapes[j])) {
        continue;
      }
      now.push_back({MakeHandle(colliders[i]), MakeHandle(colliders[j]), colliders[i], colliders[j],
                     colliders[i]->IsTrigger() || colliders[j]->IsTrigger()});
    }
  }
  const auto same = [](const ContactKey& x, const ContactKey& y) {
    return x.a_address == y.a_address && x.b_address == y.b_address && x.trigger == y.trigger && x.a == y.a &&
           x.b == y.b;
  };
  const auto find_in = [&same](const std::vector<ContactKey>& list, const ContactKey& key) {
    return std::any_of(list.begin(), list.end(), [&](const ContactKey& other) { return same(other, key); });
  };
  // The state is replaced before any handler runs, and the loops below walk local lists. now is
  // copied, not moved, because it is still needed here.
  std::vector<ContactKey> before = std::move(state.touching);
  state.touching = now;
  // Exits go out before any Enter or Stay. A disabled collider is missing from now, so its
  // contacts end here too.
  for (const ContactKey& key : before) {
    if (!find_in(now, key)) {
      NotifyBoth(key, Phase::Exit);
    }
  }
  // The pairs were fixed before any handler ran: a move made by a handler shows in the next step,
  // while a pair that lost a collider is dropped by NotifyBoth.
  for (const ContactKey& key : now) {
    NotifyBoth(key, find_in(before, key) ? Phase::Stay : Phase::Enter);
  }
}

}  // namespace

// The scale keeps its sign, so a mirrored object mirrors its offset: position x 5, offset x 1 and
// scale x -2 put the centre at x 3.
Vector2 Collider2D::WorldCenter() const {
  const Transform& transform = GetTransform();
  const Vector3 scale = transform.LossyScale();
  return Xy(transform.Position()) + Vector2(offset_.x * scale.x, offset_.y * scale.y);
}

// Gets the contact step going. It may run for every collider, as StepEveryFrame returns at once
// while a contact state is alive.
void Collider2D::OnEnable() {
  Physics2D::StepEveryFrame(GetWorld());
}

Bounds2D BoxCollider2D::WorldBounds() const {
  const Vector3 scale = GetTransform().LossyScale();
  // Absolute values keep min <= max under a negative size or scale: size 2 with scale -3 gives a
  // half size of 3.
  const Vector2 half(std::fabs(size_.x * scale.x) * 0.5f, std::fabs(size_.y * scale.y) * 0.5f);
  const Vector2 center = WorldCenter();
  return {center - half, center + half};
}

// Uneven scale leaves the shape a circle: radius 0.5 with scale (2, -3) becomes 1.5.
float CircleCollider2D::WorldRadius() const {
  const Vector3 scale = GetTransform().LossyScale();
  return std::fabs(radius_) * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

// Must stay centred on the circle, since Shape takes the circle's centre from the middle of this
// box.
Bounds2D CircleCollider2D::WorldBounds() const {
  const float radius = WorldRadius();
  const Vector2 center = WorldCenter();
  return {center - Vector2(radius, radius), center + Vector2(radius, radius)};
}

// The direction is left unnormalized so that t runs from 0 at start to 1 at end, hence the limit
// of 1 in the casts. When start equals end, only shapes holding that point are hit.
RaycastHit2D Physics2D::Linecast(World& world, Vector2 start, Vector2 end, int layer_mask) {
  const Vector2 direction = end - start;
  RaycastHit2D hit = Nearest(
      world, layer_mask, start, direction, direction.Magnitude(),
      [&](const Shape& shape) {
        return shape.radius ? CastAgainstCircle(start, direction, 1.0f, shape.Center(), *shape.radius)
                            : CastAgainstBox(start, direction, 1.0f, shape.box);
      },
      [](const Shape&, Vector2 centroid) { return centroid; });
  if (hit && direction.SqrMagnitude() > 0.0f) {
    hit.fraction = hit.distance / direction.Magnitude();
  }
  return hit;
}

RaycastHit2D Physics2D::Raycast(World& world, Vector2 origin, Vector2 direction, float distance,
                                int layer_mask) {
  const Vector2 unit = direction.Normalized();
  // A negative distance becomes 0, which leaves only shapes already holding the origin.
  const float t_max = distance < 0.0f ? 0.0f : distance;
  return Nearest(
      world, layer_mask, origin, unit, t_max,
      [&](const Shape& shape) {
        return shape.radius ? CastAgainstCircle(origin, unit, t_max, shape.Center(), *shape.radius)
                            : CastAgainstBox(origin, unit, t_max, shape.box);
      },
      [](const Shape&, Vector2 centroid) { return centroid; });
}

// Moves only the box's centre, against colliders grown by its half size. For size (2, 2) from (0,
// 0) along (1, 0), a box collider at x 5..7 grows to 4..8, so the hit is at t 4, where the moving
// box's right edge reaches 5.
RaycastHit2D Physics2D::BoxCast(World& world, Vector2 origin, Vector2 size, Vector2 direction, float distance,
                                int layer_mask) {
  const Vector2 unit = direction.Normalized();
  const Vector2 half(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f);
  const float t_max = distance < 0.0f ? 0.0f : distance;
  return Nearest(
      world, layer_mask, origin, unit, t_max,
      [&](const Shape& shape) {
        return shape.radius ? SweepBoxAgainstCircle(origin, unit, t_max, half, shape.Center(), *shape.radius)
                            : CastAgainstBox(origin, unit, t_max, Expanded(shape.box, half));
      },
      [half](const Shape& shape, Vector2 centroid) {
        const Bounds2D swept{centroid - half, centroid + half};
        if (shape.radius) {
          // Points from the circle's centre to the nearest point of the box, and the contact lies
          // one radius along it. It is zero when the box covers the centre, which has no direction
          // to follow, so the centre is returned.
          const Vector2 toward = Clamp(shape.Center(), swept) - shape.Center();
          return toward.SqrMagnitude() > 0.0f ? shape.Center() + toward.Normalized() * *shape.radius
                                              : shape.Center();
        }
        // The middle of the region where the swept box meets the collider.
        const Bounds2D met{{std::max(swept.min.x, shape.box.min.x), std::max(swept.min.y, shape.box.min.y)},
                           {std::min(swept.max.x, shape.box.max.x), std::min(swept.max.y, shape.box.max.y)}};
        // On first touch the region is flat: moving box x 3..5 against collider x 5..7 gives 5..5,
        // so the point lies on the shared edge.
        return met.Center();
      });
}

// Returns the first match in scene order, not the one nearest to the point.
Collider2D* Physics2D::OverlapBox(World& world, Vector2 point, Vector2 size, int layer_mask) {
  const auto all = OverlapBoxAll(world, point, size, layer_mask);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(World& world, Vector2 point, Vector2 size, int layer_mask) {
  // A negative size acts like its absolute value, and a zero size tests a single point.
  const Vector2 half(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f);
  const Bounds2D box{point - half, point + half};
  auto colliders = CollidersOnLayers(world, layer_mask);
  std::erase_if(colliders, [&box](Collider2D* collider) { return !BoxOverlaps(box, ShapeOf(*collider)); });
  return colliders;
}

int Physics2D::OverlapBoxNonAlloc(World& world, Vector2 point, Vector2 size,
                                  std::span<Handle<Collider2D>> results, int layer_mask) {
  const auto all = OverlapBoxAll(world, point, size, layer_mask);
  // Matches beyond the span are dropped without notice: with 5 matches and 3 slots the result is
  // 3.
  const std::size_t count = std::min(all.size(), results.size());
  for (std::size_t i = 0; i < count; ++i) {
    results[i] = MakeHandle(all[i]);
  }
  return static_cast<int>(count);
}

void Physics2D::StepEveryFrame(World& world) {
  if (!SteppingWorld().expired()) {
    return;
  }
  auto state = std::make_shared<ContactState>();
  SteppingWorld() = state;
  // The copy of state in the hook is its only lasting owner once this function returns. The world
  // is held by reference, so the hook must not run after the world is gone.
  world.AddHook(FramePhase::FrameStart, [&world, state] { Step(world, *state); });
}

}  // namespace engine

/*
 * Places, reparents, finds, switches and destroys scene objects, and converts between world,
 * screen and UI coordinates. The GameObject overloads forward to their Transform counterparts, so
 * changes to placement behaviour belong in the latter. Where a world flag exists, it chooses
 * between world and local space. The UI camera comes from a callback that must be installed
 * through SetUICameraLookup first; until then there is no UI camera. Walks over whole subtrees
 * keep their own list of pending nodes instead of recursing.
 */
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/application.hpp"
#include "platform/engine/event_system.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/rect_transform_utility.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/log.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// A function-local static is built on first use, so the lookup can be installed from other static
// initializers. It starts empty, which is why callers test it before calling.
Tools::CameraLookup& UICameraLookup() {
  static Tools::CameraLookup lookup;
  return lookup;
}

void SetLayerOfSubtree(GameObject& root, int layer) {
  // An explicit stack: a script can build a hierarchy deeper than the call stack.
  std::vector<GameObject*> pending{&root};
  while (!pending.empty()) {
    GameObject* object = pending.back();
    pending.pop_back();
    // The node is handled before its children are queued. The visiting order is of no importance,
    // since all nodes get the same layer.
    object->SetLayer(layer);
    const Transform& transform = object->GetTransform();
    for (int k = 0; k < transform.ChildCount(); ++k) {
      pending.push_back(&transform.GetChild(k).GetGameObject());
    }
  }
}

}  // namespace

// Replaces the earlier lookup; passing an empty one leaves UICamera() returning null again.
void Tools::SetUICameraLookup(CameraLookup lookup) {
  UICameraLookup() = std::move(lookup);
}

// The lookup runs at each call and nothing is cached, so a camera that has been replaced is picked
// up at once.
engine::Camera* Tools::UICamera() {
  return UICameraLookup() ? UICameraLookup()() : nullptr;
}

void Tools::SetPosition(GameObject& go, float x, float y, float z, bool world) {
  SetPosition(go.GetTransform(), x, y, z, world);
}

void Tools::SetPosition(Transform& transform, float x, float y, float z, bool world) {
  if (world) {
    transform.SetPosition({x, y, z});
  } else {
    transform.SetLocalPosition({x, y, z});
  }
}

// The offset is added in the space it is read from: with world set it follows the world axes,
// otherwise the parent's.
void Tools::AddPosition(Transform& transform, float x, float y, float z, bool world) {
  if (world) {
    transform.SetPosition(transform.Position() + Vector3(x, y, z));
  } else {
    transform.SetLocalPosition(transform.LocalPosition() + Vector3(x, y, z));
  }
}

void Tools::SetForward(GameObject& go, float x, float y, float z) {
  SetForward(go.GetTransform(), x, y, z);
}

void Tools::SetForward(Transform& transform, float x, float y, float z) {
  transform.SetForward({x, y, z});
}

void Tools::SetEuler(GameObject& go, float x, float y, float z, bool world) {
  SetEuler(go.GetTransform(), x, y, z, world);
}

void Tools::SetEuler(Transform& transform, float x, float y, float z, bool world) {
  if (world) {
    transform.SetEulerAngles({x, y, z});
  } else {
    transform.SetLocalEulerAngles({x, y, z});
  }
}

// Adds the angles axis by axis instead of combining two rotations: (0, 90, 0) plus (0, 30, 0)
// gives (0, 120, 0). With offsets on several axes the result differs from turning the object
// further by that rotation.
void Tools::AddEuler(Transform& transform, float x, float y, float z, bool world) {
  if (world) {
    transform.SetEulerAngles(transform.EulerAngles() + Vector3(x, y, z));
  } else {
    transform.SetLocalEulerAngles(transform.LocalEulerAngles() + Vector3(x, y, z));
  }
}

void Tools::SetQuaternion(GameObject& go, float x, float y, float z, float w, bool world) {
  SetQuaternion(go.GetTransform(), x, y, z, w, world);
}

// The four components are passed on in x, y, z, w order without normalizing, so the caller should
// supply a unit quaternion.
void Tools::SetQuaternion(Transform& transform, float x, float y, float z, float w, bool world) {
  if (world) {
    transform.SetRotation({x, y, z, w});
  } else {
    transform.SetLocalRotation({x, y, z, w});
  }
}

void Tools::SetScale(GameObject& go, float x, float y, float z) {
  SetScale(go.GetTransform(), x, y, z);
}

void Tools::SetScale(Transform& transform, float x, float y, float z) {
  transform.SetLocalScale({x, y, z});
}

// Adds to the scale and does not multiply it: 0.5 on a scale of 2 gives 2.5, not 1.
void Tools::AddScale(Transform& transform, float x, float y, float z) {
  transform.SetLocalScale(transform.LocalScale() + Vector3(x, y, z));
}

// A true flag keeps that part as it is; a false flag resets it to the local default of zero
// position, zero rotation or unit scale.
void Tools::ResetTransform(Transform& transform, bool selfPos, bool selfRotation, bool selfScale) {
  if (!selfPos) {
    transform.SetLocalPosition(Vector3::Zero());
  }
  if (!selfRotation) {
    transform.SetLocalEulerAngles(Vector3::Zero());
  }
  if (!selfScale) {
    transform.SetLocalScale(Vector3::One());
  }
}

// Attaching comes first because the reset values are relative to the new parent. The parts whose
// flags are set keep their world placement through the attach. A null parent moves the child to
// the top level.
void Tools::SetParent(Transform& child, Transform* parent, bool selfPos, bool selfRotation, bool selfScale) {
  child.SetParent(parent, true);
  ResetTransform(child, selfPos, selfRotation, selfScale);
}

void Tools::SetParent(GameObject& child, GameObject* parent, bool selfPos, bool selfRotation,
                      bool selfScale) {
  SetParent(child.GetTransform(), parent == nullptr ? nullptr : &parent->GetTransform(), selfPos,
            selfRotation, selfScale);
}

// This overload takes no parent: it detaches the child, and the bool says whether it keeps its
// world placement. The resets that follow are then relative to the world.
void Tools::SetParent(Transform& child, bool worldPositionStays, bool selfPos, bool selfRotation,
                      bool selfScale) {
  child.SetParent(nullptr, worldPositionStays);
  ResetTransform(child, selfPos, selfRotation, selfScale);
}

void Tools::SetParent(GameObject& child, bool worldPositionStays, bool selfPos, bool selfRotation,
                      bool selfScale) {
  SetParent(child.GetTransform(), worldPositionStays, selfPos, selfRotation, selfScale);
}

// Copies local values only, so the two coincide in the world only when their parents are placed
// alike.
void Tools::CopyTransformToTarget(const Transform& sourceTrans, Transform& targetTrans) {
  targetTrans.SetLocalPosition(sourceTrans.LocalPosition());
  targetTrans.SetLocalRotation(sourceTrans.LocalRotation());
  targetTrans.SetLocalScale(sourceTrans.LocalScale());
}

void Tools::SetRigidPosition(engine::Rigidbody& rigidbody, float x, float y, float z) {
  rigidbody.SetPosition({x, y, z});
  rigidbody.GetTransform().SetLocalPosition({x, y, z});
}

void Tools::SetRigidEuler(engine::Rigidbody& rigidbody, float x, float y, float z) {
  Transform& transform = rigidbody.GetTransform();
  transform.SetLocalEulerAngles({x, y, z});
  // Read after the local angles are set, so the body receives the resulting world rotation,
  // parents included. Swapping the two steps would hand it the old rotation.
  rigidbody.SetRotation(transform.Rotation());
}

void Tools::SetAnchorPosition(RectTransform& rectTrans, float x, float y) {
  rectTrans.SetAnchoredPosition({x, y});
}

// Moves relative to the current anchored position, unlike SetAnchorPosition, which replaces it.
void Tools::AddAnchorPosition(RectTransform& rectTrans, float x, float y) {
  rectTrans.SetAnchoredPosition(rectTrans.AnchoredPosition() + Vector2(x, y));
}

void Tools::SetAnchorPosition3D(RectTransform& rectTrans, float x, float y, float z) {
  rectTrans.SetAnchoredPosition3D({x, y, z});
}

void Tools::SetAnchorMin(RectTransform& rectTrans, float x, float y) {
  rectTrans.SetAnchorMin({x, y});
}

void Tools::SetAnchorMax(RectTransform& rectTrans, float x, float y) {
  rectTrans.SetAnchorMax({x, y});
}

void Tools::SetPivot(RectTransform& rectTrans, float x, float y) {
  rectTrans.SetPivot({x, y});
}

void Tools::SetSizeDelta(RectTransform& rectTrans, float x, float y) {
  rectTrans.SetSizeDelta({x, y});
}

// Grows the size by the given amounts; negative values shrink it.
void Tools::AddSizeDelta(RectTransform& rectTrans, float x, float y) {
  rectTrans.SetSizeDelta(rectTrans.SizeDelta() + Vector2(x, y));
}

// Projects two opposite corners to the screen, so the result fits rectangles that are not rotated
// on screen. With y0Up, y is measured down from the top edge: on a screen 1080 high, corners (100,
// 980) and (300, 880) give x 100, y 100, width 200, height 100. Without it y stays 980.
engine::Rect Tools::GetRectTransformScreenRect(const RectTransform& rt, bool y0Up) {
  const engine::Camera* camera = UICameraLookup() ? UICameraLookup()() : nullptr;
  const auto corners = rt.GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
  const Vector2 topLeft = engine::RectTransformUtility::WorldToScreenPoint(camera, corners[1]);
  const Vector2 bottomRight = engine::RectTransformUtility::WorldToScreenPoint(camera, corners[3]);
  const float screenHeight = static_cast<float>(engine::Application::Facts()->screen_height);
  return {topLeft.x, y0Up ? screenHeight - topLeft.y : topLeft.y, bottomRight.x - topLeft.x,
          topLeft.y - bottomRight.y};
}

// Goes through screen space: the world camera projects the point, then the UI camera maps that
// pixel into the parent's rectangle. Mixing up the cameras gives a wrong position without any
// error.
bool Tools::WorldToUILocalPoint(float x, float y, float z, const engine::Camera* worldcamera,
                                const engine::Camera* uicamera, const RectTransform& parent, float& ox,
                                float& oy) {
  const Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(worldcamera, {x, y, z});
  const auto local =
      engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, screen, uicamera);
  // Failure also writes zeros, and (0, 0) is a valid local point, so only the return value tells
  // the two cases apart.
  ox = local ? local->x : 0.0f;
  oy = local ? local->y : 0.0f;
  return local.has_value();
}

bool Tools::ScreenScreenTowards(Transform& transform, float speed, float x, float y, float, float precision) {
  // A transform that is not a RectTransform makes this cast throw std::bad_cast.
  auto& rect = dynamic_cast<RectTransform&>(transform);
  const Vector2 target(x, y);
  // The speed is in units per second: 300 with a frame of 0.02 s moves at most 6 units in this
  // call. Call it once per frame until it returns true.
  const float step = transform.GetWorld().GetTime().delta_time * speed;
  const Vector2 moved = Vector2::MoveTowards(rect.AnchoredPosition(), target, step);
  rect.SetAnchoredPosition(moved);
  return Vector2::Distance(moved, target) < precision;
}

// True when at least one raycast target lies under the pointer. Without an event system nothing
// can be hit, so the answer is false.
bool Tools::IsPointerOverUIObject() {
  const engine::EventSystem* events = engine::EventSystem::Current();
  if (events == nullptr) {
    return false;
  }
  // The stand-in keeps mouse and touches apart; on a device without a mouse
  // the pointer is the first touch, as a phone's mouse position would be.
  const Vector2 pointer = !engine::Input::MousePresent() && engine::Input::TouchCount() > 0
                              ? engine::Input::GetTouch(0).position
                              : engine::Input::MousePosition().ToVector2();
  return !events->RaycastAll(pointer).empty();
}

// Returns the first exact name match, depth first, or null. The parent itself is not tested. For
// children A (holding A1) and B the order is A, A1, B, so a deep match under A wins over B.
GameObject* Tools::DFSFindObject(const Transform& parent, std::string_view name) {
  // Children pushed last-first, so they come off the stack in child order.
  std::vector<const Transform*> pending;
  const auto pushChildren = [&pending](const Transform& node) {
    // Counts down from the last child to 0; the test comes before the decrement takes effect, so a
    // node without children pushes nothing.
    for (int k = node.ChildCount(); k-- > 0;) {
      pending.push_back(&node.GetChild(k));
    }
  };
  pushChildren(parent);
  while (!pending.empty()) {
    const Transform* node = pending.back();
    pending.pop_back();
    if (node->GetGameObject().GetName() == name) {
      return &node->GetGameObject();
    }
    pushChildren(*node);
  }
  return nullptr;
}

GameObject* Tools::GetGameObject(std::string_view name, const GameObject& go, bool isLog) {
  return GetGameObject(name, go.GetTransform(), isLog);
}

// A miss is logged as an error and still returns null, so callers have to check the result. Use
// DFSFindObject where a miss is normal.
GameObject* Tools::GetGameObject(std::string_view name, const Transform& findTrans, bool) {
  GameObject* found = DFSFindObject(findTrans, name);
  if (found == nullptr) {
    framework::Log::Error(std::string("Find GemeObject Error: ").append(name));
  }
  return found;
}

void Tools::SetActive(GameObject& go, bool value, const std::optional<std::string_view>& child) {
  SetActive(go.GetTransform(), value, child);
}

void Tools::SetActive(Transform& trans, bool value, const std::optional<std::string_view>& child) {
  // Without a child name the object itself is switched. A named child that is not found is
  // silently ignored.
  Transform* target = child ? trans.Find(*child) : &trans;
  if (target != nullptr) {
    target->GetGameObject().SetActive(value);
  }
}

void Tools::SetActiveByTransform(Transform& obj, bool value) {
  obj.GetGameObject().SetActive(value);
}

void Tools::DestroyGameObjectChildren(GameObject& go) {
  Transform& transform = go.GetTransform();
  // Detaching is what lowers ChildCount(), so index 0 names a new child each round and the loop
  // ends even if destruction is completed later.
  while (transform.ChildCount() > 0) {
    GameObject& child = transform.GetChild(0).GetGameObject();
    // Holds a share of the child, so that the reference stays valid through Destroy even if the
    // parent was its last owner.
    const auto keep = child.shared_from_this();
    child.GetTransform().SetParent(nullptr, true);
    child.GetWorld().Destroy(child);
  }
}

void Tools::SetLayer(GameObject& go, int layer) {
  SetLayerOfSubtree(go, layer);
}

// Marks the object and all its descendants as static, level by level: nodes are taken from the
// front and their children join at the back.
void Tools::SetStaticRecursively(GameObject& obj) {
  std::deque<GameObject*> pending{&obj};
  while (!pending.empty()) {
    GameObject* object = pending.front();
    pending.pop_front();
    object->SetStatic(true);
    const Transform& transform = object->GetTransform();
    for (int k = 0; k < transform.ChildCount(); ++k) {
      pending.push_back(&transform.GetChild(k).GetGameObject());
    }
  }
}

// The names run from the given transform up to the root, each after a slash: for a node c in b in
// a, the loop builds "/c", "/c/b" and then "/c/b/a". Names are not escaped, so a slash within one
// looks like a separator.
std::string Tools::GetRootPathName(const Transform& transform) {
  std::string path;
  for (const Transform* at = &transform; at != nullptr; at = at->Parent()) {
    path.append("/").append(at->GetGameObject().GetName());
  }
  return path;
}

}  // namespace Brem

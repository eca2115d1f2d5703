/*
 * Places UI canvases, works out which sorting, camera and group settings apply to an object, and
 * rebuilds dirty graphics. Most answers come from climbing the transform parents to the nearest
 * active canvas or group; they are not cached, so reparenting or disabling something counts from
 * the next call. Resolving a root canvas sets its rectangle first and then rebuilds the graphics
 * beneath it, so meshes are made against the new layout.
 */
#include "platform/engine/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/engine/application.hpp"
#include "platform/engine/clone_map.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/handle_list.hpp"
#include "platform/engine/notify.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/sorting_layers.hpp"

namespace engine {

// The defaulted copy constructor takes over the source's camera handle, so a clone needs this step
// to have it redirected to a copied camera.
void Canvas::RemapReferences(const CloneMap& copies) {
  copies.Remap(world_camera_);
}

namespace {

std::vector<Canvas*>& Enabled() {
  // Never destroyed: components that outlive static destruction still
  // leave it safely.
  static auto* canvases = new std::vector<Canvas*>();
  return *canvases;
}

// The search starts above the canvas, so it never finds itself. Inactive canvases are passed over,
// so a nested canvas becomes a root when no canvas above it is active.
Canvas* ParentCanvas(const Canvas& canvas) {
  const Transform* parent = canvas.GetTransform().Parent();
  for (; parent != nullptr; parent = parent->Parent()) {
    for (Canvas* found : parent->GetGameObject().GetComponents<Canvas>()) {
      if (found->IsActiveAndEnabled()) {
        return found;
      }
    }
  }
  return nullptr;
}

}  // namespace

// The first differing member decides. Within one sorting layer, a camera canvas of order 5
// therefore draws after an overlay canvas of order 0; the overlay flag counts only when both are
// equal.
bool operator<(const DrawingKey& a, const DrawingKey& b) noexcept {
  return std::tie(a.sorting_layer, a.sorting_order, a.overlay, a.camera_depth, a.nearness, a.hierarchy) <
         std::tie(b.sorting_layer, b.sorting_order, b.overlay, b.camera_depth, b.nearness, b.hierarchy);
}

Canvas::~Canvas() {
  std::erase(Enabled(), this);
}

void Canvas::OnEnable() {
  if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) {
    Enabled().push_back(this);
  }
}

void Canvas::OnDisable() {
  std::erase(Enabled(), this);
}

const std::vector<Canvas*>& Canvas::AllCanvases() noexcept {
  return Enabled();
}

void Canvas::SetScaleFactor(float factor) {
  // A positive factor is an invariant LayOut needs, since it divides the canvas size by it.
  scale_factor_ = RequireFinite(factor, "scaleFactor") > 0.0f ? factor : 1.0f;
}

bool Canvas::IsRootCanvas() const noexcept {
  return ParentCanvas(*this) == nullptr;
}

Canvas& Canvas::RootCanvas() noexcept {
  Canvas* canvas = this;
  while (Canvas* parent = ParentCanvas(*canvas)) {
    canvas = parent;
  }
  return *canvas;
}

const Canvas& Canvas::RootCanvas() const noexcept {
  // Casting const away is sound because the other overload only walks the parents and changes
  // nothing.
  return const_cast<Canvas*>(this)->RootCanvas();
}

int Canvas::EffectiveSortingLayer() const {
  Canvas* parent = ParentCanvas(*this);
  return parent == nullptr || override_sorting_ ? SortingLayers::Position(sorting_layer_name_)
                                                : parent->EffectiveSortingLayer();
}

int Canvas::EffectiveSortingOrder() const {
  Canvas* parent = ParentCanvas(*this);
  // A nested canvas without an override under a root of order 3 reports 3, whatever its own order
  // is. The recursion ends at the first canvas that overrides, or at the root.
  return parent == nullptr || override_sorting_ ? sorting_order_ : parent->EffectiveSortingOrder();
}

Camera* Canvas::EventCamera() const {
  const Canvas& root = RootCanvas();
  // Only the root's mode counts; a nested canvas's own mode and camera are ignored.
  switch (root.render_mode_) {
    case RenderMode::ScreenSpaceOverlay:
      return nullptr;
    case RenderMode::ScreenSpaceCamera:
      return root.WorldCamera();
    case RenderMode::WorldSpace:
      return root.WorldCamera() != nullptr ? root.WorldCamera() : Camera::Main();
  }
  return nullptr;
}

// Near 0.3 and plane distance 0 give 0.3. Taking the larger of near and far as the upper bound
// keeps the range valid for std::clamp when far lies below near.
float Canvas::CameraDistance() const {
  const Camera* camera = RootCanvas().WorldCamera();
  // An orthographic view has the same size at every distance, so nothing needs clamping.
  if (camera == nullptr || camera->Orthographic()) {
    return plane_distance_;
  }
  // At the camera itself the view would have no size: the nearest distance
  // the camera sees stands in.
  return std::clamp(plane_distance_, camera->NearClipPlane(),
                    std::max(camera->NearClipPlane(), camera->FarClipPlane()));
}

DrawingKey Canvas::KeyAt(int hierarchy) const {
  DrawingKey key;
  key.sorting_layer = EffectiveSortingLayer();
  key.sorting_order = EffectiveSortingOrder();
  key.hierarchy = hierarchy;
  Camera* camera = EventCamera();
  // Overlay keys leave camera depth and nearness at 0, so with equal sorting only the place in the
  // scene separates them.
  if (camera == nullptr) {
    key.overlay = 1;
    return key;
  }
  key.camera_depth = camera->Depth();
  const Canvas& root = RootCanvas();
  float distance = root.render_mode_ == RenderMode::ScreenSpaceCamera
                       ? root.CameraDistance()
                       : Vector3::Dot(root.GetTransform().Position() - camera->GetTransform().Position(),
                                      camera->GetTransform().Forward());
  // Negated so that the farther canvas draws first: distance 10 gives -10, which sorts before -2.
  // All elements of a tree share the root's distance.
  key.nearness = -distance;
  return key;
}

void Canvas::LayOut(RectTransform& rect) {
  auto facts = Application::Facts();
  Camera* camera = render_mode_ == RenderMode::ScreenSpaceCamera ? WorldCamera() : nullptr;
  if (camera == nullptr) {
    float width = static_cast<float>(facts->screen_width);
    float height = static_cast<float>(facts->screen_height);
    rect.SetAnchorMin(Vector2::Zero());
    rect.SetAnchorMax(Vector2::Zero());
    // With both anchors on one point the size delta is the whole size. A 1920 by 1080 screen at
    // factor 2 gives 960 by 540 units, which the scale of 2 below stretches back over the screen.
    rect.SetSizeDelta({width / scale_factor_, height / scale_factor_});
    rect.SetRotation(Quaternion::Identity());
    rect.SetLocalScale({scale_factor_, scale_factor_, scale_factor_});
    rect.SetPosition({width * rect.Pivot().x, height * rect.Pivot().y, 0.0f});
    return;
  }
  Rect pixels = camera->PixelRect();
  float distance = CameraDistance();
  const Transform& eye = camera->GetTransform();
  // World units per canvas unit. At 60 degrees, distance 100, 1080 pixels and factor 1 it is about
  // 115.47 / 1080 = 0.107. A factor of 2 doubles it while the size halves, so the view stays
  // covered.
  float scale =
      pixels.height > 0.0f ? camera->FrustumHeightAt(distance) * scale_factor_ / pixels.height : 0.0f;
  rect.SetAnchorMin(Vector2::Zero());
  rect.SetAnchorMax(Vector2::Zero());
  rect.SetSizeDelta({pixels.width / scale_factor_, pixels.height / scale_factor_});
  rect.SetRotation(eye.Rotation());
  rect.SetLocalScale({scale, scale, scale});
  // The pivot sits on the view's axis scaled to the canvas; a pivot off
  // centre shifts the rectangle so that it still covers the view.
  Vector2 off_centre = Vector2::Scale(rect.Pivot() - Vector2(0.5f, 0.5f), rect.GetRect().Size()) * scale;
  // A pivot of (0, 0) gives an offset of minus half the size, putting the pivot on the view's
  // bottom-left corner. The offset reads the rectangle's size, so the size must be set before
  // this.
  rect.SetPosition(eye.Position() + eye.Forward() * distance + eye.Rotation() * Vector3(off_centre));
}

void Canvas::Resolve() {
  if (!IsRootCanvas()) {
    return;
  }
  // World-space canvases and those without a RectTransform keep their placement, but their
  // graphics are still rebuilt below.
  if (auto* rect = dynamic_cast<RectTransform*>(&GetTransform());
      rect != nullptr && render_mode_ != RenderMode::WorldSpace) {
    LayOut(*rect);
  }
  // A rebuild can run code that destroys a later graphic, so each one is held by handle and tested
  // when its turn comes.
  for (const Handle<Graphic>& graphic : LiveHandles(GetGameObject().GetComponentsInChildren<Graphic>())) {
    if (graphic && graphic->IsActiveAndEnabled() && graphic->NeedsRebuild() &&
        graphic->GetCanvas() != nullptr && &graphic->GetCanvas()->RootCanvas() == this) {
      detail::Deliver(*graphic.Get(), "Rebuild", [&graphic] { graphic->Rebuild(); });
    }
  }
}

void Canvas::ForceUpdateCanvases() {
  std::vector<Canvas*> canvases = Enabled();
  for (Canvas* canvas : canvases) {
    canvas->Resolve();
  }
}

// Includes groups on the object itself. Two nested groups of 0.5 give 0.25; if the inner one
// ignores its parents, its own alpha still counts and the result is 0.5.
float CanvasGroup::AlphaAt(const GameObject& object) {
  float alpha = 1.0f;
  for (const Transform* at = &object.GetTransform(); at != nullptr; at = at->Parent()) {
    for (CanvasGroup* group : at->GetGameObject().GetComponents<CanvasGroup>()) {
      if (group->IsActiveAndEnabled()) {
        alpha *= group->alpha_;
        if (group->ignore_parent_groups_) {
          return alpha;
        }
      }
    }
  }
  return alpha;
}

namespace {

// The nearest groups are asked first, and a refusal is checked before the ignore flag: a group
// that ignores its parents can still refuse, but those above it no longer can. With no enabled
// group the answer is yes.
template <class Flag>
bool AllGroupsAllow(const GameObject& object, Flag flag) {
  for (const Transform* at = &object.GetTransform(); at != nullptr; at = at->Parent()) {
    for (CanvasGroup* group : at->GetGameObject().GetComponents<CanvasGroup>()) {
      if (!group->IsActiveAndEnabled()) {
        continue;
      }
      if (!flag(*group)) {
        return false;
      }
      if (group->IgnoreParentGroups()) {
        return true;
      }
    }
  }
  return true;
}

}  // namespace

bool CanvasGroup::InteractableAt(const GameObject& object) {
  return AllGroupsAllow(object, [](const CanvasGroup& group) { return group.Interactable(); });
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& object) {
  return AllGroupsAllow(object, [](const CanvasGroup& group) { return group.BlocksRaycasts(); });
}

void CanvasGroup::SetAlpha(float alpha) noexcept {
  // A NaN would pass through std::clamp and spoil each product in AlphaAt, so any non-finite
  // value, negative infinity included, becomes fully opaque.
  alpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
}

}  // namespace engine

/*
 * Builds the flat, ordered list of graphics to draw with their screen boxes. After the canvases
 * are laid out, a depth-first walk numbers the active objects and gathers their visible graphics
 * under sort keys from their canvases. A stable sort puts these in order, and the boxes are filled
 * in last. Screen points arrive with y up and are flipped here to top-left coordinates.
 */
#include "platform/engine/ui_draw_list.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/application.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/layers.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/rect_transform_utility.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace {

struct Keyed {
  DrawingKey key;
  UIDrawItem item;
};

// With a camera, its culling mask decides, one bit per layer: layer 5 tests 1 << 5 = 32. The
// "Hide" layer counts only for canvases without one.
bool Hidden(const Graphic& graphic, const Canvas& canvas) {
  const int layer = graphic.GetGameObject().GetLayer();
  if (const Camera* camera = canvas.EventCamera()) {
    return (camera->CullingMask() & (1 << layer)) == 0;
  }
  return layer == Layers::NameToLayer("Hide");
}

// The counter is shared by the whole walk, so a parent comes before its children and siblings keep
// their order. An inactive object ends its branch and takes no number.
void Collect(const Transform& transform, int& place, std::vector<Keyed>& drawn) {
  const GameObject& object = transform.GetGameObject();
  if (!object.ActiveInHierarchy()) {
    return;
  }
  const int here = place++;
  for (const auto& component : object.Components()) {
    const auto* graphic = dynamic_cast<const Graphic*>(component.get());
    if (graphic == nullptr || component->IsDestroyed() || !graphic->IsActiveAndEnabled()) {
      continue;
    }
    const Canvas* canvas = graphic->GetCanvas();
    if (canvas == nullptr || Hidden(*graphic, *canvas)) {
      continue;
    }
    // Graphics on one object share its number; the box stays empty until after sorting.
    drawn.push_back({canvas->KeyAt(here), {graphic, canvas, {}}});
  }
  for (int i = 0; i < transform.ChildCount(); ++i) {
    Collect(transform.GetChild(i), place, drawn);
  }
}

Rect ScreenBox(const Graphic& graphic, const Canvas& canvas, float screen_height) {
  const RectTransform* rect = graphic.GetRectTransform();
  if (rect == nullptr) {
    return {};
  }
  const Camera* camera = canvas.EventCamera();
  // Starting from infinities, the first corner sets all four bounds. Every corner is needed
  // because a rotated rectangle can have its extremes at any of them.
  float x_min = INFINITY;
  float y_min = INFINITY;
  float x_max = -INFINITY;
  float y_max = -INFINITY;
  for (const Vector3& corner : rect->GetWorldCorners()) {
    const Vector2 point = RectTransformUtility::WorldToScreenPoint(camera, corner);
    x_min = std::min(x_min, point.x);
    x_max = std::max(x_max, point.x);
    y_min = std::min(y_min, point.y);
    y_max = std::max(y_max, point.y);
  }
  // The flip swaps the ends: on a screen 1080 high, y from 100 to 300 becomes 780 to 980.
  return Rect::MinMaxRect(x_min, screen_height - y_max, x_max, screen_height - y_min);
}

}  // namespace

std::vector<UIDrawItem> CollectUIDrawList(const World& world) {
  Canvas::ForceUpdateCanvases();
  std::vector<Keyed> drawn;
  int place = 0;
  for (const GameObject* root : world.RootObjects()) {
    Collect(root->GetTransform(), place, drawn);
  }
  // Stability keeps graphics with equal keys in the order the walk found them, so components of
  // one object stay in component order.
  std::stable_sort(drawn.begin(), drawn.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  const float height = static_cast<float>(Application::Facts()->screen_height);
  std::vector<UIDrawItem> items;
  items.reserve(drawn.size());
  for (Keyed& keyed : drawn) {
    keyed.item.box = ScreenBox(*keyed.item.graphic, *keyed.item.canvas, height);
    items.push_back(keyed.item);
  }
  return items;
}

Vector2 ScreenPointTopLeft(const Graphic& graphic, const Canvas& canvas, Vector3 local_point,
                           float screen_height) {
  const Vector3 world_point = graphic.GetGameObject().GetTransform().TransformPoint(local_point);
  const Vector2 point = RectTransformUtility::WorldToScreenPoint(canvas.EventCamera(), world_point);
  return {point.x, screen_height - point.y};
}

}  // namespace engine

#include "platform/engine/ui_snapshot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/engine/application.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/layers.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/rect_transform_utility.hpp"
#include "platform/engine/text.hpp"
#include "platform/engine/texture.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace {

struct Drawn {
  DrawingKey key;
  const Graphic* graphic;
  const Canvas* canvas;
};

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters are not allowed in XML 1.0.
        out += static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' ? ' ' : c;
    }
  }
  return out;
}

std::string Number(float value) {
  if (!std::isfinite(value)) {
    return "0";
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
  std::string text = buffer;
  while (text.back() == '0') {
    text.pop_back();
  }
  if (text.back() == '.') {
    text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

int Channel(float value) {
  return static_cast<int>(std::lround(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f) * 255.0f));
}

std::string Fill(Color color, float alpha) {
  return "fill=\"rgb(" + std::to_string(Channel(color.r)) + "," + std::to_string(Channel(color.g)) + "," +
         std::to_string(Channel(color.b)) + ")\" fill-opacity=\"" +
         Number(std::clamp(color.a * alpha, 0.0f, 1.0f)) + "\"";
}

bool Hidden(const Graphic& graphic, const Canvas& canvas) {
  const int layer = graphic.GetGameObject().GetLayer();
  if (const Camera* camera = canvas.EventCamera()) {
    return (camera->CullingMask() & (1 << layer)) == 0;
  }
  return layer == Layers::NameToLayer("Hide");
}

void Collect(const Transform& transform, int& place, std::vector<Drawn>& drawn) {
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
    drawn.push_back({canvas->KeyAt(here), graphic, canvas});
  }
  for (int i = 0; i < transform.ChildCount(); ++i) {
    Collect(transform.GetChild(i), place, drawn);
  }
}

// The screen box of the graphic's rectangle, in SVG's top-left coordinates.
Rect ScreenBox(const Graphic& graphic, const Canvas& canvas, float screen_height) {
  const RectTransform* rect = graphic.GetRectTransform();
  if (rect == nullptr) {
    return {};
  }
  const Camera* camera = canvas.EventCamera();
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
  return Rect::MinMaxRect(x_min, screen_height - y_max, x_max, screen_height - y_min);
}

std::string Element(const Drawn& drawn, float screen_height) {
  const Graphic& graphic = *drawn.graphic;
  const Rect box = ScreenBox(graphic, *drawn.canvas, screen_height);
  const float alpha = graphic.InheritedAlpha();
  const std::string name = Escaped(graphic.GetGameObject().GetName());
  const Color color = graphic.GetColor() * graphic.TintColor();
  if (const auto* text = dynamic_cast<const Text*>(&graphic)) {
    const float size = static_cast<float>(text->FontSize());
    return "    <text data-name=\"" + name + "\" x=\"" + Number(box.x) + "\" y=\"" +
           Number(box.y + (box.height + size) / 2) + "\" font-size=\"" + Number(size) + "\" " +
           Fill(color, alpha) + ">" + Escaped(text->ShownText()) + "</text>\n";
  }
  std::string sprite;
  if (const auto* image = dynamic_cast<const Image*>(&graphic); image != nullptr && image->ActiveSprite()) {
    sprite = Escaped(image->ActiveSprite()->GetName());
  }
  std::string element = "    <rect data-name=\"" + name + "\"";
  if (!sprite.empty()) {
    element += " data-sprite=\"" + sprite + "\"";
  }
  element += " x=\"" + Number(box.x) + "\" y=\"" + Number(box.y) + "\" width=\"" + Number(box.width) +
             "\" height=\"" + Number(box.height) + "\" " + Fill(color, alpha);
  if (sprite.empty()) {
    return element + "/>\n";
  }
  return element + "><title>" + sprite + "</title></rect>\n";
}

}  // namespace

std::string UISnapshotSvg(const World& world) {
  Canvas::ForceUpdateCanvases();
  std::vector<Drawn> drawn;
  int place = 0;
  for (const GameObject* root : world.RootObjects()) {
    Collect(root->GetTransform(), place, drawn);
  }
  std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.key < b.key; });

  const auto facts = Application::Facts();
  const float width = static_cast<float>(facts->screen_width);
  const float height = static_cast<float>(facts->screen_height);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\"" +
                    Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " + Number(height) + "\">\n";
  const Canvas* open = nullptr;
  for (const Drawn& item : drawn) {
    if (item.canvas != open) {
      if (open != nullptr) {
        svg += "  </g>\n";
      }
      open = item.canvas;
      svg += "  <g data-canvas=\"" + Escaped(open->GetGameObject().GetName()) + "\" data-sorting-layer=\"" +
             Escaped((open->OverrideSorting() ? *open : open->RootCanvas()).SortingLayerName()) +
             "\" data-sorting-order=\"" + std::to_string(open->EffectiveSortingOrder()) + "\">\n";
    }
    svg += Element(item, height);
  }
  if (open != nullptr) {
    svg += "  </g>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace engine

/*
 * Writes the UI's current draw list as SVG text. CollectUIDrawList does the layout, filtering and
 * ordering; here each item becomes one element, and neighbouring items of the same canvas share a
 * group. Names and texts go through Escaped and measures through Number, so a quote in a name or a
 * non-finite size does not break the markup.
 */
#include "platform/engine/ui_snapshot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/engine/application.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/text.hpp"
#include "platform/engine/texture.hpp"
#include "platform/engine/ui_draw_list.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace {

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
      // The unsigned cast matters: where char is signed, bytes of multi-byte UTF-8 characters
      // would be negative and turn into spaces.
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
  // The decimal point stops the trimming, so 100.00 gives 100 and 12.50 gives 12.5. A tiny
  // negative such as -0.004 ends as -0 and is written as 0.
  while (text.back() == '0') {
    text.pop_back();
  }
  if (text.back() == '.') {
    text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

int Channel(float value) {
  // NaN would pass through clamp, so non-finite values become 0 first; that makes infinity 0 too,
  // not 255. A value of 0.5 gives 127.5, rounded to 128.
  return static_cast<int>(std::lround(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f) * 255.0f));
}

// Opacity is the colour's own alpha times the inherited one: 0.5 and 0.5 give 0.25.
std::string Fill(Color color, float alpha) {
  return "fill=\"rgb(" + std::to_string(Channel(color.r)) + "," + std::to_string(Channel(color.g)) + "," +
         std::to_string(Channel(color.b)) + ")\" fill-opacity=\"" +
         Number(std::clamp(color.a * alpha, 0.0f, 1.0f)) + "\"";
}

std::string Element(const UIDrawItem& drawn) {
  const Graphic& graphic = *drawn.graphic;
  const Rect box = drawn.box;
  const float alpha = graphic.InheritedAlpha();
  const std::string name = Escaped(graphic.GetGameObject().GetName());
  const Color color = graphic.GetColor() * graphic.TintColor();
  if (const auto* text = dynamic_cast<const Text*>(&graphic)) {
    const float size = static_cast<float>(text->FontSize());
    // SVG places text by its baseline, so y is the foot of a line centred in the box: top 100,
    // height 40 and size 20 give 130.
    return "    <text data-name=\"" + name + "\" x=\"" + Number(box.x) + "\" y=\"" +
           Number(box.y + (box.height + size) / 2) + "\" font-size=\"" + Number(size) + "\" " +
           Fill(color, alpha) + ">" + Escaped(text->ShownText()) + "</text>\n";
  }
  std::string sprite;
  // Graphics other than images, and images without a sprite, leave the name empty and become plain
  // rectangles. A sprite with an empty name is treated the same way.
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
  // Browsers show a title element as a tooltip.
  return element + "><title>" + sprite + "</title></rect>\n";
}

}  // namespace

std::string UISnapshotSvg(const World& world) {
  const std::vector<UIDrawItem> drawn = CollectUIDrawList(world);
  const auto facts = Application::Facts();
  const float width = static_cast<float>(facts->screen_width);
  const float height = static_cast<float>(facts->screen_height);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\"" +
                    Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " + Number(height) + "\">\n";
  const Canvas* open = nullptr;
  for (const UIDrawItem& item : drawn) {
    // SVG paints in document order, so a canvas whose items are split by another's gets a new
    // group each time: A, B, A makes three. Merging them would change what covers what.
    if (item.canvas != open) {
      if (open != nullptr) {
        svg += "  </g>\n";
      }
      open = item.canvas;
      // A canvas that does not override sorting shows its root canvas's layer.
      svg += "  <g data-canvas=\"" + Escaped(open->GetGameObject().GetName()) + "\" data-sorting-layer=\"" +
             Escaped((open->OverrideSorting() ? *open : open->RootCanvas()).SortingLayerName()) +
             "\" data-sorting-order=\"" + std::to_string(open->EffectiveSortingOrder()) + "\">\n";
    }
    svg += Element(item);
  }
  // Closes the last group; with nothing drawn none was opened, and the picture is an empty svg
  // element.
  if (open != nullptr) {
    svg += "  </g>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace engine

/*
 * Paints a camera's graphics as flat rectangles into a pixel buffer in memory and hands the result
 * to the texture. Canvases are taken in the order they were enabled, and each graphic's projected
 * corners are reduced to a bounding box that is blended over what was painted before.
 */
#include "platform/engine/camera_image.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/canvas.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/rect_transform_utility.hpp"

namespace engine {

namespace {

// Blends a byte channel with a 0..1 one: 200 under 0 at alpha 0.5 gives 100. Clamping before the
// cast keeps colours outside 0..1 from wrapping round.
std::uint8_t Mix(std::uint8_t below, float above, float alpha) {
  float value = below / 255.0f * (1.0f - alpha) + above * alpha;
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

void Fill(std::vector<Color32>& pixels, int width, int height, float left, float bottom, float right, float top,
          Color color) {
  // Pixels whose centres fall inside the rectangle; bounded first, so the
  // casts stay in range.
  auto column = [width](float edge) {
    // Edges 1.5 and 3.4 give 1 and 3, so columns 1 and 2 are filled. The end is exclusive, so
    // rectangles sharing an edge never paint a pixel twice.
    return static_cast<int>(std::ceil(std::clamp(edge - 0.5f, 0.0f, static_cast<float>(width))));
  };
  auto row = [height](float edge) {
    return static_cast<int>(std::ceil(std::clamp(edge - 0.5f, 0.0f, static_cast<float>(height))));
  };
  int x0 = column(left);
  int x1 = column(right);
  int y0 = row(bottom);
  int y1 = row(top);
  float alpha = std::clamp(color.a, 0.0f, 1.0f);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      Color32& pixel = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(x)];
      // The alpha channel blends towards 1, so coverage builds up: two layers of alpha 0.4 over 0
      // give 102, then 163.
      pixel = Color32(Mix(pixel.r, color.r, alpha), Mix(pixel.g, color.g, alpha), Mix(pixel.b, color.b, alpha),
                      Mix(pixel.a, 1.0f, alpha));
    }
  }
}

}  // namespace

void DrawCameraImage(const Camera& camera, RenderTexture& image) {
  int width = image.Width();
  int height = image.Height();
  std::vector<Color32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  Rect view = camera.PixelRect();
  for (Canvas* canvas : Canvas::AllCanvases()) {
    // Nested canvases are reached through their root's children, so taking them here too would
    // draw their graphics twice. Overlay canvases have no event camera and never match.
    if (!canvas->IsRootCanvas() || canvas->EventCamera() != &camera) {
      continue;
    }
    for (Graphic* graphic : canvas->GetGameObject().GetComponentsInChildren<Graphic>()) {
      RectTransform* rect = graphic->GetRectTransform();
      if (rect == nullptr || !graphic->IsActiveAndEnabled()) {
        continue;
      }
      float left = INFINITY, bottom = INFINITY, right = -INFINITY, top = -INFINITY;
      for (Vector3 corner : rect->GetWorldCorners()) {
        Vector2 screen = RectTransformUtility::WorldToScreenPoint(&camera, corner);
        left = std::min(left, screen.x - view.x);
        right = std::max(right, screen.x - view.x);
        bottom = std::min(bottom, screen.y - view.y);
        top = std::max(top, screen.y - view.y);
      }
      // std::min and std::max skip a NaN corner here, so a graphic with only NaN corners still
      // holds the starting infinities and is dropped.
      if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top)) {
        continue;
      }
      Color color = graphic->GetColor() * graphic->TintColor();
      color.a *= graphic->InheritedAlpha();
      Fill(pixels, width, height, left, bottom, right, top, color);
    }
  }
  image.SetPixels(std::move(pixels));
}

}  // namespace engine

#pragma once

#include <iosfwd>

#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

// An axis-aligned rectangle: position (x, y) of its minimum corner and its
// size. A negative width or height gives an inverted rectangle whose min lies
// above its max; Contains and Overlaps accept those only when asked to.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() noexcept = default;
  constexpr Rect(float x_value, float y_value, float width_value, float height_value) noexcept
      : x(x_value), y(y_value), width(width_value), height(height_value) {}
  constexpr Rect(Vector2 position, Vector2 size) noexcept : Rect(position.x, position.y, size.x, size.y) {}
  static constexpr Rect MinMaxRect(float x_min, float y_min, float x_max, float y_max) noexcept {
    return {x_min, y_min, x_max - x_min, y_max - y_min};
  }
  static constexpr Rect Zero() noexcept { return {}; }

  constexpr float XMin() const noexcept { return x; }
  constexpr float YMin() const noexcept { return y; }
  constexpr float XMax() const noexcept { return x + width; }
  constexpr float YMax() const noexcept { return y + height; }
  constexpr Vector2 Position() const noexcept { return {x, y}; }
  constexpr Vector2 Size() const noexcept { return {width, height}; }
  constexpr Vector2 Min() const noexcept { return {XMin(), YMin()}; }
  constexpr Vector2 Max() const noexcept { return {XMax(), YMax()}; }
  constexpr Vector2 Center() const noexcept { return {x + width / 2.0f, y + height / 2.0f}; }

  // Moving one edge keeps the opposite edge in place.
  constexpr void SetXMin(float value) noexcept { width += x - value, x = value; }
  constexpr void SetYMin(float value) noexcept { height += y - value, y = value; }
  constexpr void SetXMax(float value) noexcept { width = value - x; }
  constexpr void SetYMax(float value) noexcept { height = value - y; }
  constexpr void SetMin(Vector2 value) noexcept { SetXMin(value.x), SetYMin(value.y); }
  constexpr void SetMax(Vector2 value) noexcept { SetXMax(value.x), SetYMax(value.y); }
  // Moving the position or the centre keeps the size.
  constexpr void SetPosition(Vector2 value) noexcept { x = value.x, y = value.y; }
  constexpr void SetCenter(Vector2 value) noexcept {
    x = value.x - width / 2.0f, y = value.y - height / 2.0f;
  }
  constexpr void SetSize(Vector2 value) noexcept { width = value.x, height = value.y; }

  // True when the point lies inside: min edges included, max edges excluded,
  // so rectangles that tile a plane never both contain a point. With
  // allow_inverse, an inverted rectangle counts as its normal form.
  constexpr bool Contains(Vector2 point, bool allow_inverse = false) const noexcept {
    Rect r = allow_inverse ? Normalized() : *this;
    return point.x >= r.XMin() && point.x < r.XMax() && point.y >= r.YMin() && point.y < r.YMax();
  }
  // The point's x and y.
  constexpr bool Contains(Vector3 point, bool allow_inverse = false) const noexcept {
    return Contains(point.ToVector2(), allow_inverse);
  }
  // True when the interiors meet: rectangles that only share an edge do not
  // overlap.
  constexpr bool Overlaps(Rect other, bool allow_inverse = false) const noexcept {
    Rect a = allow_inverse ? Normalized() : *this;
    Rect b = allow_inverse ? other.Normalized() : other;
    return b.XMax() > a.XMin() && b.XMin() < a.XMax() && b.YMax() > a.YMin() && b.YMin() < a.YMax();
  }

  // The same area with a width and height that are not negative.
  constexpr Rect Normalized() const noexcept {
    Rect r = *this;
    if (r.width < 0.0f) {
      r.x += r.width, r.width = -r.width;
    }
    if (r.height < 0.0f) {
      r.y += r.height, r.height = -r.height;
    }
    return r;
  }

  friend constexpr bool operator==(Rect a, Rect b) noexcept = default;
};

std::ostream& operator<<(std::ostream& out, Rect r);

}  // namespace engine

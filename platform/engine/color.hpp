#pragma once

#include <cstdint>
#include <iosfwd>

#include "platform/engine/mathf.hpp"
#include "platform/engine/vector4.hpp"

namespace engine {

struct Color32;

// A colour of float channels, nominally 0..1 (values above 1 are HDR).
// Equality allows the tolerance of Vector4 over (r, g, b, a).
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() noexcept = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f) noexcept
      : r(red), g(green), b(blue), a(alpha) {}
  constexpr explicit Color(Vector4 v) noexcept : r(v.x), g(v.y), b(v.z), a(v.w) {}
  constexpr explicit Color(Color32 c) noexcept;
  constexpr Vector4 ToVector4() const noexcept { return {r, g, b, a}; }

  static constexpr Color Red() noexcept { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Color Green() noexcept { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Color Blue() noexcept { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Color White() noexcept { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Color Black() noexcept { return {0.0f, 0.0f, 0.0f}; }
  // The warmer yellow of game engines, not pure (1, 1, 0).
  static constexpr Color Yellow() noexcept { return {1.0f, 0.92f, 0.016f}; }
  static constexpr Color Cyan() noexcept { return {0.0f, 1.0f, 1.0f}; }
  static constexpr Color Magenta() noexcept { return {1.0f, 0.0f, 1.0f}; }
  static constexpr Color Gray() noexcept { return {0.5f, 0.5f, 0.5f}; }
  static constexpr Color Grey() noexcept { return Gray(); }
  // Transparent black.
  static constexpr Color Clear() noexcept { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  // Channels by index 0..3 (r, g, b, a); throws std::out_of_range otherwise.
  float operator[](int index) const;
  float& operator[](int index);

  // Perceived brightness.
  constexpr float Grayscale() const noexcept { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float MaxColorComponent() const noexcept {
    float m = r > g ? r : g;
    return m > b ? m : b;
  }

  constexpr Color& operator+=(Color o) noexcept { return r += o.r, g += o.g, b += o.b, a += o.a, *this; }
  constexpr Color& operator-=(Color o) noexcept { return r -= o.r, g -= o.g, b -= o.b, a -= o.a, *this; }
  constexpr Color& operator*=(Color o) noexcept { return r *= o.r, g *= o.g, b *= o.b, a *= o.a, *this; }
  constexpr Color& operator*=(float s) noexcept { return r *= s, g *= s, b *= s, a *= s, *this; }
  constexpr Color& operator/=(float s) noexcept { return r /= s, g /= s, b /= s, a /= s, *this; }
  friend constexpr Color operator+(Color x, Color y) noexcept { return x += y; }
  friend constexpr Color operator-(Color x, Color y) noexcept { return x -= y; }
  // Channel by channel (tinting).
  friend constexpr Color operator*(Color x, Color y) noexcept { return x *= y; }
  friend constexpr Color operator*(Color x, float s) noexcept { return x *= s; }
  friend constexpr Color operator*(float s, Color x) noexcept { return x *= s; }
  friend constexpr Color operator/(Color x, float s) noexcept { return x /= s; }
  friend constexpr bool operator==(Color x, Color y) noexcept { return x.ToVector4() == y.ToVector4(); }

  static constexpr Color Lerp(Color x, Color y, float t) noexcept {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }
  static constexpr Color LerpUnclamped(Color x, Color y, float t) noexcept { return x + (y - x) * t; }

  // Hue, saturation and value, each 0..1 (hue 1 is a full turn), of the
  // colour's r, g, b. Grays have hue 0.
  static void RGBToHSV(Color color, float& h, float& s, float& v) noexcept;
  // An opaque colour from hue (wrapped into 0..1), saturation and value. With
  // hdr false the channels are clamped to 0..1.
  static Color HSVToRGB(float h, float s, float v, bool hdr = true) noexcept;
};

// A colour of byte channels, 0..255. Exact equality.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr Color32() noexcept = default;
  constexpr Color32(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) noexcept
      : r(red), g(green), b(blue), a(alpha) {}
  // Each channel clamped to 0..1 and rounded to the nearest step; NaN is 0.
  constexpr explicit Color32(Color c) noexcept
      : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

  // Channels by index 0..3 (r, g, b, a); throws std::out_of_range otherwise.
  std::uint8_t operator[](int index) const;
  std::uint8_t& operator[](int index);

  friend constexpr bool operator==(Color32 x, Color32 y) noexcept = default;

  // Channels blended and truncated toward zero.
  static constexpr Color32 Lerp(Color32 x, Color32 y, float t) noexcept {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }
  // Blends past the ends saturate at 0 and 255.
  static constexpr Color32 LerpUnclamped(Color32 x, Color32 y, float t) noexcept {
    return {Blend(x.r, y.r, t), Blend(x.g, y.g, t), Blend(x.b, y.b, t), Blend(x.a, y.a, t)};
  }

 private:
  static constexpr std::uint8_t ToByte(float channel) noexcept {
    if (!(channel > 0.0f)) {
      return 0;
    }
    if (channel >= 1.0f) {
      return 255;
    }
    return static_cast<std::uint8_t>(channel * 255.0f + 0.5f);
  }
  static constexpr std::uint8_t Blend(std::uint8_t from, std::uint8_t to, float t) noexcept {
    float value = static_cast<float>(from) + static_cast<float>(to - from) * t;
    if (!(value > 0.0f)) {
      return 0;
    }
    return value >= 255.0f ? 255 : static_cast<std::uint8_t>(value);
  }
};

constexpr Color::Color(Color32 c) noexcept
    : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

std::ostream& operator<<(std::ostream& out, Color c);
std::ostream& operator<<(std::ostream& out, Color32 c);

}  // namespace engine

/*
 * Gives both colour types indexed channel access and stream output, and converts between RGB and
 * hue, saturation and value. Reading and writing by index share one member table per type, so they
 * agree on the order. Both conversions count hue in sixths of a turn.
 */
#include "platform/engine/color.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "platform/engine/member_index.hpp"

namespace engine {

// The position in the table is the index, so the order has to stay r, g, b, a.
constexpr float Color::*kColorMembers[] = {&Color::r, &Color::g, &Color::b, &Color::a};

float Color::operator[](int index) const {
  return detail::MemberAt(*this, index, "Color", kColorMembers);
}

float& Color::operator[](int index) {
  return detail::MemberAt(*this, index, "Color", kColorMembers);
}

constexpr std::uint8_t Color32::*kColor32Members[] = {&Color32::r, &Color32::g, &Color32::b, &Color32::a};

std::uint8_t Color32::operator[](int index) const {
  return detail::MemberAt(*this, index, "Color32", kColor32Members);
}

std::uint8_t& Color32::operator[](int index) {
  return detail::MemberAt(*this, index, "Color32", kColor32Members);
}

void Color::RGBToHSV(Color color, float& h, float& s, float& v) noexcept {
  float max = std::max({color.r, color.g, color.b});
  float min = std::min({color.r, color.g, color.b});
  float delta = max - min;
  v = max;
  s = max > 0.0f ? delta / max : 0.0f;
  // A gray would divide by zero below; the negated test also stops a NaN difference here.
  if (!(delta > 0.0f)) {
    h = 0.0f;
    return;
  }
  // Sixths of a turn: red at 0, green at 2, blue at 4.
  float sixths;
  if (max == color.r) {
    sixths = (color.g - color.b) / delta;
  } else if (max == color.g) {
    sixths = (color.b - color.r) / delta + 2.0f;
  } else {
    sixths = (color.r - color.g) / delta + 4.0f;
  }
  h = sixths / 6.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives sixths -0.5 and h about -0.083,
  // which becomes 0.917.
  if (h < 0.0f) {
    h += 1.0f;
  }
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) noexcept {
  if (!std::isfinite(h)) {
    h = 0.0f;
  }
  // Keeps the fraction of a turn: -0.25 becomes 0.75, so sector is 4.5, whole 4 and f 0.5; with s
  // and v at 1 the result is (0.5, 0, 1).
  h -= std::floor(h);
  float sector = h * 6.0f;
  float whole = std::floor(sector);
  float f = sector - whole;
  float p = v * (1.0f - s);
  float q = v * (1.0f - s * f);
  float t = v * (1.0f - s * (1.0f - f));
  Color c;
  // A hue a hair below 0 wraps to exactly 1, which is sector 0 again.
  switch (static_cast<int>(whole) % 6) {
    case 0:
      c = {v, t, p};
      break;
    case 1:
      c = {q, v, p};
      break;
    case 2:
      c = {p, v, t};
      break;
    case 3:
      c = {p, q, v};
      break;
    case 4:
      c = {t, p, v};
      break;
    default:
      c = {v, p, q};
      break;
  }
  if (!hdr) {
    c = {Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b)};
  }
  return c;
}

std::ostream& operator<<(std::ostream& out, Color c) {
  return out << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

std::ostream& operator<<(std::ostream& out, Color32 c) {
  // Streamed as std::uint8_t, a channel would print as a character.
  return out << "RGBA(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ')';
}

}  // namespace engine

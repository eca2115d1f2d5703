/*
 * Maps linear progress to eased progress and converts eases to and from their names. Input is
 * first brought into 0..1, then one switch picks the formula; the power eases share three helpers
 * that differ only in degree. Both name lookups scan the same table, so a new ease needs an entry
 * there as well as a case in the switch.
 */
#include "platform/engine/ease.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {

namespace {

constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

constexpr std::array<std::pair<Ease, std::string_view>, 19> kNames{{
    {Ease::Linear, "Linear"},     {Ease::InSine, "InSine"},       {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"}, {Ease::InQuad, "InQuad"},     {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"}, {Ease::InCubic, "InCubic"},   {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"}, {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"}, {Ease::InExpo, "InExpo"},   {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"}, {Ease::InBack, "InBack"},     {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
}};

// The power ease of degree n: in, out and in-out.
float In(float t, int n) noexcept {
  return std::pow(t, static_cast<float>(n));
}
float Out(float t, int n) noexcept {
  return 1.0f - std::pow(1.0f - t, static_cast<float>(n));
}
float InOut(float t, int n) noexcept {
  // Two half-size curves joined at 0.5. With n = 2, t = 0.25 gives In(0.5) / 2 = 0.125, and t =
  // 0.75 gives 0.5 + Out(0.5) / 2 = 0.875.
  return t < 0.5f ? In(2.0f * t, n) / 2.0f : 0.5f + Out(2.0f * t - 1.0f, n) / 2.0f;
}

}  // namespace

float EaseValue(Ease ease, float t) noexcept {
  // NaN needs its own test: its comparisons are all false, so clamp would let it through.
  t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  constexpr float pi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * pi / 2.0f);
    case Ease::OutSine: return std::sin(t * pi / 2.0f);
    case Ease::InOutSine: return (1.0f - std::cos(t * pi)) / 2.0f;
    case Ease::InQuad: return In(t, 2);
    case Ease::OutQuad: return Out(t, 2);
    case Ease::InOutQuad: return InOut(t, 2);
    case Ease::InCubic: return In(t, 3);
    case Ease::OutCubic: return Out(t, 3);
    case Ease::InOutCubic: return InOut(t, 3);
    case Ease::InQuart: return In(t, 4);
    case Ease::OutQuart: return Out(t, 4);
    case Ease::InOutQuart: return InOut(t, 4);
    // The power alone gives 2^-10, about 0.001, at t = 0, so the start is set to exactly 0;
    // OutExpo does the same for its end.
    case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t <= 0.0f || t >= 1.0f) {
        return t;
      }
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    // Negative while t is below kBack / (kBack + 1), about 0.63; t = 0.5 gives about -0.088.
    case Ease::InBack: return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: {
      float u = t - 1.0f;
      return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
    }
    case Ease::InOutBack: {
      float u = 2.0f * t;
      if (u < 1.0f) {
        return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f;
      }
      // Shifts u to -1..0 for the second half. At t = 0.5, u is -1 and the result is (-1 + 2) / 2
      // = 0.5, where the first half ends.
      u -= 2.0f;
      return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) / 2.0f;
    }
  }
  // Reached only by a value that is no enumerator; it then acts as Linear, which is also the name
  // EaseName gives it.
  return t;
}

std::string_view EaseName(Ease ease) noexcept {
  for (const auto& [value, name] : kNames) {
    if (value == ease) {
      return name;
    }
  }
  return "Linear";
}

std::optional<Ease> ParseEase(std::string_view name) noexcept {
  // The match is exact, including case: "inquad" gives nullopt.
  for (const auto& [value, text] : kNames) {
    if (text == name) {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace engine

#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
};

// The eased progress at t (0..1; outside, t is clamped). Every ease gives 0
// at 0 and 1 at 1; the back eases overshoot in between.
float EaseValue(Ease ease, float t) noexcept;

std::string_view EaseName(Ease ease) noexcept;
std::optional<Ease> ParseEase(std::string_view name) noexcept;

}  // namespace engine

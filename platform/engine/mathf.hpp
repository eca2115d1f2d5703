#pragma once

#include <cmath>
#include <limits>

namespace engine {

// Scalar helpers in the usual game-engine flavour. Angles are in degrees
// unless a name says otherwise.
struct Mathf {
  static constexpr float kPi = 3.14159265358979f;
  static constexpr float kDeg2Rad = kPi / 180.0f;
  static constexpr float kRad2Deg = 180.0f / kPi;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // The smallest positive float; the absolute floor of Approximately.
  static constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

  template <class T>
  static constexpr T Clamp(T value, T min, T max) noexcept {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr float Clamp01(float value) noexcept { return Clamp(value, 0.0f, 1.0f); }

  static constexpr float Lerp(float a, float b, float t) noexcept { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) noexcept { return a + (b - a) * t; }
  // Where value lies between a and b, clamped to 0..1; 0 when a equals b.
  static constexpr float InverseLerp(float a, float b, float value) noexcept {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }

  // Steps current toward target by at most max_delta; a negative max_delta
  // moves away, except from target itself, where there is no away.
  static float MoveTowards(float current, float target, float max_delta) noexcept {
    if (current == target || std::fabs(target - current) <= max_delta) {
      return target;
    }
    return current + Sign(target - current) * max_delta;
  }

  // t wrapped into [0, length); 0 for a length that is not positive, where
  // there is nothing to wrap into.
  static float Repeat(float t, float length) noexcept {
    if (!(length > 0.0f)) {
      return 0.0f;
    }
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
  }
  // t bounced back and forth between 0 and length.
  static float PingPong(float t, float length) noexcept {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
  }

  // Shortest signed difference between two angles, in (-180, 180].
  static float DeltaAngle(float current, float target) noexcept {
    float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
  }
  // Lerp that takes the short way round the circle.
  static float LerpAngle(float a, float b, float t) noexcept { return a + DeltaAngle(a, b) * Clamp01(t); }
  static float MoveTowardsAngle(float current, float target, float max_delta) noexcept {
    float delta = DeltaAngle(current, target);
    if (-max_delta < delta && delta < max_delta) {
      return target;
    }
    return MoveTowards(current, current + delta, max_delta);
  }

  // Critically damped spring toward target that never overshoots it. velocity
  // is carried between calls by the caller. A delta_time that is not positive
  // leaves value and velocity as they are.
  static float SmoothDamp(float current, float target, float& velocity, float smooth_time, float max_speed,
                          float delta_time) noexcept;

  // Equal within a millionth of the larger magnitude.
  static bool Approximately(float a, float b) noexcept {
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
  }

  // 1 for zero and positive values, -1 for negative ones.
  static constexpr float Sign(float value) noexcept { return value >= 0.0f ? 1.0f : -1.0f; }

  // Halves round to the even neighbour.
  static float Round(float value) noexcept { return std::nearbyint(value); }
  static float Floor(float value) noexcept { return std::floor(value); }
  static float Ceil(float value) noexcept { return std::ceil(value); }
  // Results outside the int range saturate; NaN gives 0.
  static int RoundToInt(float value) noexcept { return ToInt(std::nearbyint(value)); }
  static int FloorToInt(float value) noexcept { return ToInt(std::floor(value)); }
  static int CeilToInt(float value) noexcept { return ToInt(std::ceil(value)); }

 private:
  static int ToInt(float whole) noexcept {
    if (std::isnan(whole)) {
      return 0;
    }
    // 2^31 is exact in float; anything at or above it does not fit.
    if (whole >= 2147483648.0f) {
      return std::numeric_limits<int>::max();
    }
    if (whole < -2147483648.0f) {
      return std::numeric_limits<int>::min();
    }
    return static_cast<int>(whole);
  }
};

}  // namespace engine

#pragma once

#include <cmath>
#include <cstdint>

#include "platform/engine/mathf.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

// A seedable source of uniform random numbers (xoshiro128**). The same seed
// gives the same sequence on every machine. Not synchronised: each thread uses
// its own source; Default() belongs to the main thread.
class Random {
 public:
  // Seeded from the machine: differs from run to run.
  Random();
  explicit Random(std::uint64_t seed) noexcept { InitState(seed); }

  // The source shared by the whole process, seeded from the machine at first
  // use. Tests that need a known sequence call InitState on it.
  static Random& Default();

  // Restarts the sequence of the seed.
  void InitState(std::uint64_t seed) noexcept;

  // 32 uniform bits.
  std::uint32_t NextUInt() noexcept {
    std::uint32_t result = Rotl(state_[1] * 5, 7) * 9;
    std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
  }

  // A float in [0, 1], both ends included.
  float Value() noexcept { return static_cast<float>(NextUInt() >> 8) / 16777215.0f; }

  // An integer from min up to max, max excluded (min itself when they are
  // equal). With min above max the order turns round: the result lies in
  // (max, min], still never max.
  int Range(int min, int max) noexcept {
    if (min <= max) {
      return static_cast<int>(min + static_cast<std::int64_t>(Below(Span(min, max))));
    }
    return static_cast<int>(min - static_cast<std::int64_t>(Below(Span(max, min))));
  }
  // A float between min and max, both included (in either order). Bounds that
  // are not finite give NaN or an infinity.
  float Range(float min, float max) noexcept {
    double t = NextUInt() / 4294967295.0;
    auto value = static_cast<float>(min + (static_cast<double>(max) - min) * t);
    float low = min < max ? min : max;
    float high = min < max ? max : min;
    // Rounding to float must not step outside the bounds.
    return value < low ? low : (value > high ? high : value);
  }

  // A point uniformly distributed over the disc of radius 1.
  Vector2 InsideUnitCircle() noexcept {
    float radius = std::sqrt(Value());
    float angle = 2.0f * Mathf::kPi * Value();
    return {radius * std::cos(angle), radius * std::sin(angle)};
  }
  // A point uniformly distributed over the surface of the unit sphere.
  Vector3 OnUnitSphere() noexcept {
    float z = 2.0f * Value() - 1.0f;
    float angle = 2.0f * Mathf::kPi * Value();
    float radius = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return {radius * std::cos(angle), radius * std::sin(angle), z};
  }
  // A point uniformly distributed over the ball of radius 1.
  Vector3 InsideUnitSphere() noexcept { return OnUnitSphere() * std::cbrt(Value()); }

 private:
  static constexpr std::uint32_t Rotl(std::uint32_t x, int k) noexcept { return (x << k) | (x >> (32 - k)); }
  // max - min for min <= max, which may exceed the int range but not 32 bits.
  static constexpr std::uint32_t Span(int min, int max) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  }
  // A uniform integer in [0, bound), without the bias of a plain modulo; 0
  // for a bound of 0.
  std::uint32_t Below(std::uint32_t bound) noexcept {
    std::uint64_t product = std::uint64_t{NextUInt()} * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
      std::uint32_t threshold = (0u - bound) % bound;
      while (low < threshold) {
        product = std::uint64_t{NextUInt()} * bound;
        low = static_cast<std::uint32_t>(product);
      }
    }
    return static_cast<std::uint32_t>(product >> 32);
  }

  std::uint32_t state_[4] = {};
};

}  // namespace engine

// Engine.Mathf and Engine.Random: static classes.

#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/engine/mathf.hpp"
#include "platform/engine/quaternion.hpp"
#include "platform/engine/random.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::Mathf;

// Exports a math library and a random number source as static script classes. Most math entries
// forward to Mathf or the standard library, with overload pairs that keep integer arguments in
// integer arithmetic. Smooth damping also reads the current world's frame time when the script
// gives no step. The random entries all draw on one shared generator, so seeding it affects each
// draw that follows, whichever script makes it.
void RegisterMathf() {
  // Overloads are tried in the order they are added, which is why Abs(-3) yields the integer 3 and
  // Abs(-3.5) the float 3.5. The standard functions are wrapped in lambdas because they are
  // overloaded and have no single address; the float parameter picks the single-precision one.
  // Float Min and Max use fmin and fmax, which return the other operand when one is NaN. Log with
  // a base divides two natural logarithms, so Log(8, 2) gives about 3.
  scripting::StaticClass("Engine.Mathf")
      .Constant("PI", Mathf::kPi)
      .Constant("Deg2Rad", Mathf::kDeg2Rad)
      .Constant("Rad2Deg", Mathf::kRad2Deg)
      .Constant("Infinity", Mathf::kInfinity)
      .Constant("NegativeInfinity", -Mathf::kInfinity)
      .Constant("Epsilon", Mathf::kEpsilon)
      // Integer forms first: Lua integers pick them, other numbers the float forms.
      // Wraps like Lua's math.abs at the smallest integer instead of overflowing.
      .Static("Abs",
              [](std::int64_t value) {
                // Negation is done on unsigned values, where wrapping is defined; negating the
                // smallest signed integer directly would be undefined behaviour. For -5 the cast
                // gives 2^64 - 5, and 0 minus that is 5. For -2^63 the magnitude is 2^63, which
                // converts back to -2^63.
                auto magnitude = static_cast<std::uint64_t>(value);
                return static_cast<std::int64_t>(value < 0 ? 0 - magnitude : magnitude);
              })
      .Static("Abs", [](float value) { return std::fabs(value); })
      .Static("Min", [](std::int64_t a, std::int64_t b) { return a < b ? a : b; })
      .Static("Min", [](float a, float b) { return std::fmin(a, b); })
      .Static("Max", [](std::int64_t a, std::int64_t b) { return a > b ? a : b; })
      .Static("Max", [](float a, float b) { return std::fmax(a, b); })
      .Static("Clamp", [](std::int64_t value, std::int64_t min,
                          std::int64_t max) { return Mathf::Clamp(value, min, max); })
      .Static("Clamp", [](float value, float min, float max) { return Mathf::Clamp(value, min, max); })
      .Static("Clamp01", &Mathf::Clamp01)
      .Static("Lerp", &Mathf::Lerp)
      .Static("LerpUnclamped", &Mathf::LerpUnclamped)
      .Static("InverseLerp", &Mathf::InverseLerp)
      .Static("MoveTowards", &Mathf::MoveTowards)
      .Static("Repeat", &Mathf::Repeat)
      .Static("PingPong", &Mathf::PingPong)
      .Static("DeltaAngle", &Mathf::DeltaAngle)
      .Static("LerpAngle", &Mathf::LerpAngle)
      .Static("MoveTowardsAngle", &Mathf::MoveTowardsAngle)
      .Static("Approximately", &Mathf::Approximately)
      .Static("Sign", &Mathf::Sign)
      .Static("Round", &Mathf::Round)
      .Static("Floor", &Mathf::Floor)
      .Static("Ceil", &Mathf::Ceil)
      .Static("RoundToInt", &Mathf::RoundToInt)
      .Static("FloorToInt", &Mathf::FloorToInt)
      .Static("CeilToInt", &Mathf::CeilToInt)
      // The velocity goes in and comes back as the second result; the frame's
      // delta time is the default step.
      .Static(
          "SmoothDamp",
          [](float current, float target, float velocity, float smooth_time, float max_speed,
             std::optional<float> delta_time, float& new_velocity) {
            // An omitted step arrives as an empty optional, so the world is consulted just in that
            // case and an explicit 0 is still honoured. The default cannot be a fixed number,
            // because the frame time differs from call to call.
            float step = delta_time ? *delta_time : CurrentWorld().GetTime().delta_time;
            // velocity is this lambda's own copy, which the call updates in place; the script's
            // variable is untouched.
            float value = Mathf::SmoothDamp(current, target, velocity, smooth_time, max_speed, step);
            // Has to follow the call: copied any earlier, the second result would be the velocity
            // the script passed in. Scripts feed it back on the next frame to continue the motion.
            new_velocity = velocity;
            return value;
          },
          scripting::Defaults(Mathf::kInfinity, std::optional<float>()))
      .Static("Sqrt", [](float value) { return std::sqrt(value); })
      .Static("Pow", [](float base, float exponent) { return std::pow(base, exponent); })
      .Static("Exp", [](float power) { return std::exp(power); })
      .Static("Log", [](float value) { return std::log(value); })
      .Static("Log", [](float value, float base) { return std::log(value) / std::log(base); })
      .Static("Log10", [](float value) { return std::log10(value); })
      .Static("Sin", [](float radians) { return std::sin(radians); })
      .Static("Cos", [](float radians) { return std::cos(radians); })
      .Static("Tan", [](float radians) { return std::tan(radians); })
      .Static("Asin", [](float value) { return std::asin(value); })
      .Static("Acos", [](float value) { return std::acos(value); })
      .Static("Atan", [](float value) { return std::atan(value); })
      .Static("Atan2", [](float y, float x) { return std::atan2(y, x); });
}

// The single access point to the generator, so every entry below shares one sequence. After
// InitState with the same seed, the same calls in the same order repeat their results, and an
// extra draw anywhere shifts the ones after it.
engine::Random& Source() {
  return engine::Random::Default();
}

void RegisterRandom() {
  // The seed is cast from signed to unsigned, which keeps distinct seeds distinct: -1 becomes 2^64
  // - 1. The static properties run their function on each read, so reading value twice makes two
  // draws.
  scripting::StaticClass("Engine.Random")
      // Integers: max excluded; other numbers: both ends included.
      .Static("Range", [](int min, int max) { return Source().Range(min, max); })
      .Static("Range", [](float min, float max) { return Source().Range(min, max); })
      .Static("InitState", [](std::int64_t seed) { Source().InitState(static_cast<std::uint64_t>(seed)); })
      .StaticProperty("value", [] { return Source().Value(); })
      .StaticProperty("insideUnitCircle", [] { return Source().InsideUnitCircle(); })
      .StaticProperty("insideUnitSphere", [] { return Source().InsideUnitSphere(); })
      .StaticProperty("onUnitSphere", [] { return Source().OnUnitSphere(); });
}

}  // namespace

// The two classes do not refer to each other, so their order is free. The unit circle and sphere
// properties return vectors, whose types an earlier group registers.
void RegisterMathfAndRandom() {
  RegisterMathf();
  RegisterRandom();
}

}  // namespace exports

/*
 * Moves a value toward a target one time step per call, as a damped spring whose only memory is
 * the velocity the caller passes back in.
 */
#include "platform/engine/mathf.hpp"

#include <algorithm>

namespace engine {

float Mathf::SmoothDamp(float current, float target, float& velocity, float smooth_time, float max_speed,
                        float delta_time) noexcept {
  if (!(delta_time > 0.0f)) {
    return current;
  }
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  // A cheap, accurate stand-in for exp(-omega * dt).
  float x = omega * delta_time;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  // The speed limit pulls target closer, so the real goal is kept for the overshoot test. From 0
  // to 100 with max_speed 10 and smooth_time 0.5, change is -5 and target becomes 5.
  float goal = target;
  float max_change = max_speed * smooth_time;
  float change = Clamp(current - target, -max_change, max_change);
  target = current - change;
  float temp = (velocity + omega * change) * delta_time;
  velocity = (velocity - omega * temp) * decay;
  float result = target + (change + temp) * decay;
  // Never pass the goal: stop on it instead.
  if ((goal - current > 0.0f) == (result > goal)) {
    result = goal;
    velocity = 0.0f;
  }
  return result;
}

}  // namespace engine

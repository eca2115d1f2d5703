#pragma once

#include "platform/engine/vector2.hpp"

namespace Brem::lightning {

// Hash-based randomness and two-dimensional simplex noise in single
// precision, as the lightning chain's flicker is defined.
float Frac(float f);
float NRand01(float seed, float salt);
float NRand11(float seed, float salt);
// Two-dimensional simplex noise (the 289 permutation polynomial form),
// roughly in [-1, 1].
float SNoise(engine::Vector2 v);

}  // namespace Brem::lightning

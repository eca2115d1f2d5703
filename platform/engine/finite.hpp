#pragma once

#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

// The value itself; a NaN or an infinity is refused with std::invalid_argument
// naming what it was for, before it reaches a division.
inline float RequireFinite(float value, const char* what) {
  if (!std::isfinite(value)) {
    throw std::invalid_argument(std::string(what) + " must be a finite number");
  }
  return value;
}

}  // namespace engine

/*
 * Gives Vector4 range-checked access by index and stream output as "(x, y, z, w)"; the const
 * operator[] only reads through the non-const one, so both throw alike for a bad index.
 */
#include "platform/engine/vector4.hpp"

#include <ostream>
#include <stdexcept>
#include <string>

namespace engine {

float Vector4::operator[](int index) const {
  return const_cast<Vector4&>(*this)[index];
}

float& Vector4::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return w;
    default:
      throw std::out_of_range("Vector4 index out of range: " + std::to_string(index));
  }
}

std::ostream& operator<<(std::ostream& out, Vector4 v) {
  return out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace engine

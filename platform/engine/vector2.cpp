/*
 * Gives Vector2 range-checked access by index and stream output as "(x, y)"; the const operator[]
 * only reads through the non-const one, so the check exists once.
 */
#include "platform/engine/vector2.hpp"

#include <ostream>
#include <stdexcept>
#include <string>

namespace engine {

float Vector2::operator[](int index) const {
  return const_cast<Vector2&>(*this)[index];
}

float& Vector2::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    default:
      throw std::out_of_range("Vector2 index out of range: " + std::to_string(index));
  }
}

std::ostream& operator<<(std::ostream& out, Vector2 v) {
  return out << '(' << v.x << ", " << v.y << ')';
}

}  // namespace engine

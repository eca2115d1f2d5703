#include "platform/engine/vector2.hpp"

#include <ostream>
#include <stdexcept>
#include <string>

namespace engine {

template <class Self>
auto& Vector2::At(Self& self, int index) {
  switch (index) {
    case 0:
      return self.x;
    case 1:
      return self.y;
    default:
      throw std::out_of_range("Vector2 index out of range: " + std::to_string(index));
  }
}

float Vector2::operator[](int index) const {
  return At(*this, index);
}

float& Vector2::operator[](int index) {
  return At(*this, index);
}

std::ostream& operator<<(std::ostream& out, Vector2 v) {
  return out << '(' << v.x << ", " << v.y << ')';
}

}  // namespace engine

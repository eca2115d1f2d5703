#include "platform/engine/vector4.hpp"

#include <ostream>
#include <stdexcept>
#include <string>

namespace engine {

template <class Self>
auto& Vector4::At(Self& self, int index) {
  switch (index) {
    case 0:
      return self.x;
    case 1:
      return self.y;
    case 2:
      return self.z;
    case 3:
      return self.w;
    default:
      throw std::out_of_range("Vector4 index out of range: " + std::to_string(index));
  }
}

float Vector4::operator[](int index) const {
  return At(*this, index);
}

float& Vector4::operator[](int index) {
  return At(*this, index);
}

std::ostream& operator<<(std::ostream& out, Vector4 v) {
  return out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace engine

/*
 * Gives Vector2 indexed access and printing; both index operators share one table of member
 * pointers, so 0 is x and 1 is y.
 */
#include "platform/engine/vector2.hpp"

#include <ostream>
#include <string>

#include "platform/engine/member_index.hpp"

namespace engine {

constexpr float Vector2::*kVector2Members[] = {&Vector2::x, &Vector2::y};

float Vector2::operator[](int index) const {
  return detail::MemberAt(*this, index, "Vector2", kVector2Members);
}

float& Vector2::operator[](int index) {
  return detail::MemberAt(*this, index, "Vector2", kVector2Members);
}

std::ostream& operator<<(std::ostream& out, Vector2 v) {
  return out << '(' << v.x << ", " << v.y << ')';
}

}  // namespace engine

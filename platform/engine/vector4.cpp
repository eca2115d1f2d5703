/*
 * Gives Vector4 its indexed access, through one table of member pointers that both operators
 * share, and its text form.
 */
#include "platform/engine/vector4.hpp"

#include <ostream>
#include <string>

#include "platform/engine/member_index.hpp"

namespace engine {

// The order fixes the meaning of an index: 0 is x and 3 is w.
constexpr float Vector4::*kVector4Members[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};

float Vector4::operator[](int index) const {
  return detail::MemberAt(*this, index, "Vector4", kVector4Members);
}

float& Vector4::operator[](int index) {
  return detail::MemberAt(*this, index, "Vector4", kVector4Members);
}

std::ostream& operator<<(std::ostream& out, Vector4 v) {
  return out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace engine

/*
 * Checks that operator[] on the vector, quaternion and colour types reaches the named fields in
 * order and rejects other indices. One typed test body runs for each type, and the Members
 * overloads supply the fields by name as the independent reference. A new type needs such an
 * overload and an entry in IndexedTypes.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/engine/color.hpp"
#include "platform/engine/quaternion.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/engine/vector4.hpp"

namespace engine_test {
namespace {

using namespace engine;

// The named elements of each indexable type, in index order.
std::vector<double> Members(Vector2 v) {
  return {v.x, v.y};
}
std::vector<double> Members(Vector3 v) {
  return {v.x, v.y, v.z};
}
std::vector<double> Members(Vector4 v) {
  return {v.x, v.y, v.z, v.w};
}
std::vector<double> Members(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
std::vector<double> Members(Color c) {
  return {c.r, c.g, c.b, c.a};
}
std::vector<double> Members(Color32 c) {
  return {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b),
          static_cast<double>(c.a)};
}

template <class T>
class MathIndexTest : public ::testing::Test {};

using IndexedTypes = ::testing::Types<Vector2, Vector3, Vector4, Quaternion, Color, Color32>;
TYPED_TEST_SUITE(MathIndexTest, IndexedTypes);

TYPED_TEST(MathIndexTest, ConstAndMutableIndexReachTheNamedElements) {
  TypeParam value{};
  // The element count comes from Members, so the body works for two, three or four elements.
  const int size = static_cast<int>(Members(value).size());
  for (int i = 0; i < size; ++i) {
    // Index access yields a reference, whose type is stripped to get the element type to cast to,
    // float or byte. The values 10, 11 and so on differ, so two swapped indices would show.
    value[i] = static_cast<std::remove_reference_t<decltype(value[i])>>(10 + i);
  }
  const TypeParam& fixed = value;
  const std::vector<double> members = Members(value);
  for (int i = 0; i < size; ++i) {
    EXPECT_EQ(members[static_cast<std::size_t>(i)], 10 + i) << i;
    EXPECT_EQ(fixed[i], value[i]) << i;
  }
  // Tests the first index on either side of the range, through the const and the mutable overload
  // separately.
  for (int outside : {-1, size}) {
    EXPECT_THROW(fixed[outside], std::out_of_range) << outside;
    EXPECT_THROW(value[outside], std::out_of_range) << outside;
  }
}

}  // namespace
}  // namespace engine_test

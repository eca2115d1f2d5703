/*
 * Checks the property list of a registered type when native code uses it directly. The tests
 * register the types, fetch the TypeInfo of a record and look members up by name, then read and
 * write them on a plain C++ object through FieldValue. Registration has to come first, because the
 * type lookup depends on it. Bad writes must throw and leave the object as it was.
 */
#include <gmock/gmock.h>

#include "tests/platform/scripting/test_types.hpp"

namespace scripting_test {
namespace {

using scripting::FieldKind;
using scripting::FieldValue;
using ::testing::ElementsAre;

std::vector<std::string> Names(const std::vector<scripting::PropertyInfo>& properties) {
  std::vector<std::string> names;
  for (const auto& property : properties) {
    names.push_back(property.Name());
  }
  return names;
}

// Native code (the JSON helper) reads and writes records by member name,
// without any Lua state.
TEST(PropertyDescriptors, ListMembersInDeclarationOrderBaseFirst) {
  RegisterTestTypes();
  const scripting::TypeInfo* type = scripting::TypeOf<BuildRecord>();
  ASSERT_NE(type, nullptr);
  EXPECT_THAT(Names(type->Properties()),
              ElementsAre("Version", "InternalGameVersion", "Name", "Force", "Ratio", "Hash"));
  auto hash = type->FindProperty("Hash");
  ASSERT_TRUE(hash.has_value());
  EXPECT_TRUE(hash->IsField());
  // Hash is a plain field and still refuses writes, whereas Name below is writable without being a
  // field, so neither property follows from the other.
  EXPECT_FALSE(hash->CanWrite());
  EXPECT_EQ(hash->Kind(), FieldKind::Unsigned);
  EXPECT_EQ(type->FindProperty("Name")->Kind(), FieldKind::Text);
  EXPECT_FALSE(type->FindProperty("Name")->IsField());
  EXPECT_FALSE(type->FindProperty("Missing").has_value());
}

TEST(PropertyDescriptors, ReadAndWritePlainValues) {
  RegisterTestTypes();
  BuildRecord record;
  const scripting::TypeInfo* type = scripting::TypeOf<BuildRecord>();
  type->FindProperty("Version")->Set(&record, FieldValue(std::string("2.0")));
  type->FindProperty("InternalGameVersion")->Set(&record, FieldValue(std::int64_t{12}));
  type->FindProperty("Name")->Set(&record, FieldValue(std::string("game")));
  type->FindProperty("Force")->Set(&record, FieldValue(true));
  // Ratio is a floating-point member given an integer on purpose: the setter converts 2 to 2.0,
  // and the read below returns it as a double.
  type->FindProperty("Ratio")->Set(&record, FieldValue(std::int64_t{2}));
  EXPECT_EQ(record.Version, "2.0");
  EXPECT_EQ(record.InternalGameVersion, 12);
  EXPECT_EQ(record.name, "game");
  EXPECT_TRUE(record.Force);
  EXPECT_DOUBLE_EQ(record.Ratio, 2.0);

  std::vector<FieldValue> values;
  for (const auto& property : type->Properties()) {
    values.push_back(property.Get(&record));
  }
  EXPECT_THAT(values, ElementsAre(FieldValue(std::string("2.0")), FieldValue(std::int64_t{12}),
                                  FieldValue(std::string("game")), FieldValue(true), FieldValue(2.0),
                                  FieldValue(std::uint64_t{42})));
  // any_cast needs the exact type, so this passes because GetAny hands out the member's own int.
  // Get widens the same member to std::int64_t.
  EXPECT_EQ(std::any_cast<int>(type->FindProperty("InternalGameVersion")->GetAny(&record)), 12);
}

TEST(PropertyDescriptors, RejectValuesOfTheWrongKindOrRange) {
  RegisterTestTypes();
  BuildRecord record;
  const scripting::TypeInfo* type = scripting::TypeOf<BuildRecord>();
  auto level = type->FindProperty("InternalGameVersion");
  EXPECT_THROW(level->Set(&record, FieldValue(std::string("7"))), std::invalid_argument);
  // 1 << 40 is 1099511627776, far above the int maximum of 2147483647, so narrowing would lose
  // bits.
  EXPECT_THROW(level->Set(&record, FieldValue(std::int64_t{1} << 40)), std::invalid_argument);
  EXPECT_THROW(level->Set(&record, FieldValue(1.5)), std::invalid_argument);
  EXPECT_THROW(type->FindProperty("Hash")->Set(&record, FieldValue(std::int64_t{1})), std::logic_error);
  // 7 is the value a new record starts with, so none of the refused writes above changed it.
  EXPECT_EQ(record.InternalGameVersion, 7);

  // A single-precision member refuses what it cannot hold instead of turning it into infinity.
  Vec2 point;
  auto x = scripting::TypeOf<Vec2>()->FindProperty("x");
  // The largest float is about 3.4028e38. 4.4e38 and -1e39 lie outside that range on either side,
  // while 3.0e38 below still fits.
  EXPECT_THROW(x->Set(&point, FieldValue(4.4e38)), std::invalid_argument);
  EXPECT_THROW(x->Set(&point, FieldValue(-1e39)), std::invalid_argument);
  x->Set(&point, FieldValue(3.0e38));
  EXPECT_FLOAT_EQ(point.x, 3.0e38f);
}

}  // namespace
}  // namespace scripting_test

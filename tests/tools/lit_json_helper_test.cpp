/*
 * Checks the conversion of registered C++ records to JSON text and back. The record's members are
 * described once to the scripting binding, and the same description serves the direct calls, the
 * framework's helper slot, lookup by type name and Lua scripts. Registration has to come before
 * any conversion, so the fixture does it in SetUp. The failure cases expect exceptions with a
 * usable message, or Lua errors when a script makes the call.
 */
#include "tools/lit_json_helper.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scripting/class_builder.hpp"
#include "tests/support/error_message.hpp"
#include "tests/support/script_host.hpp"
#include "tools/lua_exports.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

using namespace Brem;

struct BuildRecord {
  std::string GameVersion;
  int InternalGameVersion = 0;
  bool ForceGameUpdate = false;
  double Scale = 0;
};

// Registers the record with the binding's property registry, member by member
// in declaration order.
const scripting::TypeInfo& RegisterBuildRecord() {
  // The static runs the registration on the first call only, so each test can ask for the type.
  // Later calls return the same object, which the pointer comparisons in the FindType test rely
  // on.
  static const scripting::TypeInfo& type =
      *scripting::Class<BuildRecord>("Brem.Tests.BuildRecord")
           .Constructor<>()
           .Field("GameVersion", &BuildRecord::GameVersion)
           .Field("InternalGameVersion", &BuildRecord::InternalGameVersion)
           .Field("ForceGameUpdate", &BuildRecord::ForceGameUpdate)
           .Field("Scale", &BuildRecord::Scale)
           .Type();
  return type;
}

class LitJsonHelperTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterBuildRecord(); }
};

TEST_F(LitJsonHelperTest, WritesMembersInDeclarationOrder) {
  const BuildRecord record{"1.2.\xE4\xBD\xA0", 42, true, 3.0};
  EXPECT_EQ(LitJsonHelper::ToJson(record),
            R"({"GameVersion":"1.2.\u4f60","InternalGameVersion":42,"ForceGameUpdate":true,"Scale":3.0})");
}

TEST_F(LitJsonHelperTest, FillsMembersByExactName) {
  // Members arrive out of order, with one name in the wrong case, one unknown array, an integer
  // for a double and a null for a bool. None of these is an error.
  const auto record = LitJsonHelper::ToObject<BuildRecord>(
      R"({"InternalGameVersion": 7, "gameversion": "no", "GameVersion": "2.0", "Extra": [1], "Scale": 2,
          "ForceGameUpdate": null})");
  EXPECT_EQ(record.GameVersion, "2.0");
  EXPECT_EQ(record.InternalGameVersion, 7);
  EXPECT_FALSE(record.ForceGameUpdate);
  EXPECT_EQ(record.Scale, 2.0);
  // Each value differs from the member's default, so a member lost on the way out or back would be
  // noticed.
  const BuildRecord original{"v", 1, true, 0.5};
  const auto copy = LitJsonHelper::ToObject<BuildRecord>(LitJsonHelper::ToJson(original));
  EXPECT_EQ(copy.GameVersion, "v");
  EXPECT_EQ(copy.InternalGameVersion, 1);
  EXPECT_TRUE(copy.ForceGameUpdate);
  EXPECT_EQ(copy.Scale, 0.5);
}

TEST_F(LitJsonHelperTest, BadJsonRaisesWithAMessage) {
  // 100,000 nested arrays would overflow the stack of a parser that recursed without a depth
  // limit; it has to raise JsonError like the other inputs.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The cases are text that is cut off, an array where an object is needed, a string for an int
  // and an object for a string.
  for (const std::string& bad : {std::string(R"({"GameVersion": )"), std::string("[1, 2]"),
                                 std::string(R"({"InternalGameVersion": "seven"})"),
                                 std::string(R"({"GameVersion": {"nested": 1}})"), deep}) {
    // Asks for more than ten characters, so an empty or token message fails, while the exact
    // wording stays free.
    EXPECT_GT(test_support::MessageOf<JsonError>([&] { LitJsonHelper::ToObject<BuildRecord>(bad); }).size(),
              10u)
        << bad.substr(0, 40);
  }
}

TEST_F(LitJsonHelperTest, FillsTheFrameworksSlot) {
  const LitJsonHelper::FrameworkSlot slot;
  // Calls go through the framework's interface, as they would from code that does not know the
  // concrete helper.
  const framework::JsonHelper& helper = slot;
  const auto record = helper.ToObject<BuildRecord>(R"({"GameVersion": "3.1", "Scale": 1.5})");
  EXPECT_EQ(record.GameVersion, "3.1");
  EXPECT_EQ(helper.ToJson(record), LitJsonHelper::ToJson(record));
  EXPECT_THROW(helper.ToObject<BuildRecord>("[]"), JsonError);
}

TEST_F(LitJsonHelperTest, TypedSlotIsNotSupported) {
  // This overload, type first and text second, raises an error whose message is its own signature.
  EXPECT_EQ(test_support::MessageOf<NotSupportedError>(
                [] { LitJsonHelper::ToObject(&RegisterBuildRecord(), "{}"); }),
            "ToObject(Type objectType, string json)");
}

TEST_F(LitJsonHelperTest, FindTypeByFullOrQualifiedName) {
  EXPECT_EQ(Tools::FindType("Brem.Tests.BuildRecord"), &RegisterBuildRecord());
  // Text from the comma on does not take part in the lookup, so a name qualified in this way finds
  // the same type.
  EXPECT_EQ(Tools::FindType("Brem.Tests.BuildRecord, BremTests"), &RegisterBuildRecord());
  EXPECT_EQ(Tools::FindType("Brem.Tests.NoSuchRecord"), nullptr);
  EXPECT_EQ(Tools::FindType(""), nullptr);
}

TEST_F(LitJsonHelperTest, ScriptsWriteAndFillRecords) {
  test_support::ScriptHost host{RegisterToolsExports};
  // The class table goes second here. The result is a native record, so the script can set a
  // member and hand it back to ToJson; ForceGameUpdate, which is never set, is written with its
  // default.
  EXPECT_EQ(host.Eval<std::string>(R"lua(
    local record = Brem.LitJsonHelper.ToObject('{"GameVersion": "1.0", "Scale": 2.5, "Unknown": 1}',
                                               Brem.Tests.BuildRecord)
    record.InternalGameVersion = 7
    return Brem.LitJsonHelper.ToJson(record))lua"),
            R"({"GameVersion":"1.0","InternalGameVersion":7,"ForceGameUpdate":false,"Scale":2.5})");
  // With the arguments swapped, the call reaches the unsupported overload, and its message comes
  // through as the Lua error.
  EXPECT_THAT(host.ErrorOf("Brem.LitJsonHelper.ToObject(Brem.Tests.BuildRecord, '{}')"),
              testing::HasSubstr("ToObject(Type objectType, string json)"));
  EXPECT_THAT(host.ErrorOf("Brem.LitJsonHelper.ToObject('{', Brem.Tests.BuildRecord)"),
              testing::Not(testing::IsEmpty()));
  // A plain Lua table is neither a registered type nor a native object, so both directions refuse
  // it.
  EXPECT_THAT(host.ErrorOf("Brem.LitJsonHelper.ToObject('{}', {})"), testing::HasSubstr("type expected"));
  EXPECT_THAT(host.ErrorOf("Brem.LitJsonHelper.ToJson({})"), testing::HasSubstr("native object"));
}

}  // namespace
}  // namespace brem_test

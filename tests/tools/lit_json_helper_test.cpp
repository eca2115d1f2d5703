#include "tools/lit_json_helper.hpp"

#include <gtest/gtest.h>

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
  static const scripting::TypeInfo& type = []() -> const scripting::TypeInfo& {
    auto& info = scripting::TypeRegistry::Create("Brem.Tests.BuildRecord", scripting::TypeKind::Record,
                                                 std::type_index(typeid(BuildRecord)));
    const auto add = [&](std::string name, scripting::FieldKind kind, auto member) {
      scripting::detail::DeclaredProperty property;
      property.name = std::move(name);
      property.is_field = true;
      property.native.kind = kind;
      property.native.get = [member](const void* object) -> scripting::FieldValue {
        const auto& value = static_cast<const BuildRecord*>(object)->*member;
        using V = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<V, int>) {
          return static_cast<std::int64_t>(value);
        } else {
          return value;
        }
      };
      property.native.set = [member](void* object, const scripting::FieldValue& value) {
        auto& field = static_cast<BuildRecord*>(object)->*member;
        using V = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<V, int>) {
          if (!std::holds_alternative<std::int64_t>(value)) {
            throw std::invalid_argument("integer expected");
          }
          field = static_cast<int>(std::get<std::int64_t>(value));
        } else if constexpr (std::is_same_v<V, double>) {
          field = std::holds_alternative<double>(value) ? std::get<double>(value)
                                                        : static_cast<double>(std::get<std::int64_t>(value));
        } else {
          if (!std::holds_alternative<V>(value)) {
            throw std::invalid_argument("wrong kind");
          }
          field = std::get<V>(value);
        }
      };
      info.Declare().properties.push_back(std::move(property));
    };
    add("GameVersion", scripting::FieldKind::Text, &BuildRecord::GameVersion);
    add("InternalGameVersion", scripting::FieldKind::Integer, &BuildRecord::InternalGameVersion);
    add("ForceGameUpdate", scripting::FieldKind::Boolean, &BuildRecord::ForceGameUpdate);
    add("Scale", scripting::FieldKind::Float, &BuildRecord::Scale);
    return info;
  }();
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
  const auto record = LitJsonHelper::ToObject<BuildRecord>(
      R"({"InternalGameVersion": 7, "gameversion": "no", "GameVersion": "2.0", "Extra": [1], "Scale": 2,
          "ForceGameUpdate": null})");
  EXPECT_EQ(record.GameVersion, "2.0");
  EXPECT_EQ(record.InternalGameVersion, 7);
  EXPECT_FALSE(record.ForceGameUpdate);
  EXPECT_EQ(record.Scale, 2.0);
  const BuildRecord original{"v", 1, true, 0.5};
  const auto copy = LitJsonHelper::ToObject<BuildRecord>(LitJsonHelper::ToJson(original));
  EXPECT_EQ(copy.GameVersion, "v");
  EXPECT_EQ(copy.InternalGameVersion, 1);
  EXPECT_TRUE(copy.ForceGameUpdate);
  EXPECT_EQ(copy.Scale, 0.5);
}

TEST_F(LitJsonHelperTest, BadJsonRaisesWithAMessage) {
  for (const char* bad : {R"({"GameVersion": )", "[1, 2]", R"({"InternalGameVersion": "seven"})",
                          R"({"GameVersion": {"nested": 1}})"}) {
    try {
      LitJsonHelper::ToObject<BuildRecord>(bad);
      ADD_FAILURE() << bad;
    } catch (const JsonError& error) {
      EXPECT_GT(std::string(error.what()).size(), 10u) << bad;
    }
  }
}

TEST_F(LitJsonHelperTest, TypedSlotIsNotSupported) {
  try {
    LitJsonHelper::ToObject(&RegisterBuildRecord(), "{}");
  } catch (const NotSupportedError& error) {
    EXPECT_STREQ(error.what(), "ToObject(Type objectType, string json)");
  }
}

TEST_F(LitJsonHelperTest, FindTypeByFullOrQualifiedName) {
  EXPECT_EQ(Tools::FindType("Brem.Tests.BuildRecord"), &RegisterBuildRecord());
  EXPECT_EQ(Tools::FindType("Brem.Tests.BuildRecord, BremTests"), &RegisterBuildRecord());
  EXPECT_EQ(Tools::FindType("Brem.Tests.NoSuchRecord"), nullptr);
  EXPECT_EQ(Tools::FindType(""), nullptr);
}

}  // namespace
}  // namespace brem_test

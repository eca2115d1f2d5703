/*
 * Checks how registered C++ types and functions appear to scripts: class tables and members,
 * inheritance, overload choice, argument conversion, output and default parameters, and values
 * such as enums, bytes, times and vectors. The tests run short snippets against what
 * RegisterTestTypes() exports and compare the results in C++, or match part of the message from
 * ErrorOf(). Those messages use the full Lua names, so renaming a registration changes expected
 * texts as well. Environments are new for each test, while Registry and TestScene() are shared by
 * the whole process.
 */
#include <gmock/gmock.h>

#include "tests/platform/scripting/test_types.hpp"

namespace scripting_test {
namespace {

using ::testing::HasSubstr;

TEST_F(BindingTest, ClassesLiveInTheirNamespaceTables) {
  EXPECT_EQ(Eval("return type(Brem) == 'table' and type(Engine) == 'table' and type(CEntity) == 'table'")
                .As<bool>(),
            true);
  EXPECT_EQ(Eval("return tostring(Brem.Counter)").As<std::string>(), "Brem.Counter");
  EXPECT_EQ(Eval("return tostring(CEntity.Config)").As<std::string>(), "CEntity.Config");
}

// The counter goes from 3 to 5 through Add and to 15 through the property, so Twice reads 30. The
// label is a plain field with no accessor in between.
TEST_F(BindingTest, InstanceMembersUseColonAndPlainFields) {
  auto results = env_->DoString(R"(
    local c = Brem.Counter(3)
    c:Add(2)
    c.Value = c.Value + 10
    c.label = "mine"
    return c.Value, c.Twice, c.label, tostring(c)
  )",
                                "members");
  EXPECT_EQ(results.As<int>(0), 15);
  EXPECT_EQ(results.As<int>(1), 30);
  EXPECT_EQ(results.As<std::string>(2), "mine");
  EXPECT_EQ(results.As<std::string>(3), "Counter(15)");
}

TEST_F(BindingTest, StaticMembersUseDotAndConstantsAreReadOnly) {
  EXPECT_EQ(Eval("return Brem.Counter.Make(4).Value").As<int>(), 4);
  EXPECT_EQ(Eval("return Brem.Counter.Limit").As<int>(), 99);
  EXPECT_EQ(Eval("return Brem.Counter.Title").As<std::string>(), "counter");
  EXPECT_THAT(ErrorOf("Brem.Counter.Limit = 1"), HasSubstr("'Brem.Counter.Limit' is read-only"));
  // Instance methods are reachable through the class with an explicit receiver.
  EXPECT_EQ(Eval("local c = Brem.Counter(1); Brem.Counter.Add(c, 1); return c.Value").As<int>(), 2);
}

TEST_F(BindingTest, StaticPropertiesReadOnlyOrWritable) {
  EXPECT_EQ(Eval("return Brem.Game.Lua.Value").As<int>(), 5);
  EXPECT_THAT(ErrorOf("Brem.Game.Lua = nil"), HasSubstr("'Brem.Game.Lua' is read-only"));
  env_->DoString("Brem.Game.LuaHeadName = 'other'", "write");
  EXPECT_EQ(Registry::head_name, "other");
  EXPECT_EQ(Eval("return Brem.Game.LuaHeadName").As<std::string>(), "other");
  // The script's write went to a process-wide static, so it is put back for whatever runs later in
  // the same process.
  Registry::head_name = "_wqkdkxu_";
  // Names the class does not export may be added by scripts.
  EXPECT_EQ(Eval("Brem.Game.Extra = 3; return Brem.Game.Extra").As<int>(), 3);
}

// Reading an unknown member gives nil, but writing one raises an error. In the last case the dot
// call passes 5 where the receiver belongs, which is reported as a bad self and not as a wrong
// argument.
TEST_F(BindingTest, MemberAccessErrorsNameTheMember) {
  EXPECT_THAT(ErrorOf("local c = Brem.Counter(); c.Twice = 1"),
              HasSubstr("'Brem.Counter.Twice' is read-only"));
  EXPECT_THAT(ErrorOf("local c = Brem.Counter(); c.Missing = 1"),
              HasSubstr("'Brem.Counter.Missing' does not exist"));
  EXPECT_THAT(ErrorOf("local c = Brem.Counter(); c.Add = 1"), HasSubstr("is a method"));
  EXPECT_THAT(ErrorOf("Brem.Animal()"), HasSubstr("'Brem.Animal' has no constructor"));
  EXPECT_TRUE(Eval("return Brem.Counter().Missing == nil").As<bool>());
  EXPECT_THAT(ErrorOf("local c = Brem.Counter(); c.Add(5)"), HasSubstr("bad self for 'Brem.Counter.Add'"));
}

TEST_F(BindingTest, NestedClassesAreMembersOfTheirOuterClass) {
  auto results = env_->DoString(R"(
    local cfg = CEntity.Config()
    cfg.name = "orc"
    local e = CEntity(cfg)
    return e.config.name, e.config.level
  )",
                                "nested");
  // The name was set before the constructor copied the config; level was never touched and keeps
  // its default of 1.
  EXPECT_EQ(results.As<std::string>(0), "orc");
  EXPECT_EQ(results.As<int>(1), 1);
}

// Reading e.config gives access to the field inside the entity, not a copy, so the 9 written
// through cfg is seen through e. A value type such as Vec2 would be copied instead.
TEST_F(BindingTest, FieldsOfRecordsAreSharedWithTheirOwner) {
  EXPECT_EQ(Eval(R"(
    local e = CEntity(CEntity.Config())
    local cfg = e.config
    cfg.level = 9
    return e.config.level
  )")
                .As<int>(),
            9);
}

TEST_F(BindingTest, ClassTablesAreTypeObjects) {
  EXPECT_EQ(Eval("return Brem.Calls.TypeName(Brem.Dog)").As<std::string>(), "Brem.Dog");
  EXPECT_EQ(Eval("return Brem.Calls.TypeName(nil)").As<std::string>(), "none");
  EXPECT_TRUE(Eval("return Brem.Calls.FindType('Engine.Widget') == Engine.Widget").As<bool>());
  // Must come first: the comparison below would also hold if both lookups returned null.
  ASSERT_NE(scripting::TypeRegistry::Find("Brem.Counter"), nullptr);
  EXPECT_EQ(scripting::TypeRegistry::Find("Brem.Counter"), scripting::TypeOf<Counter>());
  EXPECT_EQ(scripting::TypeRegistry::Find("Brem.Nothing"), nullptr);
}

// Size and name are registered on Engine.Widget and Sound on Brem.Animal, so these reads go
// through the base classes. Sound is virtual and still gives the dog's answer, and 3 is the
// default widget size.
TEST_F(BindingTest, DerivedClassesSeeBaseMembers) {
  TestScene().Add("plain");
  auto results = env_->DoString(R"(
    local b = Engine.Button.Create("ok")
    return b:Label(), b.Size, b.name, Brem.Dog():Sound()
  )",
                                "inheritance");
  EXPECT_EQ(results.As<std::string>(0), "button ok");
  EXPECT_EQ(results.As<int>(1), 3);
  EXPECT_EQ(results.As<std::string>(2), "ok");
  EXPECT_EQ(results.As<std::string>(3), "woof");
}

// The arguments are Lua source pasted into the call, and chosen is the label returned by the
// expected overload.
struct OverloadCase {
  const char* arguments;
  const char* chosen;
};

class OverloadTest : public BindingTest, public ::testing::WithParamInterface<OverloadCase> {};

TEST_P(OverloadTest, ResolvesByCountTypeSubtypeAndClass) {
  // The case that calls Find('w') needs a widget of that name; the other cases do not use it.
  TestScene().Add("w");
  EXPECT_EQ(Eval(std::string("return Brem.Calls.Pick(") + GetParam().arguments + ")").As<std::string>(),
            GetParam().chosen);
}

// 1 and 1.0 are equal in Lua, so only the number's subtype can separate int from double. Adopt()
// returns a Dog through a base pointer and must still select the Dog overload.
INSTANTIATE_TEST_SUITE_P(Cases, OverloadTest,
                         ::testing::Values(OverloadCase{"1", "int"}, OverloadCase{"1.0", "double"},
                                           OverloadCase{"1.5", "double"}, OverloadCase{"'x'", "string"},
                                           OverloadCase{"true", "bool"}, OverloadCase{"1, 2", "int,int"},
                                           OverloadCase{"Brem.Dog()", "dog"},
                                           OverloadCase{"Brem.Animal.Adopt()", "dog"},
                                           OverloadCase{"Engine.Widget.Find('w')", "widget"},
                                           OverloadCase{"{}", "table"}));

// Two arguments rule out the one-parameter overloads, and the string rules out (int, int). The
// message gives the Lua types received, the candidates and the script position.
TEST_F(BindingTest, NoMatchingOverloadListsTheCandidates) {
  std::string error = ErrorOf("Brem.Calls.Pick(1, 'x')");
  EXPECT_THAT(error, HasSubstr("no overload of 'Brem.Calls.Pick' takes (integer, string)"));
  EXPECT_THAT(error, HasSubstr("(integer, integer)"));
  EXPECT_THAT(error, HasSubstr("test:1:"));
}

TEST_F(BindingTest, InstanceOverloadsUseTheIntegerFloatSubtype) {
  EXPECT_EQ(Eval("local c = Brem.Counter(); return c:Add(2)").As<int>(), 2);
  // The double overload adds 0.5 * 10 = 5. Had the integer call above landed there, it would have
  // returned 20 instead of 2.
  EXPECT_EQ(Eval("local c = Brem.Counter(); return c:Add(0.5)").As<int>(), 5);
}

struct IntegerCase {
  const char* call;
  const char* error;  // null when the call succeeds
};

class IntegerTest : public BindingTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerTest, ConvertsExactlyOrRaises) {
  std::string code = std::string("return ") + GetParam().call;
  // A null error means that the call must succeed; otherwise error is a part of the message it
  // must raise.
  if (GetParam().error == nullptr) {
    EXPECT_NO_THROW(env_->DoString(code, "int"));
  } else {
    EXPECT_THAT(ErrorOf(code), HasSubstr(GetParam().error));
  }
}

// A float is accepted when it is exactly an integer, so 3.0 passes while 1.5 and 0/0, which is
// NaN, do not. 2147483648 is one above the 32-bit maximum, and 2^63 is a float one above the
// 64-bit maximum. Strings are not converted even if they look numeric, and a missing argument has
// a different message from one of the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerTest,
    ::testing::Values(IntegerCase{"Brem.Calls.Int32(2147483647)", nullptr},
                      IntegerCase{"Brem.Calls.Int32(3.0)", nullptr},
                      IntegerCase{"Brem.Calls.Int32(-2147483648)", nullptr},
                      IntegerCase{"Brem.Calls.Int32(2147483648)",
                                  "number 2147483648 is out of range for a 32-bit integer"},
                      IntegerCase{"Brem.Calls.Int32(1.5)", "number has no integer representation"},
                      IntegerCase{"Brem.Calls.Int32(0/0)", "number has no integer representation"},
                      IntegerCase{"Brem.Calls.Int32('1')", "number expected, got string"},
                      IntegerCase{"Brem.Calls.Int32()", "integer expected, got no value"},
                      IntegerCase{"Brem.Calls.UInt8(256)", "out of range for an unsigned 8-bit integer"},
                      IntegerCase{"Brem.Calls.UInt8(-1)", "out of range"},
                      IntegerCase{"Brem.Calls.Int64(2^63)", "out of range for a 64-bit integer"},
                      IntegerCase{"Brem.Calls.Int32(1, 2)", "at most 1 arguments expected, got 2"}));

TEST_F(BindingTest, ArgumentErrorsNameThePositionAndTheCallee) {
  EXPECT_THAT(ErrorOf("Brem.Calls.Int32(1.5)"), HasSubstr("test:1: bad argument #1 to 'Brem.Calls.Int32'"));
}

// Checks both ends of the 64-bit range. The unsigned maximum has all bits set and reads as -1 in
// Lua; passed back to an unsigned parameter, it becomes the maximum again instead of raising a
// range error.
TEST_F(BindingTest, SixtyFourBitIntegersKeepTheirBits) {
  EXPECT_EQ(Eval("return Brem.Calls.Int64(math.maxinteger)").As<std::int64_t>(), INT64_MAX);
  // Unsigned values past 2^63 read as negative Lua integers with the same bits.
  EXPECT_EQ(Eval("return Brem.Calls.UInt64Max()").As<std::int64_t>(), -1);
  EXPECT_EQ(Eval("return Brem.Calls.UInt64(Brem.Calls.UInt64Max())").As<std::uint64_t>(), UINT64_MAX);
  EXPECT_TRUE(Eval("return math.type(Brem.Calls.Int64(3)) == 'integer'").As<bool>());
  // The float result keeps its subtype although 3 is a whole number, which matters because
  // overloads are chosen by subtype.
  EXPECT_TRUE(Eval("return math.type(Brem.Calls.Float(3)) == 'float'").As<bool>());
}

TEST_F(BindingTest, EnumerationsArePlainIntegers) {
  EXPECT_EQ(Eval("return Brem.Mode.Fast").As<int>(), 2);
  EXPECT_EQ(Eval("return Brem.Calls.Mode(Brem.Mode.Slow)").As<int>(), 1);
  // Values are not checked against the registered names: 7 names no Mode and still passes through.
  EXPECT_EQ(Eval("return Brem.Calls.Mode(7)").As<int>(), 7);
  EXPECT_EQ(Eval("return Brem.Calls.ModeOf(2) == Brem.Mode.Fast").As<bool>(), true);
  EXPECT_THAT(ErrorOf("Brem.Mode.Fast = 3"), HasSubstr("read-only"));
}

// The function's own result comes first, followed by the outputs in parameter order. Split returns
// void, so its two outputs are the only results.
TEST_F(BindingTest, OutputParametersFollowTheResult) {
  auto parsed = env_->DoString("return Brem.Calls.TryParse('42')", "out");
  ASSERT_EQ(parsed.Size(), 2u);
  EXPECT_TRUE(parsed.As<bool>(0));
  EXPECT_EQ(parsed.As<int>(1), 42);
  EXPECT_FALSE(Eval("return Brem.Calls.TryParse('x')").As<bool>());
  auto split = env_->DoString("return Brem.Calls.Split('hello big world')", "out");
  ASSERT_EQ(split.Size(), 2u);
  EXPECT_EQ(split.As<std::string>(0), "hello");
  EXPECT_EQ(split.As<std::string>(1), "big world");
}

// Missing arguments are filled from the right: one argument uses both defaults and two use only
// the count. The name has no default, so leaving it out is an error.
TEST_F(BindingTest, DefaultArgumentsFillMissingTrailingParameters) {
  EXPECT_EQ(Eval("return Brem.Calls.Greet('bob')").As<std::string>(), "hello bob;");
  EXPECT_EQ(Eval("return Brem.Calls.Greet('bob', 'hi')").As<std::string>(), "hi bob;");
  EXPECT_EQ(Eval("return Brem.Calls.Greet('bob', 'hi', 2)").As<std::string>(), "hi bob;hi bob;");
  EXPECT_THAT(ErrorOf("Brem.Calls.Greet()"), HasSubstr("string expected, got no value"));
}

// A missing argument and an explicit nil both arrive as an empty optional, for which Maybe returns
// -1. In the other direction an empty optional becomes nil.
TEST_F(BindingTest, OptionalValuesAreNil) {
  EXPECT_EQ(Eval("return Brem.Calls.Maybe()").As<int>(), -1);
  EXPECT_EQ(Eval("return Brem.Calls.Maybe(nil)").As<int>(), -1);
  EXPECT_EQ(Eval("return Brem.Calls.Maybe(4)").As<int>(), 4);
  EXPECT_TRUE(Eval("return Brem.Calls.NoneIfNegative(-1) == nil").As<bool>());
}

TEST_F(BindingTest, ByteArraysAreLuaStringsWithTheirBytes) {
  // The doubled backslashes leave the escapes to Lua, where \255 is decimal. The string has four
  // bytes: a, zero, b and 255.
  auto reversed = Eval("return Brem.Calls.Reverse('a\\0b\\255')").As<std::string>();
  // The literal is split after \xff because a hex escape would otherwise take the following b as
  // another digit. The length of 4 is needed since the string contains a zero byte, where a plain
  // C string would end.
  EXPECT_EQ(reversed, std::string("\xff"
                                  "b\0a",
                                  4));
  EXPECT_EQ(Eval("return Brem.Calls.Length('\\0\\0\\0')").As<int>(), 3);
}

// With a = (1, 2) the results are b = (3, 4), c = (2, 4) and d = (3, 6). The length of a is the
// square root of 5, about 2.24, hence greater than 2.
TEST_F(BindingTest, ValueTypesAreCopiesWithOperators) {
  auto results = env_->DoString(R"(
    local a = Engine.Vec2(1, 2)
    local b = a + Engine.Vec2(2, 2)
    local c = a * 2
    local d = 3 * a
    return b.x, b.y, c.y, d.x, (-a).x, a == Engine.Vec2(1, 2), tostring(a), a:Length() > 2
  )",
                                "values");
  EXPECT_FLOAT_EQ(results.As<float>(0), 3);
  EXPECT_FLOAT_EQ(results.As<float>(1), 4);
  EXPECT_FLOAT_EQ(results.As<float>(2), 4);
  EXPECT_FLOAT_EQ(results.As<float>(3), 3);
  EXPECT_FLOAT_EQ(results.As<float>(4), -1);
  EXPECT_TRUE(results.As<bool>(5));
  EXPECT_EQ(results.As<std::string>(6), "(1, 2)");
  EXPECT_TRUE(results.As<bool>(7));
  // Native code receives a copy; methods change the value in place.
  Vec2 native = Eval("local v = Engine.Vec2(3, 4); v:Normalize(); return v").As<Vec2>();
  // The vector (3, 4) has length 5, so Normalize leaves 3/5 and 4/5.
  EXPECT_FLOAT_EQ(native.x, 0.6f);
  EXPECT_FLOAT_EQ(native.y, 0.8f);
}

// Time points and durations both appear in Lua as seconds. The delay of 1.5 becomes 1500
// milliseconds natively, and the half second is still there in the returned number.
TEST_F(BindingTest, TimesAreSecondsSinceTheEpoch) {
  EXPECT_EQ(Eval("return Brem.Calls.Epoch()").As<double>(), 1700000000.0);
  EXPECT_DOUBLE_EQ(Eval("return Brem.Calls.After(Brem.Calls.Epoch(), 1.5)").As<double>(), 1700000001.5);
}

TEST_F(BindingTest, RoutinesAreOpaqueObjectsStartedOnce) {
  // The routine cannot be copied, so returning it and passing it on to RunRoutine by value works
  // only by moving it. The name shows that its contents arrive intact.
  EXPECT_EQ(Eval("local r = Brem.Calls.StartRoutine('fade'); return r.Name").As<std::string>(), "fade");
  EXPECT_EQ(Eval("return Brem.Calls.RunRoutine(Brem.Calls.StartRoutine('fade'))").As<std::string>(),
            "ran fade");
}

}  // namespace
}  // namespace scripting_test

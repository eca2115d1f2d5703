/*
 * Checks how native objects, records, lists and loosely typed values appear in Lua and come back.
 * Most tests place widgets in the shared TestScene, reach them through script calls and then
 * compare both sides, looking at identity, lifetime and whether a value is shared or copied. The
 * scene lives outside the environment, so a test can destroy or release a widget while Lua still
 * holds its handle.
 */
#include <gmock/gmock.h>

#include "tests/platform/scripting/test_types.hpp"

namespace scripting_test {
namespace {

using ::testing::HasSubstr;

// The scene is shared by the tests, so it is emptied on both sides of each one: a leftover widget
// would change lookups by name and the counts.
class ObjectTest : public BindingTest {
 protected:
  ObjectTest() { TestScene().widgets.clear(); }
  ~ObjectTest() override { TestScene().widgets.clear(); }
};

// Table keys compare by raw identity and ignore __eq, so two equal handles for one widget would
// not be enough: both lookups must return the same userdata.
TEST_F(ObjectTest, OneUserdataPerObjectServesAsTableKey) {
  TestScene().Add("hero");
  EXPECT_TRUE(Eval(R"(
    local a = Engine.Widget.Find("hero")
    local b = Engine.Widget.Find("hero")
    local seen = {[a] = "yes"}
    return rawequal(a, b) and a == b and seen[b] == "yes"
  )")
                  .As<bool>());
}

// A record whose first member is an exported record or list shares its address
// with that member: reading the member must not take the owner's place.
struct FirstMemberCase {
  const char* make;    // makes the owner `o`
  const char* member;  // reads its first member from `o`
  const char* same;    // hands `o` back from native code
};

class FirstMemberTest : public BindingTest, public ::testing::WithParamInterface<FirstMemberCase> {};

// A lookup by address alone would confuse owner and member, because both start at the same place.
// Reading the member before and after fetching the owner again shows that each keeps its own
// userdata, whichever was pushed last.
TEST_P(FirstMemberTest, OwnerKeepsItsUserdata) {
  const FirstMemberCase& c = GetParam();
  EXPECT_TRUE(Eval(std::string("local o = ") + c.make + R"(
    local seen = {[o] = "yes"}
    local m1 = )" + c.member + R"(
    local again = )" + c.same + R"(
    local m2 = )" + c.member + R"(
    return rawequal(again, o) and seen[again] == "yes" and rawequal(m1, m2) and not rawequal(m1, o)
  )")
                  .As<bool>());
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstMemberTest,
                         ::testing::Values(FirstMemberCase{"CEntity(CEntity.Config())", "o.config",
                                                           "CEntity.Same(o)"},
                                           FirstMemberCase{"Brem.Roster()", "o.ids", "Brem.Roster.Same(o)"}));

TEST_F(ObjectTest, MethodsChangeTheNativeObject) {
  auto widget = TestScene().Add("hero");
  // The widget starts with size 3, so Grow(2) gives 5. The checks below read the C++ object
  // itself.
  EXPECT_EQ(Eval("local w = Engine.Widget.Find('hero'); w.name = 'renamed'; return w:Grow(2)").As<int>(), 5);
  EXPECT_EQ(widget->size, 5);
  EXPECT_EQ(widget->GetName(), "renamed");
}

TEST_F(ObjectTest, DestroyedObjectsRaiseWhenUsedAndTestAsNull) {
  TestScene().Add("hero");
  // The handle is kept in a global so that the later chunks use the same userdata and do not look
  // the widget up again.
  env_->DoString("hero = Engine.Widget.Find('hero')", "setup");
  EXPECT_FALSE(Eval("return Engine.IsNull(hero)").As<bool>());
  // Destroy leaves the widget in the scene's list, so the C++ object still exists here. Clearing
  // the list further down tests the other case, and both must read as null.
  TestScene().widgets.front()->Destroy();
  EXPECT_TRUE(Eval("return Engine.IsNull(hero)").As<bool>());
  EXPECT_TRUE(Eval("return Engine.IsNull(nil)").As<bool>());
  EXPECT_THAT(ErrorOf("return hero.Size"), HasSubstr("attempt to use a destroyed Engine.Widget"));
  EXPECT_THAT(ErrorOf("hero:Destroy()"), HasSubstr("attempt to use a destroyed Engine.Widget"));
  // Unlike member access, tostring does not raise for a destroyed object, so scripts can still
  // print it.
  EXPECT_EQ(Eval("return tostring(hero)").As<std::string>(), "null");
  // A destroyed object reaches handle parameters as none.
  EXPECT_TRUE(Eval("return Engine.Widget.IsNone(hero)").As<bool>());
  // A destroyed object is no longer found, and a released one is gone too.
  EXPECT_TRUE(Eval("return Engine.Widget.Find('hero') == nil").As<bool>());
  TestScene().widgets.clear();
  EXPECT_TRUE(Eval("return Engine.IsNull(hero)").As<bool>());
}

TEST_F(ObjectTest, DestroyedObjectsCompareEqualAsTheEngineDoes) {
  TestScene().Add("a");
  TestScene().Add("b");
  env_->DoString("a = Engine.Widget.Find('a'); b = Engine.Widget.Find('b')", "setup");
  EXPECT_FALSE(Eval("return a == b").As<bool>());
  for (const auto& widget : TestScene().widgets) {
    widget->Destroy();
  }
  // These are two separate userdata that differed while alive. They are equal now because both
  // count as null.
  EXPECT_TRUE(Eval("return a == b").As<bool>());
}

// Fetch is called on whatever Adopt returns, which works because the userdata gets the type of the
// actual object. The same userdata is then accepted by Speak when called through Brem.Animal.
TEST_F(ObjectTest, ObjectsArePushedByTheirActualType) {
  EXPECT_EQ(Eval("return Engine.Button.Create('ok'):Label()").As<std::string>(), "button ok");
  auto results =
      env_->DoString("local pet = Brem.Animal.Adopt(); return pet:Fetch(), Brem.Animal.Speak(pet)", "dog");
  EXPECT_EQ(results.As<std::string>(0), "stick");
  EXPECT_EQ(results.As<std::string>(1), "woof");
}

TEST_F(ObjectTest, RecordsAreSharedWithoutDanglingOrDoubleFree) {
  auto native = std::make_shared<Counter>(1);
  env_->SetGlobal("shared", native);
  env_->DoString("shared:Add(1)", "use");
  EXPECT_EQ(native->value, 2);
  // One reference is the local variable and the other is Lua's. Both see the same counter, which
  // went from 1 to 2.
  EXPECT_EQ(native.use_count(), 2);

  // Lua keeps a record alive after native code lets it go.
  std::weak_ptr<Counter> weak = native;
  native.reset();
  EXPECT_EQ(Eval("return shared.Value").As<int>(), 2);
  ASSERT_FALSE(weak.expired());

  // Dropped by Lua: released at the clean-up after its collection.
  env_->DoString("shared = nil", "drop");
  // Setting the global to nil does not release the record by itself; the reference goes when the
  // userdata is collected.
  env_->FullCollect();
  EXPECT_TRUE(weak.expired());
}

// The script changes its own copy: x becomes 10 there and stays 1 in the C++ variable. Contrast
// this with the shared_ptr above, where both sides see a change.
TEST_F(ObjectTest, ValueTypesArePassedAsCopies) {
  Vec2 original{1, 2};
  env_->SetGlobal("v", original);
  env_->DoString("v.x = 10", "change");
  EXPECT_FLOAT_EQ(original.x, 1);
  EXPECT_FLOAT_EQ(Eval("return v.x").As<float>(), 10);
}

TEST_F(ObjectTest, ListsAreZeroBasedHandlesWithCount) {
  // With three names the valid indexes are 0 to 2, so names[2] is the last, and index 3 raises an
  // error where a Lua table would give nil.
  auto results = env_->DoString(R"(
    local names = Brem.Calls.Names()
    return names.Count, names.Length, #names, names[0], names[2], names:Contains("b"), names:IndexOf("c")
  )",
                                "lists");
  EXPECT_EQ(results.As<int>(0), 3);
  EXPECT_EQ(results.As<int>(1), 3);
  EXPECT_EQ(results.As<int>(2), 3);
  EXPECT_EQ(results.As<std::string>(3), "a");
  EXPECT_EQ(results.As<std::string>(4), "c");
  EXPECT_TRUE(results.As<bool>(5));
  EXPECT_EQ(results.As<int>(6), 2);
  EXPECT_THAT(ErrorOf("return Brem.Calls.Names()[3]"), HasSubstr("index 3 is out of range (Count 3)"));
  EXPECT_THAT(ErrorOf("return Brem.Calls.Names()[-1]"), HasSubstr("out of range"));
}

// The destroyed widget keeps its slot: Count stays 2 and entry 0 reads as nil. A script must
// therefore loop by Count and not stop at the first nil.
TEST_F(ObjectTest, ListEntriesMayBeNone) {
  TestScene().Add("a");
  TestScene().Add("b");
  TestScene().widgets[0]->Destroy();
  auto results =
      env_->DoString("local w = Brem.Calls.Widgets(); return w.Count, w[0] == nil, w[1].name", "none");
  EXPECT_EQ(results.As<int>(0), 2);
  EXPECT_TRUE(results.As<bool>(1));
  EXPECT_EQ(results.As<std::string>(2), "b");
}

TEST_F(ObjectTest, ListParametersTakeListsOrTables) {
  EXPECT_EQ(Eval("return Brem.Calls.Sum({1, 2, 3})").As<int>(), 6);
  EXPECT_EQ(Eval("local l = Brem.Calls.Shared(); return Brem.Calls.Sum(l)").As<int>(), 3);
  // The message counts from 1, as Lua tables do, although native lists count from 0.
  EXPECT_THAT(ErrorOf("Brem.Calls.Sum({1, 'x'})"), HasSubstr("element 2: number expected, got string"));
}

TEST_F(ObjectTest, SharedListsAreTheNativeContainer) {
  env_->DoString("local l = Brem.Calls.Shared(); l:Add(5); l[0] = 9", "mutate");
  // A second call to Shared sees the changes of the first, so no copy was made. The added 5 is at
  // index 2 and index 0 holds 9, which gives 14.
  EXPECT_EQ(Eval("local l = Brem.Calls.Shared(); return l[0] + l[2]").As<int>(), 14);
  EXPECT_EQ(Eval("local l = Brem.Calls.Shared(); l:RemoveAt(0); l:Insert(0, 1); return l.Count").As<int>(),
            3);
}

// The value is pasted between the parentheses of the call, so an empty string means no argument.
// That and an explicit nil are both described as "none".
struct AnyCase {
  const char* value;
  const char* described;
};

class AnyTest : public BindingTest, public ::testing::WithParamInterface<AnyCase> {};

// Numbers keep their Lua subtype, so 3 arrives as an int and 3.5 as a double. Tables and functions
// have no native counterpart here and arrive as a Lua value.
TEST_P(AnyTest, ObjectParametersTakeAnyValue) {
  EXPECT_EQ(Eval(std::string("return Brem.Calls.Describe(") + GetParam().value + ")").As<std::string>(),
            GetParam().described);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnyTest,
                         ::testing::Values(AnyCase{"", "none"}, AnyCase{"nil", "none"},
                                           AnyCase{"false", "false"}, AnyCase{"3", "int 3"},
                                           AnyCase{"3.5", "double"}, AnyCase{"'hi'", "string hi"},
                                           AnyCase{"Brem.Counter(4)", "counter 4"},
                                           AnyCase{"Engine.Widget.Create('w')", "widget"},
                                           AnyCase{"{}", "lua value"}, AnyCase{"print", "lua value"}));

TEST_F(BindingTest, ObjectResultsPushWhatTheyHold) {
  EXPECT_EQ(Eval("return Brem.Calls.AnyOf('int')").As<int>(), 7);
  EXPECT_EQ(Eval("return Brem.Calls.AnyOf('string')").As<std::string>(), "seven");
  EXPECT_EQ(Eval("return Brem.Calls.AnyOf('counter').Value").As<int>(), 7);
  EXPECT_TRUE(Eval("return Brem.Calls.AnyOf('none') == nil").As<bool>());
}

TEST_F(BindingTest, HeldValuesKeepTheirIdentity) {
  EXPECT_TRUE(Eval("local t = {}; return Brem.Calls.Keep(t) == t").As<bool>());
  scripting::LuaValue table = Eval("marker = {}; return marker");
  EXPECT_TRUE(table.IsTable());
  // LuaValue compares tables by identity: the global and the returned value are one table, while
  // the new empty table on the next line is a different one. Numbers and strings compare by value,
  // also when made in C++.
  EXPECT_EQ(table, env_->GetGlobal("marker"));
  EXPECT_FALSE(table == Eval("return {}"));
  EXPECT_EQ(scripting::LuaValue(3), Eval("return 3"));
  EXPECT_EQ(scripting::LuaValue("x"), Eval("return 'x'"));
}

}  // namespace
}  // namespace scripting_test

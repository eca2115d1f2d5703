/*
 * Checks how C++ maps and parsed JSON arrive in Lua as tables and scalars. The fixture registers
 * natives that return such values, then gives each test a new environment; the tests run short
 * scripts that fold what they see into one string, and compare that string. The last test covers
 * nesting depth, where a value that is too deep arrives as nil.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/environment.hpp"

namespace scripting_test {
namespace {

// Wraps an empty array depth times, so the result holds depth + 1 arrays: Nested(0) is [] and
// Nested(2) is [[[]]].
nlohmann::ordered_json Nested(int depth) {
  auto json = nlohmann::ordered_json::array();
  for (int i = 0; i < depth; ++i) {
    json = nlohmann::ordered_json::array({json});
  }
  return json;
}

void RegisterTables() {
  scripting::RegisterOnce([] {
    scripting::StaticClass("Brem.Tables")
        .Static("Levels", [] { return std::map<std::string, int>{{"a", 1}, {"b", -2}}; })
        .Static("Names", [] { return std::map<std::string, std::string>{{"x", "one"}, {"", "empty key"}}; })
        .Static("Nested",
                [] {
                  return std::map<std::string, std::map<std::string, double>>{{"inner", {{"half", 0.5}}}, {"none", {}}};
                })
        .Static("Empty", [] { return std::map<std::string, bool>{}; })
        .Static("Json", [](const std::string& text) { return nlohmann::ordered_json::parse(text); })
        .Static("Deep", [](int depth) { return Nested(depth); })
        .Static("DeepInMap",
                [](int depth) { return std::map<std::string, nlohmann::ordered_json>{{"deep", Nested(depth)}}; });
  });
}

class TablesTest : public testing::Test {
 protected:
  TablesTest() {
    RegisterTables();
    env_ = std::make_unique<scripting::LuaEnvironment>();
  }
  // Only the first result is read, and as a string, so scripts join several findings with .. and
  // pass nil or booleans through tostring.
  std::string Eval(const std::string& code) { return env_->DoString(code, "test")[0].As<std::string>(); }
  std::unique_ptr<scripting::LuaEnvironment> env_;
};

TEST_F(TablesTest, MapsBecomeFreshTablesOfTheirEntries) {
  EXPECT_EQ(Eval(R"(
    local t = Brem.Tables.Levels()
    t.a = 10   -- a copy: changing it changes nothing native
    local again = Brem.Tables.Levels()
    return type(t) .. " " .. again.a .. " " .. again.b .. " " .. math.type(again.a))"),
            "table 1 -2 integer");
  EXPECT_EQ(Eval(R"(local t = Brem.Tables.Names() return t.x .. "|" .. t[""])"), "one|empty key");
  // next raises an error on nil, so the "nil" here also shows that the empty inner map arrived as
  // a table.
  EXPECT_EQ(Eval(R"(local t = Brem.Tables.Nested() return t.inner.half .. " " .. tostring(next(t.none)))"), "0.5 nil");
  EXPECT_EQ(Eval("return tostring(next(Brem.Tables.Empty()))"), "nil");
}

TEST_F(TablesTest, JsonValuesBecomeTablesAndScalars) {
  struct Case {
    std::string json;
    std::string lua;
    std::string expected;
  };
  // A null inside an array leaves a hole and shifts nothing: 30 stays at index 3. The largest
  // unsigned 64-bit number does not fit Lua's signed integer, so a float is expected.
  const std::vector<Case> cases{
      {R"({"lv":3,"name":"a","ok":true,"f":1.5,"gone":null})",
       "return v.lv .. math.type(v.lv) .. v.name .. tostring(v.ok) .. v.f .. tostring(v.gone)", "3integeratrue1.5nil"},
      {R"({"o":{"k":[10,null,30]}})", "return v.o.k[1] .. tostring(v.o.k[2]) .. v.o.k[3]", "10nil30"},
      {R"([1,2,3])", "return tostring(#v)", "3"},
      {R"(18446744073709551615)", "return math.type(v)", "float"},
      {R"("text")", "return v", "text"},
      {R"(null)", "return tostring(v)", "nil"},
      {R"([])", "return type(v) .. #v", "table0"},
  };
  for (const Case& c : cases) {
    // Passing the JSON as a global spares quoting it inside the Lua source.
    env_->SetGlobal("text", c.json);
    EXPECT_EQ(Eval("local v = Brem.Tables.Json(text) " + c.lua), c.expected) << c.json;
  }
}

TEST_F(TablesTest, JsonNestedPastTheLimitArrivesAsNil) {
  // Deep(199) is 200 nested arrays and still converts, while the 202 of Deep(201) do not.
  EXPECT_EQ(Eval("return type(Brem.Tables.Deep(199)[1][1])"), "table");
  EXPECT_EQ(Eval("return tostring(Brem.Tables.Deep(201))"), "nil");
  // The map's own table counts as a level: 198 gives 199 arrays plus the map. Past the limit the
  // whole result is nil, not just the entry "deep".
  EXPECT_EQ(Eval("return type(Brem.Tables.DeepInMap(198).deep)"), "table");
  EXPECT_EQ(Eval("return tostring(Brem.Tables.DeepInMap(201))"), "nil");
}

}  // namespace
}  // namespace scripting_test

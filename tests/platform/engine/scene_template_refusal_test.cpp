/*
 * Feeds faulty scene templates to LoadTemplate and checks that each is refused with an error
 * naming the template and the place of the fault. A table pairs each JSON text with a part of the
 * expected message, and the parameterised test runs once per row, loading the text under the name
 * "bad". Small builders wrap a fragment into a whole document, so a row shows little beyond its
 * fault. Nested templates come from an in-memory lookup, assets from a temporary folder. A last
 * test confirms that nesting exactly at the limit still loads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/engine/scene_template.hpp"
#include "tests/platform/engine/template_test_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace engine_test {
namespace {

using namespace engine;
using ::testing::HasSubstr;

struct Refusal {
  // Also turned into the test's name, so no two rows may share it or differ only in punctuation.
  const char* what;
  std::string json;
  std::string message;  // the JSON path and the fault, as the error gives them
};

// Adds a valid version, which leaves the given root as the only possible source of a fault.
std::string WithRoot(const std::string& root) {
  return R"({"version": 1, "root": )" + root + "}";
}

// Puts the properties on a Test.Probe, the first component of the root, and adds one child without
// components. Rows can thus refer to "Child" as an object that exists but has no Test.Probe.
std::string WithProbe(const std::string& properties) {
  return WithRoot(R"({"name": "R", "components": [{"type": "Test.Probe", "properties": )" + properties +
                  "}], \"children\": [{\"name\": \"Child\"}]}");
}

// A chain of `levels` scene objects below the root.
std::string Nested(int levels) {
  // Built from the inside out, each pass wrapping the chain in one more parent. Nested(2) gives n,
  // n and leaf: three objects, two of them below the root.
  std::string node = R"({"name": "leaf"})";
  for (int i = 0; i < levels; ++i) {
    node = R"({"name": "n", "children": [)" + node + "]}";
  }
  return WithRoot(node);
}

// Several values sit just past a limit. 2147483648 is one more than the largest 32-bit int,
// 18446744073709551615 is 2^64 - 1 and does not even fit a signed 64-bit number, and 1e39 fits a
// double but not a float, which ends near 3.4e38. Reference paths start at the template's root,
// and the empty path names the root itself: in the row "null in a reference array" the first entry
// is accepted and the error points to index 1.
const Refusal kRefusals[] = {
    {"not JSON", "{\"version\": 1,", "$: not valid JSON at line 1"},
    {"not an object", "[1]", "$: a template is a JSON object"},
    {"no version", R"({"root": {"name": "R"}})", "$: the member \"version\" is missing"},
    {"unknown version", R"({"version": 2, "root": {"name": "R"}})", "$.version: unknown format version"},
    {"version as text", R"({"version": "1", "root": {"name": "R"}})", "$.version: unknown format version"},
    {"unknown top member", R"({"version": 1, "root": {"name": "R"}, "extra": 0})", "$.extra: unknown member"},
    {"no root", R"({"version": 1})", "$: the member \"root\" is missing"},
    {"nameless object", WithRoot(R"({"children": []})"), "$.root: the member \"name\" is missing"},
    {"layer out of range", WithRoot(R"({"name": "R", "layer": 32})"),
     "$.root.layer: expected an integer 0..31"},
    {"unknown object member", WithRoot(R"({"name": "R", "colour": 1})"), "$.root.colour: unknown member"},
    {"children not an array", WithRoot(R"({"name": "R", "children": {}})"),
     "$.root.children: expected an array of scene objects"},
    {"unknown component type",
     WithRoot(R"({"name": "R", "children": [{"name": "C", "components": [{"type": "Test.Nope"}]}]})"),
     "$.root.children[0].components[0].type: unknown component type \"Test.Nope\""},
    {"abstract component type", WithRoot(R"({"name": "R", "components": [{"type": "Engine.Component"}]})"),
     "$.root.components[0].type: the component type Engine.Component cannot be added"},
    {"two transforms",
     WithRoot(R"({"name": "R", "components": [{"type": "Engine.Transform"}, {"type": "Engine.Transform"}]})"),
     "$.root.components[1].type: a scene object has one transform"},
    {"unknown property", WithProbe(R"({"colour": [1, 1, 1, 1]})"),
     "$.root.components[0].properties.colour: Test.Probe has no property \"colour\""},
    {"text for a boolean", WithProbe(R"({"flag": "yes"})"), "properties.flag: expected a boolean"},
    {"fraction for an integer", WithProbe(R"({"count": 1.5})"), "properties.count: expected an integer"},
    {"integer out of range", WithProbe(R"({"count": 2147483648})"),
     "properties.count: expected an integer -2147483648..2147483647"},
    {"byte out of range", WithProbe(R"({"small": -1})"), "properties.small: expected an integer 0..255"},
    {"huge unsigned", WithProbe(R"({"count": 18446744073709551615})"),
     "properties.count: expected an integer"},
    {"number beyond float", WithProbe(R"({"ratio": 1e39})"), "properties.ratio: the number is out of range"},
    {"unknown enumerator", WithProbe(R"({"mood": "Happy"})"),
     "properties.mood: unknown name \"Happy\" (one of: Calm, Angry)"},
    {"enumerator as number", WithProbe(R"({"mood": 7})"), "properties.mood: expected an enumeration name"},
    {"short vector", WithProbe(R"({"v3": [1, 2]})"), "properties.v3: expected an array of 3 numbers"},
    {"text in a vector", WithProbe(R"({"v2": [1, "2"]})"), "properties.v2[1]: expected a number"},
    {"colour channel as text", WithProbe(R"({"color": [1, 1, 1, "a"]})"),
     "properties.color[3]: expected a number"},
    {"Color32 channel out of range", WithProbe(R"({"color32": [0, 0, 256, 0]})"),
     "properties.color32[2]: expected an integer 0..255"},
    {"rectangle of three", WithProbe(R"({"rect": [0, 0, 1]})"),
     "properties.rect: expected an array of 4 numbers"},
    {"text list as text", WithProbe(R"({"labels": "a"})"), "properties.labels: expected an array of texts"},
    {"number in a text list", WithProbe(R"({"labels": ["a", 1]})"), "properties.labels[1]: expected a text"},
    {"reference as text", WithProbe(R"({"target": "Child"})"), "properties.target: expected a reference"},
    {"component on a scene-object reference",
     WithProbe(R"({"target": {"ref": "Child", "component": "Test.Probe"}})"),
     "properties.target.component: this reference takes the property's own type; it names no component"},
    {"unknown component of an object reference",
     WithProbe(R"({"things": [{"ref": "Child", "component": "Test.Nope"}]})"),
     "properties.things[0].component: unknown component type \"Test.Nope\""},
    {"component the object lacks", WithProbe(R"({"things": [{"ref": "Child", "component": "Test.Probe"}]})"),
     "properties.things[0]: the scene object \"Child\" has no Test.Probe"},
    {"unknown reference member", WithProbe(R"({"things": [{"ref": "Child", "kind": 1}]})"),
     "properties.things[0].kind: unknown member"},
    {"null for a required reference", WithProbe(R"({"target": null})"),
     "properties.target: this reference cannot be null"},
    {"reference naming nothing", WithProbe(R"({"target": {"ref": "Child/Missing"}})"),
     "properties.target: the path \"Child/Missing\" names no scene object of the template"},
    {"reference with a trailing slash", WithProbe(R"({"target": {"ref": "Child/"}})"),
     "properties.target: the path \"Child/\" names no scene object"},
    {"reference to a missing component", WithProbe(R"({"peer": {"ref": "Child"}})"),
     "properties.peer: the scene object \"Child\" has no Test.Probe"},
    {"null in a reference array", WithProbe(R"({"targets": [{"ref": ""}, null]})"),
     "properties.targets[1]: this reference cannot be null"},
    {"missing asset", WithProbe(R"({"sprite": {"asset": "nobody"}})"),
     "properties.sprite: no Sprite asset is named \"nobody\""},
    {"asset of the wrong type", WithProbe(R"({"wrongKind": {"asset": "hero"}})"),
     "properties.wrongKind: the asset \"hero\" is not a Sound"},
    {"asset as text", WithProbe(R"({"sprite": "hero"})"), "properties.sprite: expected an asset"},
    {"unknown event",
     WithRoot(R"({"name": "R", "components": [{"type": "Test.Clicker", "events": {"onHover": []}}]})"),
     "$.root.components[0].events.onHover: Test.Clicker has no event \"onHover\""},
    {"unknown method",
     WithRoot(
         R"({"name": "R", "components": [{"type": "Test.Receiver"}, {"type": "Test.Clicker", "events": {"onClick": [
         {"ref": "", "component": "Test.Receiver", "method": "Shout"}]}}]})"),
     "events.onClick[0].method: Test.Receiver has no bindable method \"Shout\""},
    {"binding to a missing component",
     WithRoot(
         R"({"name": "R", "components": [{"type": "Test.Receiver"}, {"type": "Test.Clicker", "events": {"onClick": [
         {"ref": "", "component": "Test.LoudReceiver", "method": "Shout"}]}}]})"),
     "events.onClick[0].component: the scene object \"\" has no Test.LoudReceiver"},
    {"binding naming nothing",
     WithRoot(R"({"name": "R", "components": [{"type": "Test.Clicker", "events": {"onClick": [
         {"ref": "Nope", "component": "Test.Receiver", "method": "Hit"}]}}]})"),
     "events.onClick[0].ref: the path \"Nope\" names no scene object"},
    {"nesting beyond the limit", Nested(kTemplateDepthLimit + 1),
     "scene objects nested deeper than 32 levels"},
    {"missing nested template", WithRoot(R"({"name": "R", "children": [{"template": "nowhere"}]})"),
     "$.root.children[0].template: no template is named \"nowhere\""},
    {"templates including each other", WithRoot(R"({"name": "R", "children": [{"template": "loop_a"}]})"),
     "the templates include each other: \"bad\" -> \"loop_a\" -> \"loop_b\" -> \"loop_a\""},
    {"templates included too deep", WithRoot(R"({"template": "chain_0"})"),
     "templates included more than 32 deep"},
    {"fault inside a nested template", WithRoot(R"({"name": "R", "children": [{"template": "broken"}]})"),
     "template \"broken\" (included by template \"bad\" at $.root.children[0]): $.root.layer: expected an "
     "integer"},
};

class TemplateRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(TemplateRefusalTest, IsRefusedNamingTheTemplateAndThePath) {
  // Holds a single sprite. So "hero" resolves as a Sprite but not as a Sound, and "nobody" is not
  // found at all.
  test_support::TempFolder assets;
  assets.Write("hero.sprite", "a hero");
  TemplateResolvers resolvers = FolderResolvers(assets.Path());
  // loop_a and loop_b include each other. Loading goes bad, loop_a, loop_b and stops when loop_a
  // turns up again, which is the chain the error prints. In broken the layer -1 lies below the
  // allowed 0 to 31, so the fault sits one template deeper than the one being loaded.
  const std::map<std::string, std::string> texts = {
      {"loop_a", WithRoot(R"({"name": "A", "children": [{"template": "loop_b"}]})")},
      {"loop_b", WithRoot(R"({"name": "B", "children": [{"template": "loop_a"}]})")},
      {"broken", WithRoot(R"({"name": "B", "layer": -1})")},
  };
  // Replaces only the template lookup and keeps the other resolvers made for the folder. The map
  // is captured by reference, which holds because it lives until the end of the test. An unknown
  // name such as "nowhere" gives an empty result, which the loader reports as a missing template.
  resolvers.template_text = [&texts](std::string_view name) -> std::optional<std::string> {
    // Each link of the chain is a template whose root is the next link.
    if (name.starts_with("chain_")) {
      // Skips the six characters of "chain_" to read the number, so chain_0 yields a template that
      // includes chain_1, and so on without end. No name ever repeats, so a check for templates
      // including each other cannot stop this; the limit on depth has to.
      const int link = std::stoi(std::string(name.substr(6)));
      return WithRoot(R"({"template": "chain_)" + std::to_string(link + 1) + "\"}");
    }
    auto it = texts.find(std::string(name));
    return it == texts.end() ? std::nullopt : std::optional(it->second);
  };
  try {
    // Reaching the next line means the template loaded, which fails the row. An exception of
    // another type passes the handler below and fails the test as well.
    LoadTemplate("bad", GetParam().json, resolvers);
    FAIL() << GetParam().what << " was accepted";
  } catch (const TemplateError& error) {
    // The outer template is named even when the fault lies in one it includes, as in the row for
    // "broken".
    EXPECT_THAT(error.what(), HasSubstr("template \"bad\"")) << GetParam().what;
    // Matched as a part of the whole text, so a row may leave out the start of the path and begin
    // at "properties" or "events".
    EXPECT_THAT(error.what(), HasSubstr(GetParam().message)) << GetParam().what;
  }
}

INSTANTIATE_TEST_SUITE_P(BadTemplates, TemplateRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& param) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so any other character becomes an underscore: "two transforms" turns
                           // into "two_transforms". The cast is needed because isalnum is
                           // undefined for negative char values.
                           std::string name;
                           for (const char* c = param.param.what; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

TEST(TemplateLimitTest, NestingUpToTheLimitLoads) {
  // The limit counts the levels below the root, so the largest chain allowed has one object more
  // than the limit: 33 for a limit of 32. The table holds the other side, where a single further
  // level is refused.
  EXPECT_EQ(LoadTemplate("deep", Nested(kTemplateDepthLimit)).ObjectCount(),
            static_cast<std::size_t>(kTemplateDepthLimit) + 1);
}

}  // namespace
}  // namespace engine_test

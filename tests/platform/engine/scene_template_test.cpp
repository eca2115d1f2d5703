/*
 * Loads scene templates from JSON text, instantiates them into a live World and checks the
 * resulting objects. LoadTemplate turns the text, plus any resolvers for assets and nested
 * templates, into a SceneTemplate, and Instantiate then builds a fresh copy from it, optionally
 * under a parent transform. The checks look at the copy through Probe, Receiver and Clicker
 * components, which record what was assigned to them or called on them. Several tests instantiate
 * one template twice to show that references and events stay inside their own copy. The last test
 * covers a failure halfway through, after which the world must look as it did before.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/engine/scene_template.hpp"
#include "platform/engine/world.hpp"
#include "tests/platform/engine/template_test_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace engine_test {
namespace {

using namespace engine;
using ::testing::ElementsAre;

class SceneTemplateTest : public ::testing::Test {
 protected:
  // Built anew for each test, so objects and root counts from one test can't show up in the next.
  World world;
};

// One component carries all the kinds of value at once, so a kind that isn't converted fails at
// its own expectation below.
TEST_F(SceneTemplateTest, EveryValueKindReachesItsProperty) {
  test_support::TempFolder assets;
  // The file must exist before the template is loaded. The JSON names the asset "hero" without the
  // extension, and the folder resolver finds hero.sprite for it.
  assets.Write("hero.sprite", "a hero");
  const SceneTemplate loaded = LoadTemplate("kinds", R"({
    "version": 1,
    "root": {"name": "Root", "components": [{"type": "Test.Probe", "properties": {
      "flag": true, "count": -42, "small": 255, "ratio": 0.25, "label": "héllo", "labels": ["a", "", "b c"], "mood": "Angry",
      "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "color": [0.5, 0.25, 1, 0.75],
      "color32": [1, 2, 3, 255], "rect": [10, 20, 30, 40], "rotation": [0, 0, 0, 1],
      "sprite": {"asset": "hero"}, "optionalSprite": null, "optionalTarget": null}}]}
  })",
                                            FolderResolvers(assets.Path()));
  // The probe belongs to an object in the world, so the reference outlives the temporary
  // expression that produced it.
  const Probe& probe = *loaded.Instantiate(world).GetComponent<Probe>();

  EXPECT_TRUE(probe.flag);
  EXPECT_EQ(probe.count, -42);
  EXPECT_EQ(probe.small, 255);
  EXPECT_FLOAT_EQ(probe.ratio, 0.25f);
  EXPECT_EQ(probe.label, "héllo");
  EXPECT_THAT(probe.labels, ElementsAre("a", "", "b c"));
  EXPECT_EQ(probe.mood, Mood::Angry);
  EXPECT_EQ(probe.v2, Vector2(1, 2));
  EXPECT_EQ(probe.v3, Vector3(1, 2, 3));
  EXPECT_EQ(probe.v4, Vector4(1, 2, 3, 4));
  EXPECT_EQ(probe.color, Color(0.5f, 0.25f, 1, 0.75f));
  EXPECT_EQ(probe.color32, Color32(1, 2, 3, 255));
  EXPECT_EQ(probe.rect, Rect(10, 20, 30, 40));
  EXPECT_EQ(probe.rotation, Quaternion(0, 0, 0, 1));
  // An ASSERT rather than an EXPECT, because the next line dereferences the sprite.
  ASSERT_NE(probe.sprite, nullptr);
  EXPECT_EQ(probe.sprite->content, "a hero");
  // An explicit JSON null is accepted for optional references and leaves them empty instead of
  // failing the load.
  EXPECT_EQ(probe.optional_sprite, nullptr);
  EXPECT_EQ(probe.optional_target, nullptr);
}

// Reference paths start at the template's root: "Body/Title" is a grandchild and an empty path is
// the root itself. Two children are named Title on purpose, to pin down which of them a path
// picks.
TEST_F(SceneTemplateTest, ReferencesLeadIntoTheSameCopy) {
  const SceneTemplate loaded = LoadTemplate("refs", R"({
    "version": 1,
    "root": {"name": "Form", "components": [{"type": "Test.Probe", "properties": {
        "target": {"ref": "Body/Title"}, "peer": {"ref": "Body/Title"}, "anchor": {"ref": ""},
        "targets": [{"ref": "Body"}, {"ref": ""}, {"ref": "Body/Title"}],
        "things": [{"ref": "Body/Title"}, {"ref": "Body/Title", "component": "Test.Probe"},
                   {"ref": "Body", "component": "Engine.Transform"}]}}],
      "children": [{"name": "Body", "children": [
        {"name": "Title", "components": [{"type": "Test.Clicker"}, {"type": "Test.Probe"}]},
        {"name": "Title", "components": [{"type": "Test.Probe"}]}]}]}
  })");
  GameObject& first = loaded.Instantiate(world);
  GameObject& second = loaded.Instantiate(world);

  // Both copies go through the same checks, and the expected pointers are looked up inside the
  // copy at hand. A reference into the other copy would therefore fail.
  for (GameObject* copy : {&first, &second}) {
    const Probe& probe = *copy->GetComponent<Probe>();
    Transform* body = copy->GetTransform().Find("Body");
    GameObject& title = body->GetChild(0).GetGameObject();
    EXPECT_EQ(probe.target, &title);
    EXPECT_EQ(probe.peer, title.GetComponent<Probe>());  // the first object of that name
    EXPECT_EQ(probe.anchor, &copy->GetTransform());      // undeclared, every object has one
    // The list keeps the JSON order: Body, then the root for the empty path, then the first Title.
    EXPECT_THAT(probe.targets, ElementsAre(&body->GetGameObject(), copy, &title));
    // The same kind of reference gives a different result with and without "component": the bare
    // path yields the object, "Test.Probe" yields that component, and "Engine.Transform" yields
    // Body's transform.
    EXPECT_THAT(probe.things, ElementsAre(&title, title.GetComponent<Probe>(), body));
  }
  // Rules out a target that was resolved once in the template and then shared by its copies.
  EXPECT_NE(first.GetComponent<Probe>()->target, second.GetComponent<Probe>()->target);
}

TEST_F(SceneTemplateTest, ACopyIsCompleteBeforeItsNotificationsRunAndKeepsItsLocalPlacement) {
  GameObject& parent = world.CreateGameObject("Parent");
  // Offset from the origin so that local and world positions differ and can't be mistaken for each
  // other.
  parent.GetTransform().SetPosition({100, 0, 0});
  const SceneTemplate loaded = LoadTemplate("placed", R"({
    "version": 1,
    "root": {"name": "Panel", "layer": 5, "components": [
        {"type": "Engine.Transform", "properties": {"localPosition": [1, 2, 3]}},
        {"type": "Test.Probe", "properties": {"peer": {"ref": "Hidden"}}}],
      "children": [{"name": "Hidden", "active": false, "components": [{"type": "Test.Probe"}]},
                   {"name": "Off", "components": [{"type": "Test.Probe", "enabled": false}]}]}
  })");
  GameObject& copy = loaded.Instantiate(world, &parent.GetTransform());

  EXPECT_EQ(copy.GetName(), "Panel");
  EXPECT_EQ(copy.GetLayer(), 5);
  EXPECT_EQ(copy.GetTransform().Parent(), &parent.GetTransform());
  EXPECT_EQ(copy.GetTransform().LocalPosition(), Vector3(1, 2, 3));
  // The template's localPosition is applied relative to the parent: 100 + 1 = 101 on x, while y
  // and z stay 2 and 3.
  EXPECT_EQ(copy.GetTransform().Position(), Vector3(101, 2, 3));
  const Probe& probe = *copy.GetComponent<Probe>();
  EXPECT_EQ(probe.awakes, 1);
  // The peer sits on a child, so the reference can be set during the root's Awake only if the
  // children were built and linked first.
  EXPECT_TRUE(probe.peer_set_at_awake);
  GameObject& hidden = copy.GetTransform().GetChild(0).GetGameObject();
  EXPECT_FALSE(hidden.ActiveSelf());
  // An object that starts inactive gets no Awake, although it is fully built and can be the target
  // of a reference.
  EXPECT_EQ(hidden.GetComponent<Probe>()->awakes, 0);
  EXPECT_FALSE(copy.GetTransform().GetChild(1).GetGameObject().GetComponent<Probe>()->IsEnabled());
  // Panel, Hidden and Off; inactive objects and objects with disabled components count too.
  EXPECT_EQ(loaded.ObjectCount(), 3u);
}

// The event is declared on the child "Ok", yet its empty ref means the template's root, where the
// receiver is. The second binding names the base type Test.Receiver and still finds the
// LoudReceiver.
TEST_F(SceneTemplateTest, ABoundEventCallsTheMethodOfItsOwnCopy) {
  const SceneTemplate loaded = LoadTemplate("dialog", R"({
    "version": 1,
    "root": {"name": "Dialog", "components": [{"type": "Test.LoudReceiver"}],
      "children": [{"name": "Ok", "components": [{"type": "Test.Clicker", "events": {"onClick": [
          {"ref": "", "component": "Test.LoudReceiver", "method": "Shout"},
          {"ref": "", "component": "Test.Receiver", "method": "Hit"}]}}]}]}
  })");
  GameObject& first = loaded.Instantiate(world);
  GameObject& second = loaded.Instantiate(world);
  const auto click = [](GameObject& copy) {
    copy.GetTransform().GetChild(0).GetGameObject().GetComponent<Clicker>()->Click();
  };

  // Unequal numbers of clicks, two and one, so that calls going to the wrong copy would show in
  // the counts.
  click(first);
  click(first);
  click(second);

  EXPECT_EQ(first.GetComponent<LoudReceiver>()->shouts, 2);
  EXPECT_EQ(first.GetComponent<LoudReceiver>()->hits, 2);  // the base type's method
  EXPECT_EQ(second.GetComponent<LoudReceiver>()->shouts, 1);

  // Only the receiver is destroyed; the Clicker and its bindings remain, so the next click runs
  // into a target that no longer exists.
  world.DestroyImmediate(*first.GetComponent<LoudReceiver>());
  click(first);  // the receiver is gone: nothing to call
  EXPECT_EQ(second.GetComponent<LoudReceiver>()->shouts, 1);
}

// The button's own reference "Label" is resolved from the button's root, while the outer template
// reaches the same object as "Ok/Label". Using the button twice shows that the two sets of
// references don't mix.
TEST_F(SceneTemplateTest, NestedTemplatesAreInlinedWithTheirOwnReferences) {
  const std::map<std::string, std::string> texts = {
      {"button", R"({"version": 1, "root": {"name": "Button",
          "components": [{"type": "Test.Probe", "properties": {"target": {"ref": "Label"}}}],
          "children": [{"name": "Label"}]}})"},
  };
  TemplateResolvers resolvers;
  // Captures the map by reference, so the map has to outlive the resolver. An unknown name gives
  // nullopt rather than an empty text.
  resolvers.template_text = [&texts](std::string_view name) -> std::optional<std::string> {
    // The map's default ordering can't look up a string_view, hence the temporary string.
    auto it = texts.find(std::string(name));
    return it == texts.end() ? std::nullopt : std::optional(it->second);
  };
  const SceneTemplate loaded = LoadTemplate("bar", R"({
    "version": 1,
    "root": {"name": "Bar", "components": [{"type": "Test.Probe", "properties": {
        "targets": [{"ref": "Ok/Label"}, {"ref": "Cancel/Label"}]}}],
      "children": [{"template": "button", "name": "Ok"}, {"template": "button", "name": "Cancel", "active": false}]}
  })",
                                            resolvers);
  GameObject& copy = loaded.Instantiate(world);

  Transform* ok = copy.GetTransform().Find("Ok");
  Transform* cancel = copy.GetTransform().Find("Cancel");
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(cancel->GetGameObject().ActiveSelf());
  // The outer template's name replaced "Button", but the inner target still points to the label
  // below this same button.
  EXPECT_EQ(ok->GetGameObject().GetComponent<Probe>()->target, &ok->GetChild(0).GetGameObject());
  EXPECT_THAT(copy.GetComponent<Probe>()->targets,
              ElementsAre(&ok->GetChild(0).GetGameObject(), &cancel->GetChild(0).GetGameObject()));
  // Bar plus two buttons with one label each: 1 + 2 * 2 = 5.
  EXPECT_EQ(loaded.ObjectCount(), 5u);
}

// The component that fails sits on a child, so the root of the copy has already been started when
// the exception comes.
TEST_F(SceneTemplateTest, AComponentThatRaisesLeavesNothingOfTheCopyAndTheParentAsItWas) {
  GameObject& parent = world.CreateGameObject("Parent");
  GameObject& kept = world.CreateGameObject("Kept", &parent.GetTransform());
  const SceneTemplate loaded = LoadTemplate("fussy", R"({
    "version": 1,
    "root": {"name": "Copy", "children": [{"name": "Bad", "components": [
        {"type": "Test.Fussy", "properties": {"value": -1}}]}]}
  })");

  EXPECT_THROW(loaded.Instantiate(world, &parent.GetTransform()), std::invalid_argument);

  // The parent must be left with the child it had before, with no trace of the half-built copy.
  ASSERT_EQ(parent.GetTransform().ChildCount(), 1);
  EXPECT_EQ(&parent.GetTransform().GetChild(0).GetGameObject(), &kept);
  // Parent is the one root, so the partial copy wasn't left behind as a detached root either.
  EXPECT_EQ(world.RootObjects().size(), 1u);
  EXPECT_EQ(world.Find("Copy"), nullptr);
}

}  // namespace
}  // namespace engine_test

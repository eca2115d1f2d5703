/*
 * Exercises the world's object model directly in code: component lookup, handles, search by name,
 * messages, cloning, transform replacement and layers. Tests build small hierarchies in the
 * fixture's World, change or destroy parts of them, and compare the pointers and values that come
 * back. The small component types below record when they were awoken and differ in whether they
 * can be cloned. Layer names are shared outside the world, so the test that changes them also
 * resets them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/layers.hpp"
#include "platform/engine/world.hpp"
#include "tests/platform/engine/engine_test_support.hpp"

namespace engine_test {
namespace {

using namespace engine;

using ::testing::ElementsAre;

struct Collider : Component {};
// Cloneable takes the type itself and its base, which lets a copy be made while the box can still
// be found as a Collider.
struct BoxCollider : Cloneable<BoxCollider, Collider> {
  float size = 1.0f;
  // Stays -1 until Awake runs, so "never awoken" can be told apart from "awoken without children".
  int children_at_awake = -1;
  void Awake() override { children_at_awake = GetTransform().ChildCount(); }
};
// Derives from Component without Cloneable, which is what makes a world refuse to clone an object
// holding it.
struct Unclonable : Component {};

class SceneTest : public ::testing::Test {
 protected:
  World world;
};

// The chain has a box at its top and at its bottom but none in the middle, so searches from the
// middle object must go down or up to succeed.
TEST_F(SceneTest, ComponentLookupByBaseTypeOnTheObjectAndInDescendants) {
  GameObject& root = world.CreateGameObject("Root");
  GameObject& child = world.CreateGameObject("Child", &root.GetTransform());
  GameObject& grandchild = world.CreateGameObject("Grandchild", &child.GetTransform());
  auto& box = grandchild.AddComponent<BoxCollider>();
  auto& own = root.AddComponent<BoxCollider>();

  EXPECT_EQ(root.GetComponent<Collider>(), &own);
  EXPECT_EQ(root.GetComponent<Transform>(), &root.GetTransform());
  EXPECT_EQ(child.GetComponent<Collider>(), nullptr);
  EXPECT_EQ(child.GetComponentInChildren<Collider>(), &box);
  // The upward search starts at the object itself. Its transform already counts as a Component and
  // comes before the box that was added later.
  EXPECT_EQ(grandchild.GetComponentInParent<Component>(), &grandchild.GetTransform());
  EXPECT_EQ(child.GetComponentInParent<BoxCollider>(), &own);

  // Deactivating the middle object hides the active grandchild as well, so the default search
  // finds just the root's box. Passing true includes inactive objects, listed from the root
  // downwards.
  child.SetActive(false);
  EXPECT_EQ(root.GetComponentsInChildren<Collider>().size(), 1u);
  EXPECT_THAT(root.GetComponentsInChildren<Collider>(true), ElementsAre(&own, &box));
}

TEST_F(SceneTest, HandlesReadAsNoneAfterDestruction) {
  GameObject& object = world.CreateGameObject("Doomed");
  auto& box = object.AddComponent<BoxCollider>();
  Handle<GameObject> object_handle = MakeHandle(&object);
  // Held as the base type, to show that the handle notices the destruction of a derived component.
  Handle<Collider> box_handle = MakeHandle<Collider>(&box);
  Handle<Transform> transform_handle = MakeHandle(&object.GetTransform());

  // The object goes at once, and its transform and other components go with it, though nothing
  // destroyed them separately.
  world.DestroyImmediate(object);

  EXPECT_TRUE(object_handle == nullptr);
  EXPECT_TRUE(box_handle == nullptr);
  EXPECT_TRUE(transform_handle == nullptr);
  // A handle whose object is gone also compares equal to one that never pointed to anything.
  EXPECT_EQ(object_handle, Handle<GameObject>());
  EXPECT_TRUE(world.RootObjects().empty());
}

TEST_F(SceneTest, FindSearchesActiveObjectsByNameOrRootPath) {
  GameObject& ui = world.CreateGameObject("UI");
  GameObject& form = world.CreateGameObject("Form", &ui.GetTransform());
  GameObject& title = world.CreateGameObject("Title", &form.GetTransform());
  GameObject& hidden = world.CreateGameObject("Hidden", &ui.GetTransform());
  hidden.SetActive(false);

  // A bare name matches at any depth, whereas a name with slashes is a full path from a root. A
  // leading slash is optional.
  EXPECT_EQ(world.Find("Title"), &title);
  EXPECT_EQ(world.Find("UI/Form/Title"), &title);
  EXPECT_EQ(world.Find("/UI/Form"), &form);
  EXPECT_EQ(world.Find("Form/Title"), nullptr);  // a path starts at a root
  EXPECT_EQ(world.Find("Hidden"), nullptr);
  EXPECT_EQ(world.Find("Nobody"), nullptr);
}

TEST_F(SceneTest, NamedMessagesReachTheReceiversOfTheNamedObject) {
  // Captures the reports sent during the test, so the error from the failing receiver can be
  // checked at the end.
  ReportCapture reports;
  GameObject& game = world.CreateGameObject("Game");
  std::vector<std::string> received;
  struct Receiver : Component {};
  auto& first = game.AddComponent<Receiver>();
  auto& second = game.AddComponent<Receiver>();
  first.AddMessageReceiver("ReceiveMessage",
                           [&](const std::string& text) { received.push_back("1:" + text); });
  // An exception in a receiver must not escape SendMessage; it becomes an error report that
  // carries the exception's text.
  second.AddMessageReceiver("ReceiveMessage",
                            [](const std::string&) { throw std::runtime_error("bad json"); });
  game.AddComponent<Receiver>().AddMessageReceiver("Other",
                                                   [&](const std::string&) { received.push_back("x"); });

  // Counts as delivered even though one of the two matching receivers throws. False is for an
  // object without a receiver of that name, or for no such object.
  EXPECT_TRUE(world.SendMessage("Game", "ReceiveMessage", "{}"));
  EXPECT_FALSE(world.SendMessage("Game", "Missing", "{}"));
  EXPECT_FALSE(world.SendMessage("Nobody", "ReceiveMessage", "{}"));
  EXPECT_THAT(received, ElementsAre("1:{}"));
  EXPECT_TRUE(reports.Contains(Severity::Error, "bad json"));
}

TEST_F(SceneTest, CloningCopiesTheHierarchyAndAwakesOnlyOnceComplete) {
  GameObject& original = world.CreateGameObject("Item");
  original.GetTransform().SetPosition({1, 2, 3});
  original.SetLayer(5);
  // Added before the label exists, so the original's Awake sees 0 children. The copy's Awake must
  // see 1, which tells the two moments apart.
  auto& box = original.AddComponent<BoxCollider>();
  box.size = 7.0f;
  GameObject& label = world.CreateGameObject("Label", &original.GetTransform());
  label.GetTransform().SetLocalPosition({0, 1, 0});
  label.SetActive(false);
  GameObject& parent = world.CreateGameObject("List");
  parent.GetTransform().SetPosition({10, 0, 0});

  // The local placement is copied, not the world position: under a parent at (10, 0, 0) the copy
  // keeps (1, 2, 3) as its local position.
  GameObject& copy = world.Instantiate(original, &parent.GetTransform());

  EXPECT_EQ(copy.GetName(), "Item(Clone)");
  EXPECT_EQ(copy.GetLayer(), 5);
  EXPECT_NE(copy.GetInstanceID(), original.GetInstanceID());
  EXPECT_EQ(copy.GetTransform().Parent(), &parent.GetTransform());
  EXPECT_EQ(copy.GetTransform().LocalPosition(), Vector3(1, 2, 3));
  auto* copied_box = copy.GetComponent<BoxCollider>();
  ASSERT_NE(copied_box, nullptr);
  EXPECT_NE(copied_box, &box);
  EXPECT_EQ(copied_box->size, 7.0f);
  EXPECT_EQ(box.children_at_awake, 0);
  EXPECT_EQ(copied_box->children_at_awake, 1);  // awoken once the whole copy existed
  // Found under its plain name: the "(Clone)" suffix goes on the top object and not on its
  // children.
  Transform* copied_label = copy.GetTransform().Find("Label");
  ASSERT_NE(copied_label, nullptr);
  EXPECT_FALSE(copied_label->GetGameObject().ActiveSelf());
  EXPECT_EQ(copied_label->LocalPosition(), Vector3(0, 1, 0));

  // Without a parent, local and world position coincide.
  GameObject& at_root = world.Instantiate(original);
  EXPECT_EQ(at_root.GetTransform().Position(), Vector3(1, 2, 3));
}

TEST_F(SceneTest, CloningRefusesComponentsThatCannotBeClonedAndLeavesNothing) {
  GameObject& original = world.CreateGameObject("Item");
  // Placed on a child, so the refusal has to cover the whole hierarchy and not just its top
  // object.
  world.CreateGameObject("Child", &original.GetTransform()).AddComponent<Unclonable>();
  EXPECT_THROW(world.Instantiate(original), std::invalid_argument);
  EXPECT_EQ(world.RootObjects().size(), 1u);
  // Stepping afterwards would trip over anything the failed clone had left registered in the
  // world.
  world.Step(0.1f);
}

// An object has one transform, so adding a derived type swaps it instead of adding a second.
// Pointers to the parent held by children must follow to the new one.
TEST_F(SceneTest, AddingATransformTypeReplacesTheTransformKeepingPlacementAndChildren) {
  struct UiTransform : Transform {};
  GameObject& object = world.CreateGameObject("Panel");
  GameObject& child = world.CreateGameObject("Child", &object.GetTransform());
  object.GetTransform().SetLocalPosition({3, 4, 0});
  auto& replaced = object.AddComponent<UiTransform>();

  EXPECT_EQ(&object.GetTransform(), &replaced);
  EXPECT_EQ(object.GetComponent<UiTransform>(), &replaced);
  EXPECT_EQ(replaced.LocalPosition(), Vector3(3, 4, 0));
  EXPECT_EQ(child.GetTransform().Parent(), &replaced);
  EXPECT_EQ(replaced.ChildCount(), 1);
}

TEST_F(SceneTest, LayersByNameAndRange) {
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("UI"), 5);
  EXPECT_EQ(Layers::NameToLayer("Hide"), 8);
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_EQ(Layers::LayerToName(5), "UI");
  // Default is bit 0 and UI is bit 5, so the mask is 1 + 32 = 33. The unknown name adds no bit and
  // raises no error.
  EXPECT_EQ(Layers::GetMask({"Default", "UI", "Nope"}), 0b100001u);
  // Valid layers run from 0 to 31, so 32 is the first one past the end.
  EXPECT_THROW(Layers::LayerToName(32), std::out_of_range);

  Layers::SetLayerName(9, "Effects");
  EXPECT_EQ(Layers::NameToLayer("Effects"), 9);
  // Layer names are static and would otherwise carry over into later tests.
  Layers::ResetToDefaults();
  EXPECT_EQ(Layers::NameToLayer("Effects"), -1);

  GameObject& object = world.CreateGameObject("Object");
  EXPECT_THROW(object.SetLayer(32), std::out_of_range);
  EXPECT_THROW(object.SetLayer(-1), std::out_of_range);
}

TEST_F(SceneTest, OnlyOneWorldAtATime) {
  EXPECT_EQ(World::Current(), &world);
  // The fixture's world is still alive here, so the constructor itself must throw.
  EXPECT_THROW(World second, std::logic_error);
}

}  // namespace
}  // namespace engine_test

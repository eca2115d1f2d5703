/*
 * Exercises the scene helpers of Tools on small hierarchies: reparenting, placement, lookup by
 * name or path, switching, destruction and UI geometry. Most tests build a few nodes under a moved
 * or scaled parent, call one helper and compare local with world values, since the two differ
 * there and a mix-up shows. Some helpers depend on more than their arguments: stepping uses the
 * time of the last world step, destruction finishes in the next one, and the pointer test reads
 * process-wide input state.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "platform/engine/event_system.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/input.hpp"
#include "tests/platform/engine/ui_test_support.hpp"
#include "tests/support/log_capture.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

using Brem::Tools;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using engine_test::ExpectNear;

class ToolsSceneTest : public engine_test::UiTest {
 protected:
  // The world owns the object, so the returned reference is good only until that object is
  // destroyed.
  Transform& Node(const std::string& name, Transform* parent = nullptr) {
    return world.CreateGameObject(name, parent).GetTransform();
  }
};

TEST_F(ToolsSceneTest, SetParentKeepsTheWorldPlacementThenResetsWhatTheFlagsDoNotKeep) {
  // A true flag keeps the local value that follows from the unchanged world placement, and a false
  // one resets it to zero, or to one for the scale.
  struct Case {
    bool selfPos, selfRotation, selfScale;
    Vector3 position, euler, scale;
  } const cases[] = {
      {false, false, true, {0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
      {false, false, false, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {true, true, true, {1, 2, 3}, {0, 90, 0}, {0.5f, 0.5f, 0.5f}},
      {true, false, false, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    Transform& parent = Node("Parent");
    parent.SetPosition({10, 0, 0});
    parent.SetLocalScale({2, 2, 2});
    Transform& child = Node("Child");
    // Under a parent at x = 10 with scale 2, this world position is local (1, 2, 3), and the
    // child's world scale of 1 is local 0.5. Those are the values the flags keep.
    child.SetPosition({12, 4, 6});
    child.SetEulerAngles({0, 90, 0});
    Tools::SetParent(child, &parent, c.selfPos, c.selfRotation, c.selfScale);
    SCOPED_TRACE(testing::Message() << c.selfPos << c.selfRotation << c.selfScale);
    EXPECT_EQ(child.Parent(), &parent);
    ExpectNear(child.LocalPosition(), c.position);
    ExpectNear(child.LocalEulerAngles(), c.euler);
    ExpectNear(child.LocalScale(), c.scale);
  }
}

TEST_F(ToolsSceneTest, DetachingGoesToTheRootAndChoosesWhetherTheWorldPlacementStays) {
  Transform& parent = Node("Parent");
  parent.SetPosition({10, 0, 0});
  parent.SetLocalScale({2, 2, 2});
  Transform& kept = Node("Kept", &parent);
  Transform& plain = Node("Plain", &parent);
  plain.SetLocalPosition({1, 1, 1});

  // The world scale of 2 survives as the local scale at the root, while the position is reset even
  // though the object stood at x = 10.
  Tools::SetParent(kept);
  EXPECT_EQ(kept.Parent(), nullptr);
  ExpectNear(kept.LocalPosition(), {0, 0, 0});
  ExpectNear(kept.LocalScale(), {2, 2, 2});

  // With false the local values move over unchanged, so the object jumps from world (12, 2, 2) to
  // (1, 1, 1).
  Tools::SetParent(plain, false, true);
  EXPECT_EQ(plain.Parent(), nullptr);
  ExpectNear(plain.LocalPosition(), {1, 1, 1});
  ExpectNear(plain.LocalScale(), {1, 1, 1});

  // A none parent is the attaching form: to the root, world placement kept.
  Transform& none = Node("None", &parent);
  // The cast gives the null a pointer type, so the call names the form that takes a parent.
  Tools::SetParent(none, static_cast<Transform*>(nullptr), false, false, true);
  EXPECT_EQ(none.Parent(), nullptr);
  ExpectNear(none.LocalScale(), {2, 2, 2});
}

TEST_F(ToolsSceneTest, ResetTransformDefaultsKeepOnlyTheScale) {
  Transform& node = Node("Node");
  node.SetLocalPosition({1, 2, 3});
  node.SetLocalEulerAngles({10, 20, 30});
  node.SetLocalScale({4, 5, 6});
  Tools::ResetTransform(node);
  ExpectNear(node.LocalPosition(), {0, 0, 0});
  ExpectNear(node.LocalEulerAngles(), {0, 0, 0});
  ExpectNear(node.LocalScale(), {4, 5, 6});
  // Position and rotation are already zero at this point, so only the scale flag has a visible
  // effect.
  Tools::ResetTransform(node, true, true, false);
  ExpectNear(node.LocalScale(), {1, 1, 1});
}

TEST_F(ToolsSceneTest, PlacementAddsInTheChosenSpace) {
  Transform& parent = Node("Parent");
  parent.SetPosition({100, 0, 0});
  Transform& node = Node("Node", &parent);
  Tools::SetPosition(node, 1, 2, 3);
  // The last argument selects world space: the node is at world (101, 2, 3), and adding 1 on each
  // axis gives (102, 3, 4).
  Tools::AddPosition(node, 1, 1, 1, true);
  ExpectNear(node.Position(), {102, 3, 4});
  // World x 5 under a parent at 100 is local -95.
  Tools::SetPosition(node.GetGameObject(), 5, 0, 0, true);
  ExpectNear(node.LocalPosition(), {-95, 0, 0});
  Tools::SetEuler(node, 0, 30, 0);
  Tools::AddEuler(node, 0, 15, 0);
  ExpectNear(node.LocalEulerAngles(), {0, 45, 0});
  Tools::SetScale(node.GetGameObject(), 2, 2, 2);
  Tools::AddScale(node, 1, 0, 0);
  ExpectNear(node.LocalScale(), {3, 2, 2});
  Transform& copy = Node("Copy");
  // Local values are copied, not world ones. The copy has no parent, so it ends at world x -95
  // while the node stays at 5.
  Tools::CopyTransformToTarget(node, copy);
  ExpectNear(copy.LocalPosition(), node.LocalPosition());
  ExpectNear(copy.LocalScale(), node.LocalScale());
  ExpectNear(copy.LocalEulerAngles(), {0, 45, 0});
}

// Under a moved, turned and scaled parent the body's world placement and the
// transform's local placement differ, so the order of the two writes shows.
TEST_F(ToolsSceneTest, RigidPlacementEndsInTheLocalValuesWithTheBodyFollowing) {
  Transform& parent = Node("Parent");
  parent.SetPosition({10, 0, 0});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  Transform& node = Node("Body", &parent);
  auto& body = node.GetGameObject().AddComponent<engine::Rigidbody>();

  Tools::SetRigidPosition(body, 1, 2, 3);
  ExpectNear(node.LocalPosition(), {1, 2, 3});
  ExpectNear(body.Position(), node.Position());
  // Local (1, 2, 3) doubles to (2, 4, 6), the quarter turn about y makes that (6, 4, -2), and the
  // parent's x of 10 is added.
  ExpectNear(body.Position(), {16, 4, -2});

  Tools::SetRigidEuler(body, 0, 30, 0);
  ExpectNear(node.LocalEulerAngles(), {0, 30, 0});
  // The parent's 90 degrees and the local 30 add up because both turn about y.
  ExpectNear(node.EulerAngles(), {0, 120, 0});
  ExpectNear(body.Rotation().EulerAngles(), {0, 120, 0});
  ExpectNear(node.LocalPosition(), {1, 2, 3});
}

TEST_F(ToolsSceneTest, DFSFindObjectSearchesDepthFirstBelowTheParent) {
  Transform& root = Node("Target");
  Transform& a = Node("A", &root);
  Transform& deep = Node("Target", &Node("C", &a));
  Node("Target", &root);  // a direct child after A: a breadth-first search would find it first
  // The root carries the same name but is not a candidate, since the search starts with its
  // children. The next check shows the same for a node without children.
  EXPECT_EQ(Tools::DFSFindObject(root, "Target"), &deep.GetGameObject());
  EXPECT_EQ(Tools::DFSFindObject(deep, "Target"), nullptr);
  EXPECT_EQ(Tools::DFSFindObject(root, "target"), nullptr);
}

TEST_F(ToolsSceneTest, GetRootPathNameReadsUpward) {
  Transform& c = Node("C", &Node("B", &Node("A")));
  // The node's own name comes first and the root's last, the reverse of the paths that Find takes.
  EXPECT_EQ(Tools::GetRootPathName(c), "/C/B/A");
  EXPECT_EQ(Tools::GetRootPathName(*c.Parent()->Parent()), "/A");
}

// Exactly two misses are logged. Passing false does not silence GetGameObject, but it does silence
// GetChildComponent. A child that exists without the wanted component, and a null root, both
// return null without a log entry.
TEST_F(ToolsSceneTest, LookupsLogTheirMissesExactly) {
  Transform& root = Node("Root");
  Node("b", &Node("a", &root));
  test_support::LogCapture log;
  EXPECT_EQ(Tools::GetGameObject("missing", root.GetGameObject(), false), nullptr);
  EXPECT_NE(Tools::GetGameObject("b", root), nullptr);
  EXPECT_EQ(Tools::GetChildComponent<Transform>(root, "a/b"), root.Find("a/b"));
  EXPECT_EQ(Tools::GetChildComponent<engine::Image>(root, "a/b"), nullptr);
  EXPECT_EQ(Tools::GetChildComponent<Transform>(root, "a/x"), nullptr);
  EXPECT_EQ(Tools::GetChildComponent<Transform>(root, "quiet", false), nullptr);
  EXPECT_EQ(Tools::GetChildComponent<Transform>("a", nullptr), nullptr);
  const auto records = log.Records();
  // A fatal check, because the lines below index both records.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, framework::LogLevel::Error);
  EXPECT_EQ(records[0].message, "Find GemeObject Error: missing");
  EXPECT_EQ(records[1].level, framework::LogLevel::Error);
  EXPECT_EQ(records[1].message, "Get Child Error: a/x");
}

TEST_F(ToolsSceneTest, SwitchingLayersStaticFlagsAndDestroyingChildren) {
  Transform& root = Node("Root");
  Transform& b = Node("b", &Node("a", &root));
  Transform& other = Node("other", &root);
  // The path picks a descendant to switch. When it leads nowhere, as in the next call, the
  // starting object must not be switched in its place.
  Tools::SetActive(root.GetGameObject(), false, "a/b");
  EXPECT_FALSE(b.GetGameObject().ActiveSelf());
  Tools::SetActive(root, false, "a/missing");
  EXPECT_TRUE(root.GetGameObject().ActiveSelf());
  Tools::SetActiveByTransform(other, false);
  EXPECT_FALSE(other.GetGameObject().ActiveSelf());

  Tools::SetLayer(root.GetGameObject(), 5);
  EXPECT_EQ(b.GetGameObject().GetLayer(), 5);
  EXPECT_EQ(other.GetGameObject().GetLayer(), 5);
  // Layers run from 0 to 31, so 32 is the first value refused.
  EXPECT_THROW(Tools::SetLayer(root.GetGameObject(), 32), std::out_of_range);
  Tools::SetStaticRecursively(root.GetGameObject());
  EXPECT_TRUE(b.GetGameObject().IsStatic());

  // A handle is used because it turns empty when its object is destroyed, where a plain reference
  // would dangle.
  const engine::Handle<GameObject> child = engine::MakeHandle(&b.Parent()->GetGameObject());
  Tools::DestroyGameObjectChildren(root.GetGameObject());
  // The children are detached at once, although the objects themselves live until the next step.
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_TRUE(child);  // destroyed at the end of the frame
  world.Step(0.016f);
  EXPECT_FALSE(child);
}

TEST_F(ToolsSceneTest, ScreenRectangleAndUiPoints) {
  engine::Canvas& canvas = MakeCanvas("Canvas");
  engine::RectTransform& box = Box("Box", canvas.GetTransform(), {0, 0}, {200, 100});
  const engine::Rect down = Tools::GetRectTransformScreenRect(box);
  // The box is centred at (400, 300), so it spans x 300 to 500 and y 250 to 350. The default form
  // reports the upper edge, 350, as y, and the flag switches to the lower one, 250.
  EXPECT_EQ(down, engine::Rect(300, 350, 200, 100));
  EXPECT_EQ(Tools::GetRectTransformScreenRect(box, true), engine::Rect(300, 250, 200, 100));

  float ox = -1;
  float oy = -1;
  // Without cameras the point is taken as screen coordinates: (450, 325) less the centre (400,
  // 300) is (50, 25).
  EXPECT_TRUE(Tools::WorldToUILocalPoint(450, 325, 0, nullptr, nullptr, box, ox, oy));
  EXPECT_FLOAT_EQ(ox, 50);
  EXPECT_FLOAT_EQ(oy, 25);

  // A camera whose view ray runs inside the rectangle's plane never meets it.
  engine::Camera& camera = MakeCamera("Camera", {0, 0, -10});
  engine::RectTransform& edgeOn = MakeRect("EdgeOn");
  edgeOn.SetEulerAngles({0, 90, 0});
  // The outputs still hold 50 and 25 from the call above, so the zeros below show that a failure
  // clears them.
  EXPECT_FALSE(Tools::WorldToUILocalPoint(0, 0, 0, &camera, &camera, edgeOn, ox, oy));
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, 0);
}

TEST_F(ToolsSceneTest, ScreenScreenTowardsStepsByTheFrameAndLandsExactly) {
  engine::RectTransform& box = Box("Box", MakeCanvas("Canvas").GetTransform(), {0, 0}, {10, 10});
  world.Step(0.5f);
  // Speed 2 over a frame of 0.5 is a step of 1. The target is 50 away along (30, 40), which gives
  // (0.6, 0.8). The last coordinate, 99, plays no part.
  EXPECT_FALSE(Tools::ScreenScreenTowards(box, 2, 30, 40, 99));
  ExpectNear(box.AnchoredPosition(), {0.6f, 0.8f});
  // The step of 100 exceeds the remaining distance, so the box lands exactly on the target.
  EXPECT_TRUE(Tools::ScreenScreenTowards(box, 200, 30, 40, 0));
  EXPECT_EQ(box.AnchoredPosition(), Vector2(30, 40));
  EXPECT_FALSE(Tools::ScreenScreenTowards(box, 200, 30, 40, 0, 0.0f));  // not closer than no distance
  EXPECT_THROW(Tools::ScreenScreenTowards(Node("Plain"), 1, 0, 0, 0), std::bad_cast);
}

TEST_F(ToolsSceneTest, PointerOverUiNeedsAnEventSystemAndAHit) {
  // Input is process-wide, so it is reset both here and at the end to keep a mouse or touch from
  // leaking between tests.
  engine::Input::Reset();
  engine::Canvas& canvas = MakeCanvas("Canvas");
  canvas.GetGameObject().AddComponent<engine::GraphicRaycaster>();
  Box("Picture", canvas.GetTransform(), {0, 0}, {200, 100}).GetGameObject().AddComponent<engine::Image>();
  engine::Input::SetMousePosition({400, 300});
  // The pointer is over the picture already, so the missing event system is the only reason for
  // false.
  EXPECT_FALSE(Tools::IsPointerOverUIObject());
  world.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
  EXPECT_TRUE(Tools::IsPointerOverUIObject());
  engine::Input::SetMousePosition({10, 10});
  EXPECT_FALSE(Tools::IsPointerOverUIObject());
  // With the mouse absent the touch position is what counts, and (420, 310) lies inside the
  // picture.
  engine::Input::SetMousePresent(false);
  engine::Input::SetTouch(0, {420, 310});
  EXPECT_TRUE(Tools::IsPointerOverUIObject());
  engine::Input::Reset();
}

}  // namespace
}  // namespace brem_test

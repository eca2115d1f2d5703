/*
 * Checks how a Transform places, turns, parents and finds nodes, using small scenes whose results
 * can be worked out by hand. Each test gets a fresh World from the fixture, builds nodes through
 * Make, changes them and compares world and local readings. The expected values follow one
 * convention throughout: a turn of +90 degrees about y takes +z to +x and +x to -z.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/world.hpp"

namespace engine_test {
namespace {

using namespace engine;

// Compares each axis within 1e-4, since rotations leave rounding errors, and prints the whole
// vector when one axis is off.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << actual;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << actual;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << actual;
}

class TransformTest : public ::testing::Test {
 protected:
  Transform& Make(const char* name, Transform* parent = nullptr) {
    return world.CreateGameObject(name, parent).GetTransform();
  }
  World world;
};

TEST_F(TransformTest, WorldPlacementComposesThroughTheParentChain) {
  Transform& parent = Make("Parent");
  parent.SetLocalPosition({1, 2, 3});
  parent.SetLocalEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  Transform& child = Make("Child", &parent);
  // The parent's scale applies first, then its turn, then its position: (1,0,0) becomes (2,0,0),
  // then (0,0,-2), then (1,2,1).
  child.SetLocalPosition({1, 0, 0});

  // Local +x under a parent turned 90 degrees about y points to world -z.
  ExpectNear(child.Position(), {1, 2, 1});
  ExpectNear(child.LossyScale(), {2, 2, 2});
  ExpectNear(child.Forward(), {1, 0, 0});
  ExpectNear(child.Right(), {0, 0, -1});

  // Setting a world position runs the chain backwards: the offset from the parent is (4,0,0),
  // turning it back gives (0,0,4), and dividing by the scale of 2 gives (0,0,2).
  child.SetPosition({5, 2, 3});
  ExpectNear(child.LocalPosition(), {0, 0, 2});
  ExpectNear(child.Position(), {5, 2, 3});
}

TEST_F(TransformTest, PointsDirectionsAndVectorsRoundTrip) {
  Transform& node = Make("Node");
  node.SetLocalPosition({10, 0, 0});
  node.SetLocalEulerAngles({0, 90, 0});
  node.SetLocalScale({1, 2, 3});

  // A point takes scale, turn and position, a direction only the turn, and a vector scale and
  // turn. So the vector (0,0,1) grows to (0,0,3) and turns to (3,0,0), without the offset of 10.
  ExpectNear(node.TransformPoint({1, 0, 0}), {10, 0, -1});
  ExpectNear(node.TransformDirection({1, 0, 0}), {0, 0, -1});
  ExpectNear(node.TransformVector({0, 0, 1}), {3, 0, 0});
  for (Vector3 v : {Vector3(1, 2, 3), Vector3(-4, 0.5f, 7)}) {
    ExpectNear(node.InverseTransformPoint(node.TransformPoint(v)), v);
    ExpectNear(node.InverseTransformDirection(node.TransformDirection(v)), v);
    ExpectNear(node.InverseTransformVector(node.TransformVector(v)), v);
    ExpectNear(node.LocalToWorldMatrix().MultiplyPoint(v), node.TransformPoint(v));
  }
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
  Transform& parent = Make("Parent");
  parent.SetPosition({10, 0, 0});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});

  Transform& kept = Make("Kept");
  kept.SetPosition({10, 0, 5});
  kept.SetLocalScale({4, 4, 4});
  // Keeping the world placement means new local values: the offset (0,0,5) turns back to (-5,0,0)
  // and halves to -2.5, the scale 4 / 2 gives 2, and 0 - 90 degrees reads as 270.
  kept.SetParent(&parent, true);
  ExpectNear(kept.Position(), {10, 0, 5});
  ExpectNear(kept.LocalPosition(), {-2.5f, 0, 0});
  ExpectNear(kept.LocalScale(), {2, 2, 2});
  ExpectNear(kept.LocalEulerAngles(), {0, 270, 0});

  Transform& local = Make("Local");
  local.SetLocalPosition({1, 0, 0});
  // With false the local values stay and the node moves instead: (1,0,0) doubles, turns to
  // (0,0,-2) and lands at (10,0,-2).
  local.SetParent(&parent, false);
  ExpectNear(local.LocalPosition(), {1, 0, 0});
  ExpectNear(local.Position(), {10, 0, -2});

  local.SetParent(nullptr, true);
  ExpectNear(local.Position(), {10, 0, -2});
  EXPECT_EQ(local.Parent(), nullptr);
}

TEST_F(TransformTest, LookAtWithUpHint) {
  Transform& eye = Make("Eye");
  eye.SetPosition({1, 1, 1});
  eye.LookAt(Vector3(1, 1, 5));
  ExpectNear(eye.Forward(), {0, 0, 1});
  ExpectNear(eye.Up(), {0, 1, 0});

  eye.LookAt(Vector3(5, 1, 1), Vector3(0, 0, 1));
  ExpectNear(eye.Forward(), {1, 0, 0});
  ExpectNear(eye.Up(), {0, 0, 1});

  Quaternion before = eye.Rotation();
  eye.LookAt(eye.Position());  // nowhere to look: unchanged
  EXPECT_TRUE(eye.Rotation() == before);
}

TEST_F(TransformTest, RotateInSelfAndWorldSpace) {
  Transform& node = Make("Node");
  node.SetLocalEulerAngles({0, 0, 90});  // x axis now points up
  // Its own y axis carries forward to its own x axis, which the first turn left pointing up.
  node.Rotate({0, 90, 0}, Space::Self);  // about its own y (world -x)
  ExpectNear(node.Forward(), {0, 1, 0});

  Transform& other = Make("Other");
  other.SetLocalEulerAngles({0, 0, 90});
  other.Rotate({0, 90, 0}, Space::World);  // about world y
  ExpectNear(other.Forward(), {1, 0, 0});

  Transform& axis = Make("Axis");
  axis.Rotate(Vector3(1, 0, 0), 90.0f);  // forward tips down
  ExpectNear(axis.Forward(), {0, -1, 0});
}

TEST_F(TransformTest, RotateAroundMovesAndTurns) {
  Transform& node = Make("Node");
  node.SetPosition({2, 0, 0});
  // The offset from the pivot, (1,0,0), turns to (0,0,-1), which puts the node at (1,0,-1); its
  // own rotation takes the same turn.
  node.RotateAround({1, 0, 0}, Vector3::Up(), 90.0f);
  ExpectNear(node.Position(), {1, 0, -1});
  ExpectNear(node.Forward(), {1, 0, 0});
}

TEST_F(TransformTest, ChildPathLookupIncludesInactiveChildren) {
  Transform& root = Make("Root");
  Transform& a = Make("a", &root);
  Transform& b = Make("b", &a);
  Make("b", &a);  // a second "b": the first wins
  a.GetGameObject().SetActive(false);

  EXPECT_EQ(root.Find("a/b"), &b);
  EXPECT_EQ(root.Find(""), &root);
  EXPECT_EQ(root.Find("a/c"), nullptr);
  // Each path segment names a direct child, so a grandchild is not found by its bare name, and an
  // empty segment matches nothing.
  EXPECT_EQ(root.Find("b"), nullptr);
  EXPECT_EQ(root.Find("a//b"), nullptr);
  EXPECT_TRUE(b.IsChildOf(root));
  EXPECT_FALSE(root.IsChildOf(b));
}

TEST_F(TransformTest, RefusesCyclesAndKeepsSiblingOrder) {
  Transform& root = Make("Root");
  Transform& first = Make("first", &root);
  Transform& second = Make("second", &root);
  EXPECT_THROW(root.SetParent(&first), std::invalid_argument);
  EXPECT_THROW(root.SetParent(&root), std::invalid_argument);

  second.SetAsFirstSibling();
  EXPECT_EQ(&root.GetChild(0), &second);
  EXPECT_EQ(first.GetSiblingIndex(), 1);
  EXPECT_THROW(root.GetChild(2), std::out_of_range);

  root.DetachChildren();
  EXPECT_EQ(root.ChildCount(), 0);
  // Root itself and its two former children, which are now roots too.
  EXPECT_EQ(world.RootObjects().size(), 3u);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
  Transform& hidden = Make("Hidden");
  hidden.GetGameObject().SetActive(false);
  Transform& node = Make("Node");
  node.SetParent(&hidden);
  EXPECT_FALSE(node.GetGameObject().ActiveInHierarchy());
  // The node's own active flag was not touched by the move, so leaving the hidden parent is enough
  // to bring it back.
  node.SetParent(nullptr);
  EXPECT_TRUE(node.GetGameObject().ActiveInHierarchy());
}

}  // namespace
}  // namespace engine_test

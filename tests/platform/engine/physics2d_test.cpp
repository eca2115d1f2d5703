// 2D colliders: casts and overlaps against boxes and circles on layers, and
// the contacts the frame step reports.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/physics2d.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"

namespace engine_test {
namespace {

using namespace engine;

// A box of 2 x 2 at (5, 0) on layer 0, and a circle of radius 1 at (0, 5) on layer 3.
class Physics2DTest : public ::testing::Test {
 protected:
  // The colliders are created by the member initializers below, which run before this body. The
  // box then covers x from 4 to 6 and y from -1 to 1, and the circle's lowest point is (0, 4).
  Physics2DTest() {
    box.SetSize({2.0f, 2.0f});
    box.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    circle.SetRadius(1.0f);
    circle.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
    circle.GetGameObject().SetLayer(3);
  }

  test_support::ScopedProcessSettings settings;
  // Must stay ahead of the two references, whose initializers create objects in it.
  World world;
  BoxCollider2D& box = world.CreateGameObject("Box").AddComponent<BoxCollider2D>();
  CircleCollider2D& circle = world.CreateGameObject("Circle").AddComponent<CircleCollider2D>();
};

TEST_F(Physics2DTest, CastsFindTheNearestColliderOnTheirLayers) {
  struct Case {
    std::string name;
    // The cast runs while the table is being built, so every row sees the colliders where the
    // fixture put them.
    RaycastHit2D hit;
    Collider2D* collider;
    Vector2 point;
    Vector2 normal;
    float distance;
    // Distance divided by the length asked for: 4 of 8 gives 0.5 for the line and 3 of 10 gives
    // 0.3 for the swept box. Hits from casts without a given length expect 0.
    float fraction;
  };
  const Case cases[] = {
      {"ray to the box", Physics2D::Raycast(world, {0, 0}, {1, 0}), &box, {4, 0}, {-1, 0}, 4, 0},
      {"ray up to the circle", Physics2D::Raycast(world, {0, 0}, {0, 2}), &circle, {0, 4}, {0, -1}, 4, 0},
      {"ray limited short of the box",
       Physics2D::Raycast(world, {0, 0}, {1, 0}, 3.5f),
       nullptr,
       {},
       {},
       0,
       0},
      {"ray masked off the circle's layer",
       Physics2D::Raycast(world, {0, 0}, {0, 1}, 100, ~(1 << 3)),
       nullptr,
       {},
       {},
       0,
       0},
      {"ray starting inside", Physics2D::Raycast(world, {5, 0}, {0, 1}), &box, {5, 0}, {0, -1}, 0, 0},
      {"line to an end point past the box",
       Physics2D::Linecast(world, {0, 0.5f}, {8, 0.5f}),
       &box,
       {4, 0.5f},
       {-1, 0},
       4,
       0.5f},
      {"line ending short of the box", Physics2D::Linecast(world, {0, 0}, {3, 0}), nullptr, {}, {}, 0, 0},
      {"box of full size 2 swept to the box",
       Physics2D::BoxCast(world, {0, 0}, {2, 2}, {1, 0}, 10),
       &box,
       {4, 0},
       {-1, 0},
       3,
       0.3f},
      {"box swept up to the circle",
       Physics2D::BoxCast(world, {0, 0}, {2, 2}, {0, 1}),
       &circle,
       {0, 4},
       {0, -1},
       3,
       0},
      {"box swept past the box's corner",
       Physics2D::BoxCast(world, {0, 2.5f}, {1, 1}, {1, 0}),
       nullptr,
       {},
       {},
       0,
       0},
  };
  // Some expected values need a trace. The ray up has a direction of length 2 and still reports
  // distance 4, so the direction's length does not matter. A ray starting inside hits at its
  // origin with distance 0 and a normal against its direction. The swept box of size 2 reaches 1
  // ahead of its centre, so it touches x = 4 after moving 3. The box of size 1 at height 2.5 spans
  // y from 2 to 3 and passes above the target's top at 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.hit.Collider(), c.collider);
    // For a miss only the null collider is checked; the other columns of those rows are not
    // compared.
    if (c.collider != nullptr) {
      EXPECT_EQ(c.hit.point, c.point);
      EXPECT_EQ(c.hit.normal, c.normal);
      EXPECT_NEAR(c.hit.distance, c.distance, 1e-5f);
      EXPECT_NEAR(c.hit.fraction, c.fraction, 1e-5f);
    }
  }
}

TEST_F(Physics2DTest, ShapesFollowScaleAndOffset) {
  box.GetTransform().SetLocalScale({2.0f, 1.0f, 1.0f});
  box.SetOffset({0.0f, 1.0f});
  // Doubling the width moves the left side to 5 - 2 = 3. The offset lifts the box to y from 0 to
  // 2, so a ray at height 1 meets it.
  EXPECT_EQ(Physics2D::Raycast(world, {0, 1}, {1, 0}).point, Vector2(3, 1));
  circle.GetTransform().SetLocalScale({1.0f, 3.0f, 1.0f});
  // The y scale of 3 carries the circle's lower end to 5 - 3 = 2.
  EXPECT_EQ(Physics2D::Raycast(world, {0, 0}, {0, 1}).point, Vector2(0, 2));
}

TEST_F(Physics2DTest, OverlapsCountTouchingShapesAndSkipDisabledOnes) {
  // The queried box ends at x = 4, exactly where the collider begins, and touching counts. Moved
  // to 2.9 it ends at 3.9 and finds nothing.
  EXPECT_EQ(Physics2D::OverlapBox(world, {3, 0}, {2, 2}), &box);
  EXPECT_EQ(Physics2D::OverlapBox(world, {2.9f, 0}, {2, 2}), nullptr);
  EXPECT_EQ(Physics2D::OverlapBox(world, {1.3f, 3.7f}, {1, 1}), nullptr);  // inside the circle's bounds only
  // The nearest corner (0.7, 4.7) is about 0.76 from the centre and so inside the radius. In the
  // check above, the corner (0.8, 4.2) is about 1.13 away, although it lies within the circle's
  // bounding square.
  EXPECT_EQ(Physics2D::OverlapBox(world, {1.2f, 4.2f}, {1, 1}), &circle);
  EXPECT_EQ(Physics2D::OverlapBoxAll(world, {2.5f, 2.5f}, {10, 10}),
            (std::vector<Collider2D*>{&box, &circle}));
  // The mask has one bit per layer, so 1 << 3 leaves only the circle.
  EXPECT_EQ(Physics2D::OverlapBoxAll(world, {2.5f, 2.5f}, {10, 10}, 1 << 3),
            std::vector<Collider2D*>{&circle});
  box.SetEnabled(false);
  EXPECT_EQ(Physics2D::OverlapBox(world, {5, 0}, {1, 1}), nullptr);
}

TEST_F(Physics2DTest, NonAllocFillsItsSlotsAndLeavesTheRest) {
  std::array<Handle<Collider2D>, 2> slots;
  EXPECT_EQ(Physics2D::OverlapBoxNonAlloc(world, {2.5f, 2.5f}, {10, 10}, slots), 2);
  // The span offers one slot, so the second one must keep the circle from the call before.
  EXPECT_EQ(Physics2D::OverlapBoxNonAlloc(world, {5, 0}, {1, 1}, std::span(slots).first(1)), 1);
  EXPECT_EQ(Physics2D::OverlapBoxNonAlloc(world, {0, 5}, {1, 1}, slots), 1);
  EXPECT_EQ(slots[0].Get(), &circle);
  // Left over from the first call: the return value, not the content of the slots, says how many
  // are current.
  EXPECT_EQ(slots[1].Get(), &circle);
  world.DestroyImmediate(circle.GetGameObject());
  // The slots hold handles, not pointers, so a destroyed collider reads as null instead of
  // dangling.
  EXPECT_EQ(slots[1].Get(), nullptr);
}

// Records what its object's colliders hear.
class ContactLog : public Component, public Contact2DHandler {
 public:
  // In order of arrival, so a test can compare the whole sequence and notice extra or missing
  // events.
  std::vector<std::string> heard;
  // The collision names the other party: the log on the box hears "Circle" and the one on the
  // circle hears "Box".
  void OnCollisionEnter2D(const Collision2D& c) override { Add("collision enter", *c.collider); }
  void OnCollisionStay2D(const Collision2D& c) override { Add("collision stay", *c.collider); }
  void OnCollisionExit2D(const Collision2D& c) override { Add("collision exit", *c.collider); }
  void OnTriggerEnter2D(Collider2D& other) override { Add("trigger enter", other); }
  void OnTriggerStay2D(Collider2D& other) override { Add("trigger stay", other); }
  void OnTriggerExit2D(Collider2D& other) override { Add("trigger exit", other); }

 private:
  void Add(const std::string& what, Collider2D& other) {
    heard.push_back(what + " " + other.GetGameObject().GetName());
  }
};

TEST_F(Physics2DTest, TheStepReportsEnterStayAndExitToBothSides) {
  auto& box_log = box.GetGameObject().AddComponent<ContactLog>();
  auto& circle_log = circle.GetGameObject().AddComponent<ContactLog>();
  Transform& moving = circle.GetTransform();
  // Contacts are found by stepping, so each move is followed by one step to have its changes
  // reported.
  const auto step_at = [&](Vector3 position) {
    moving.SetPosition(position);
    world.Step(0.02f);
  };
  // The circle's lowest point is at 2, above the box's top at 1. At height 2 it reaches exactly 1,
  // and touching is enough for an enter.
  step_at({5, 3, 0});  // apart
  step_at({5, 2, 0});  // touching
  step_at({5, 1.5f, 0});
  circle.SetIsTrigger(true);  // a different contact: the collision ends, the trigger begins
  step_at({5, 1.5f, 0});
  step_at({5, 3, 0});
  // Changing the kind of contact gives an exit and an enter with no stay between them, although
  // the circle did not move.
  EXPECT_EQ(box_log.heard, (std::vector<std::string>{"collision enter Circle", "collision stay Circle",
                                                     "collision exit Circle", "trigger enter Circle",
                                                     "trigger exit Circle"}));
  EXPECT_EQ(circle_log.heard,
            (std::vector<std::string>{"collision enter Box", "collision stay Box", "collision exit Box",
                                      "trigger enter Box", "trigger exit Box"}));
  step_at({5, 0, 0});
  // Disabling a collider ends its contacts like moving it away does, so the circle still gets its
  // exit although the shapes overlap.
  box.SetEnabled(false);
  world.Step(0.02f);
  EXPECT_EQ(circle_log.heard.back(), "trigger exit Box");
}

}  // namespace
}  // namespace engine_test

// 3D bodies move their objects; skeletal animation states raise the events of
// their track entries in the runtime's order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/physics3d.hpp"
#include "platform/engine/skeleton_animation.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"
#include "tests/platform/engine/engine_test_support.hpp"
#include "tests/support/process_settings.hpp"

namespace engine_test {
namespace {

using namespace engine;

TEST(RigidbodyTest, PositionAndRotationAreTheObjectsWorldPlacement) {
  test_support::ScopedProcessSettings settings;
  World world;
  GameObject& parent = world.CreateGameObject("Parent");
  parent.GetTransform().SetPosition({10, 0, 0});
  GameObject& child = world.CreateGameObject("Child", &parent.GetTransform());
  auto& body = child.AddComponent<Rigidbody>();
  body.SetPosition({1, 2, 3});
  // The position set on the body is in world space: with the parent at x = 10, a world x of 1 is a
  // local x of -9.
  EXPECT_EQ(child.GetTransform().LocalPosition(), Vector3(-9, 2, 3));
  body.SetRotation(Quaternion::Euler({0, 90, 0}));
  EXPECT_EQ(body.Rotation(), Quaternion::Euler({0, 90, 0}));
  EXPECT_EQ(body.Position(), Vector3(1, 2, 3));
}

// Listens to all five events of one animation state and notes each as "event animation" in heard.
// Tests drive the state and then compare what Take returns.
class SkeletonTest : public ::testing::Test {
 protected:
  SkeletonTest() {
    for (auto event : {TrackEntryEvent::Start, TrackEntryEvent::Interrupt, TrackEntryEvent::End,
                       TrackEntryEvent::Dispose, TrackEntryEvent::Complete}) {
      state.AddListener(event, Listener(event));
    }
  }
  TrackEntryDelegate Listener(TrackEntryEvent event) {
    // Indexed by the enum's value, so the names must stand in the order of TrackEntryEvent.
    static const char* const kNames[] = {"start", "interrupt", "end", "dispose", "complete"};
    return TrackEntryDelegate(
        [this, event](std::shared_ptr<TrackEntry> entry) {
          heard.push_back(std::string(kNames[static_cast<int>(event)]) + " " + entry->AnimationName);
        },
        &kNames[static_cast<int>(event)]);
  }
  // Empties the list as it returns it, so each expectation sees only the events since the one
  // before.
  std::vector<std::string> Take() { return std::exchange(heard, {}); }

  AnimationState state{std::make_shared<SkeletonData>(
      "hero", std::map<std::string, float, std::less<>>{{"idle", 1.0f}, {"run", 0.5f}, {"hit", 0.25f}})};
  std::vector<std::string> heard;
};

TEST_F(SkeletonTest, EntriesStartCompleteAndEndInOrder) {
  using List = std::vector<std::string>;
  state.SetAnimation(0, "idle", true);
  EXPECT_EQ(Take(), List{"start idle"});
  // Idle lasts 1 s. The clock goes to 0.9 without an event, then to 1.1 and 2.1, passing one loop
  // end each time.
  state.Update(0.9f);
  EXPECT_EQ(Take(), List{});
  state.Update(0.2f);
  state.Update(1.0f);
  EXPECT_EQ(Take(), (List{"complete idle", "complete idle"}));  // once per loop
  state.AddAnimation(0, "hit", false, 0.0f);                    // after the current loop's duration
  // Idle is at 2.1 s, already past one duration of 1 s, so the queued entry takes over in this
  // update and does not wait for the loop to end at 3 s.
  state.Update(0.1f);
  EXPECT_EQ(Take(), (List{"interrupt idle", "end idle", "dispose idle", "start hit"}));
  state.Update(0.25f);
  state.Update(0.25f);
  EXPECT_EQ(Take(), List{"complete hit"});  // a clamped entry completes once and stays
  EXPECT_EQ(state.GetCurrent(0)->AnimationName, "hit");
  state.AddAnimation(0, "run", false, 0.5f);
  // The queued run never started, so it is only disposed, without start or end, and that comes
  // before the current entry ends.
  state.ClearTrack(0);
  EXPECT_EQ(Take(), (List{"dispose run", "end hit", "dispose hit"}));
  EXPECT_EQ(state.GetCurrent(0), nullptr);
  EXPECT_THROW(state.SetAnimation(0, "fly", false), std::invalid_argument);
}

TEST_F(SkeletonTest, ListenersAreRemovedByIdentityAndFailuresAreReported) {
  // Removes the constructor's listener by means of a newly made delegate with the same identity.
  // That is why no "start" appears in the list below.
  state.RemoveListener(TrackEntryEvent::Start, Listener(TrackEntryEvent::Start));
  // This listener runs beside the recording one. Its exception must become an error report and
  // must not keep the dispose event from being delivered.
  state.AddListener(TrackEntryEvent::End, TrackEntryDelegate::Make([](std::shared_ptr<TrackEntry>) {
                      throw std::runtime_error("boom");
                    }));
  ReportCapture reports;
  state.SetAnimation(1, "run", false);
  state.SetAnimation(1, "idle", false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"interrupt run", "end run", "dispose run"}));
  EXPECT_TRUE(reports.Contains(Severity::Error, "boom"));
}

TEST(SkeletonAnimationTest, PlaysItsAnimationFromTheFirstFrame) {
  test_support::ScopedProcessSettings settings;
  World world;
  auto& skeleton = world.CreateGameObject("Hero").AddComponent<SkeletonAnimation>();
  skeleton.SetData(
      std::make_shared<SkeletonData>("hero", std::map<std::string, float, std::less<>>{{"idle", 1.0f}}));
  skeleton.SetAnimationName("idle");
  skeleton.SetLoop(true);
  // Two steps of 0.25 s must add up to 0.5, so the very first frame already counts towards the
  // track time.
  world.Step(0.25f);
  world.Step(0.25f);
  ASSERT_NE(skeleton.GetAnimationState().GetCurrent(0), nullptr);
  EXPECT_FLOAT_EQ(skeleton.GetAnimationState().GetCurrent(0)->TrackTime, 0.5f);
}

}  // namespace
}  // namespace engine_test

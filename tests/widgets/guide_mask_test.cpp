// The guide mask: its eight-vertex mesh around the hole, the hole following
// mTargetArea, the touch filter, and the ways Play closes instead.

#include "widgets/guide_mask.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/rect_transform_utility.hpp"
#include "tests/platform/engine/ui_test_support.hpp"
#include "tests/support/log_capture.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

using Brem::GuideMask;
using engine::Vector2;
using engine::Vector3;

// Puts a 400 by 300 mask in front of a UI camera, with the area, the button and the target as its
// children. Tests hand the target to Play, step the world so that area and button take up its
// place and size, and then read the mesh or the touch filter. The members are built in declaration
// order, so the mask rect must stay above everything made from it.
class GuideMaskTest : public engine_test::UiTest {
 protected:
  GuideMaskTest() {
    // The lookup reads the camera member when it is called, so a test can take the camera away by
    // setting the member to null. It captures this fixture, which is why the destructor has to
    // remove it.
    Brem::Tools::SetUICameraLookup([this] { return camera; });
    maskRect.SetSizeDelta({400, 300});
    mask.mTargetArea = engine::MakeHandle(&area);
    mask.mButton = engine::MakeHandle(&button);
    target.SetAnchoredPosition({100, 50});
  }
  ~GuideMaskTest() override { Brem::Tools::SetUICameraLookup(nullptr); }

  std::vector<Vector2> Positions() {
    // Rebuilds first, so the vertices match the present state and not the mesh of an earlier
    // frame.
    mask.Rebuild();
    std::vector<Vector2> positions;
    for (const auto& vertex : mask.GetMesh().Vertices()) {
      positions.push_back({vertex.x, vertex.y});
    }
    return positions;
  }
  void ExpectHole(Vector2 low, Vector2 high) {
    // Outer corners are half the mask's size from its centre. Outer and hole corners are mixed: 0,
    // 3, 5 and 7 are the mask's, 1, 2, 4 and 6 the hole's, both counted from the lower left and
    // anticlockwise.
    const std::vector<Vector2> expected = {{-200, -150}, low,  {high.x, low.y}, {200, -150},
                                           high,         {200, 150}, {low.x, high.y}, {-200, 150}};
    const auto positions = Positions();
    // Stops here on a wrong count, because the loop indexes both lists.
    ASSERT_EQ(positions.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE(k);
      engine_test::ExpectNear(positions[k], expected[k]);
    }
  }
  Vector2 ScreenOf(Vector3 world_point) const {
    return engine::RectTransformUtility::WorldToScreenPoint(camera, world_point);
  }

  // A pointer, not a reference like the other members, so that a test can set it to null.
  engine::Camera* camera = &MakeCamera("UICamera", {0, 0, -500});
  engine::RectTransform& maskRect = MakeRect("Mask");
  GuideMask& mask = maskRect.GetGameObject().AddComponent<GuideMask>();
  engine::RectTransform& area = Box("Area", maskRect, {0, 0}, {10, 10});
  engine::RectTransform& button = Box("Button", maskRect, {0, 0}, {10, 10});
  engine::RectTransform& target = Box("Target", maskRect, {0, 0}, {40, 20});
  int played = 0;
  GuideMask::Action action = GuideMask::Action::Make([this] { ++played; });
};

TEST_F(GuideMaskTest, PlayCutsTheHoleOverTheTargetInEightBands) {
  mask.Play(target, action);
  world.Step(0.1f);
  EXPECT_TRUE(mask.GetGameObject().ActiveSelf());
  EXPECT_EQ(played, 0);
  engine_test::ExpectNear(area.AnchoredPosition(), {100, 50});
  engine_test::ExpectNear(button.SizeDelta(), {40, 20});
  // The target is 40 by 20 around (100, 50), so the hole runs from 100 - 20 = 80 to 120 across and
  // from 50 - 10 = 40 to 60 up.
  ExpectHole({80, 40}, {120, 60});
  // Eight triangles, two for each side of the hole: 0 1 2 and 2 3 0 below it, then the right, the
  // top and the left. None of them covers the hole's own corners 1, 2, 4, 6 as an area.
  const std::vector<int> bands = {0, 1, 2, 2, 3, 0, 3, 2, 4, 4, 5, 3, 6, 7, 5, 5, 4, 6, 7, 6, 1, 1, 0, 7};
  EXPECT_EQ(mask.GetMesh().GetIndices(0), bands);
  engine_test::ExpectNear(mask._targetRectLeftTop, {80, 60});
  engine_test::ExpectNear(mask._maskRectRightBottom, {200, -150});
}

TEST_F(GuideMaskTest, VertexColoursRoundHalfToEven) {
  // 2.5 / 255 scales back to exactly 2.5: half-up would give 3.
  const float half = 2.5f / 255.0f;
  // Guards the premise: if the float product were not exactly 2.5, the tie would not be tested at
  // all.
  ASSERT_EQ(half * 255.0f, 2.5f);
  mask.SetColor({half, 0.5f, 1.5f, -1.0f});
  mask.Rebuild();
  for (const auto& colour : mask.GetMesh().Colors32()) {
    // Green is a tie too, 0.5 * 255 = 127.5, and its even neighbour is 128. The values outside 0
    // to 1 clamp to 255 and 0.
    EXPECT_EQ(colour, engine::Color32(2, 128, 255, 0));
  }
}

TEST_F(GuideMaskTest, TheDrawnHoleFollowsTheAreaNotTheTarget) {
  mask.Play(target, action);
  world.Step(0.1f);
  target.SetAnchoredPosition({-100, -50});
  world.Step(0.1f);
  ExpectHole({80, 40}, {120, 60});
  // The area keeps the 40 by 20 size it took from the target, so at the centre the hole spans 20
  // and 10 to each side.
  area.SetAnchoredPosition({0, 0});
  world.Step(0.1f);
  ExpectHole({-20, -10}, {20, 10});
  // With the area inactive all four hole corners meet at the centre, so the bands close over the
  // whole mask.
  area.GetGameObject().SetActive(false);
  world.Step(0.1f);
  ExpectHole({0, 0}, {0, 0});
}

TEST_F(GuideMaskTest, TouchesInsideTheAreaPassAndOthersAreCaughtEvenWhereTransparent) {
  mask.SetColor({0, 0, 0, 0});
  mask.Play(target, action);
  world.Step(0.1f);
  struct Case {
    Vector3 point;
    bool caught;
  };
  // The hole spans 80 to 120 by 40 to 60: (82, 42) is just inside its corner, while (125, 50) and
  // (100, 65) miss it by 5.
  const std::vector<Case> cases = {
      {{100, 50, 0}, false}, {{82, 42, 0}, false}, {{-150, 0, 0}, true}, {{125, 50, 0}, true}, {{100, 65, 0}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    // True means the mask takes the touch itself; false lets it through to what lies below.
    EXPECT_EQ(mask.IsRaycastLocationValid(ScreenOf(c.point), camera), c.caught);
  }
}

TEST_F(GuideMaskTest, ATargetThatCannotBeProjectedClosesTheMask) {
  // Turned by 90 degrees, the mask's plane is edge-on to the camera, so the ray through the target
  // runs along the plane and never crosses it at one point. The target leaves the mask first, or
  // it would turn with it.
  maskRect.SetEulerAngles({0, 90, 0});
  target.SetParent(nullptr);
  target.SetPosition({0, 0, 0});
  mask.Play(target, action);
  // Checked without a step: Play closes the mask before it returns, and drops both target and
  // action.
  EXPECT_FALSE(mask.GetGameObject().ActiveSelf());
  EXPECT_FALSE(mask.mTarget);
  EXPECT_FALSE(mask.mAction);
}

TEST_F(GuideMaskTest, WithoutAnActionTheMaskStartsClosed) {
  world.Step(0.1f);
  EXPECT_FALSE(mask.GetGameObject().ActiveSelf());
}

TEST_F(GuideMaskTest, AMissingAreaIsReportedOnceAndPlayThenCloses) {
  test_support::LogCapture log;
  mask.mTargetArea = nullptr;
  world.Step(0.1f);
  // Taken before Play is called, so the count covers the first frame alone.
  const auto records = log.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "Target Area is null");
  EXPECT_EQ(records[0].level, framework::LogLevel::Error);
  mask.Play(target, action);
  EXPECT_FALSE(mask.GetGameObject().ActiveSelf());
  EXPECT_FALSE(mask.mAction);
}

TEST_F(GuideMaskTest, AMissingUiCameraIsReportedAndCloses) {
  camera = nullptr;
  test_support::LogCapture log;
  mask.Play(target, action);
  EXPECT_FALSE(mask.GetGameObject().ActiveSelf());
  EXPECT_TRUE(log.Contains(framework::LogLevel::Error, "GuideMask.Play: no UI camera"));
}

}  // namespace
}  // namespace brem_test

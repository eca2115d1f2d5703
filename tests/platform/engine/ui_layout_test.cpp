// Rectangle layout, cameras, canvases and the Render phase.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/rect_transform_utility.hpp"
#include "tests/platform/engine/ui_test_support.hpp"

namespace engine_test {
namespace {

using namespace engine;

// One row of the layout table: settings to apply to the child, then the numbers expected back. The
// name becomes part of the test's name.
struct LayoutCase {
  const char* name;
  Vector2 anchor_min, anchor_max, pivot, size_delta, anchored;
  // The rectangle is in the child's own space with the pivot at the origin, so its position is
  // -pivot * size and does not change with the anchored position.
  Rect rect;
  // The local position is the pivot seen from the parent's pivot. The offsets run from the lower
  // left and upper right anchors to the matching corners of the child.
  Vector2 local_position, offset_min, offset_max;
};

// Deriving from both bases gives the parameterised tests the world and helpers of UiTest along
// with GetParam.
class RectLayoutTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

// Inside a parent of 200 x 100 centred on its pivot: rect (-100, -50, 200, 100).
TEST_P(RectLayoutTest, ResolvesRectanglePositionAndOffsets) {
  const LayoutCase& c = GetParam();
  RectTransform& parent = MakeRect("Parent");
  parent.SetSizeDelta({200, 100});
  RectTransform& child = MakeRect("Child", &parent);
  child.SetAnchorMin(c.anchor_min);
  child.SetAnchorMax(c.anchor_max);
  child.SetPivot(c.pivot);
  child.SetSizeDelta(c.size_delta);
  child.SetAnchoredPosition(c.anchored);

  // Size is the parent's size times the anchor span, plus the size delta. For StretchedWithInsets
  // that is 200 * 1 - 20 = 180 by 100 * 1 - 10 = 90, and with a centred pivot the rectangle starts
  // at (-90, -45).
  Rect rect = child.GetRect();
  ExpectNear(rect.Position(), c.rect.Position());
  ExpectNear(rect.Size(), c.rect.Size());
  // The anchored position is added to the anchor point, which for stretched anchors is taken at
  // the pivot's fraction of the span. TopLeftCorner: (-100, 50) + (10, -10) = (-90, 40).
  // HorizontalStretchPivotRight has its pivot at the right end of the span, hence x 100.
  ExpectNear(child.LocalPosition().ToVector2(), c.local_position);
  ExpectNear(child.AnchoredPosition(), c.anchored);
  // The lower offset is anchored - size delta * pivot and the upper one anchored + size delta * (1
  // - pivot). Centred: 5 - 20 * 0.5 = -5 and 5 + 20 * 0.5 = 15 on x, 5 - 5 = 0 and 5 + 5 = 10 on
  // y.
  ExpectNear(child.OffsetMin(), c.offset_min);
  ExpectNear(child.OffsetMax(), c.offset_max);
}

// GoogleTest builds test names from the result of the lambda, so row names must be unique and hold
// no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, RectLayoutTest,
                         ::testing::Values(LayoutCase{"Centred",
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {20, 10},
                                                      {5, 5},
                                                      {-10, -5, 20, 10},
                                                      {5, 5},
                                                      {-5, 0},
                                                      {15, 10}},
                                           LayoutCase{"StretchedWithInsets",
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {-20, -10},
                                                      {0, 0},
                                                      {-90, -45, 180, 90},
                                                      {0, 0},
                                                      {10, 5},
                                                      {-10, -5}},
                                           LayoutCase{"TopLeftCorner",
                                                      {0, 1},
                                                      {0, 1},
                                                      {0, 1},
                                                      {40, 20},
                                                      {10, -10},
                                                      {0, -20, 40, 20},
                                                      {-90, 40},
                                                      {10, -30},
                                                      {50, -10}},
                                           LayoutCase{"HorizontalStretchPivotRight",
                                                      {0, 0.5f},
                                                      {1, 0.5f},
                                                      {1, 0},
                                                      {0, 30},
                                                      {0, 0},
                                                      {-200, 0, 200, 30},
                                                      {100, 0},
                                                      {0, 0},
                                                      {0, 30}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(UiTest, WorldCornersFollowTheParentPlacement) {
  RectTransform& parent = MakeRect("Parent");
  parent.SetSizeDelta({200, 100});
  parent.SetPosition({10, 0, 0});
  parent.SetLocalScale({2, 2, 2});
  RectTransform& child = Box("Child", parent, {5, 5}, {20, 10});
  // The child's centre is at (10, 0) + 2 * (5, 5) = (20, 10) in the world, and its half size
  // doubles to (20, 10). Corners run clockwise from the lower left.
  auto corners = child.GetWorldCorners();
  ExpectNear(corners[0], {0, 0, 0});
  ExpectNear(corners[1], {0, 20, 0});
  ExpectNear(corners[2], {40, 20, 0});
  ExpectNear(corners[3], {40, 0, 0});
}

// Anchored positions are the lasting input and local positions follow from them, so resizing an
// ancestor moves descendants even through a stretched rectangle in between.
TEST_F(UiTest, AParentChangeKeepsTheAnchoredPositionsBelowIt) {
  RectTransform& parent = MakeRect("Parent");
  parent.SetSizeDelta({200, 100});
  RectTransform& stretched = MakeRect("Stretched", &parent);
  stretched.Stretch();
  RectTransform& corner = MakeRect("Corner", &stretched);
  corner.SetAnchorMin({0, 1});
  corner.SetAnchorMax({0, 1});
  corner.SetPivot({0, 1});
  corner.SetAnchoredPosition({10, -10});

  parent.SetSizeDelta({400, 100});
  ExpectNear(stretched.GetRect().Size(), {400, 100});
  ExpectNear(corner.AnchoredPosition(), {10, -10});
  // The stretched rectangle is now 400 wide, so its upper left corner is (-200, 50), and (10, -10)
  // is added to that.
  ExpectNear(corner.LocalPosition().ToVector2(), {-190, 40});
  // Moving the pivot moves the rectangle around a fixed pivot point.
  parent.SetPivot({0, 0});
  ExpectNear(parent.GetRect().Position(), {0, 0});
  // With the pivot in its lower left corner the parent covers (0, 0) to (400, 100). Its upper left
  // corner is (0, 100), which puts the child at (10, 90).
  ExpectNear(corner.Position().ToVector2(), {10, 90});
}

TEST_F(UiTest, OffsetsAndSizeSettersMoveOnlyTheEdgesAsked) {
  RectTransform& parent = MakeRect("Parent");
  parent.SetSizeDelta({200, 100});
  RectTransform& child = Box("Child", parent, {5, 5}, {20, 10});
  // The box starts with offsets (-5, 0) and (15, 10). Moving the lower left corner to (0, 0) has
  // to change size and anchored position together, or the upper right corner would move as well:
  // the width becomes 15 and the centre 7.5.
  child.SetOffsetMin({0, 0});
  ExpectNear(child.OffsetMin(), {0, 0});
  ExpectNear(child.OffsetMax(), {15, 10});
  ExpectNear(child.SizeDelta(), {15, 10});
  ExpectNear(child.AnchoredPosition(), {7.5f, 5});
  child.SetOffsetMax({25, 20});
  ExpectNear(child.OffsetMin(), {0, 0});
  ExpectNear(child.OffsetMax(), {25, 20});

  RectTransform& stretched = MakeRect("Stretched", &parent);
  stretched.Stretch();
  stretched.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
  // The size delta is measured against the anchor span, so a width of 50 within 200 is stored as
  // 50 - 200 = -150. The height is left alone.
  ExpectNear(stretched.SizeDelta(), {-150, 0});
  ExpectNear(stretched.GetRect().Size(), {50, 100});
  stretched.SetAnchoredPosition3D({1, 2, 3});
  // Anchors and pivot are centred on the parent's pivot here, so x and y equal the local position;
  // z has no anchor and is passed through.
  ExpectNear(stretched.LocalPosition(), {1, 2, 3});
}

TEST_F(UiTest, AddingARectangleKeepsPlacementAndHierarchyAndClonesCopyIt) {
  GameObject& parent = world.CreateGameObject("Parent");
  GameObject& object = world.CreateGameObject("Object", &parent.GetTransform());
  object.GetTransform().SetLocalPosition({3, 4, 5});
  auto& rect = object.AddComponent<RectTransform>();
  // The rectangle takes the place of the object's plain transform, so GetTransform now returns it,
  // with the parent and the local position carried over.
  EXPECT_EQ(&object.GetTransform(), &rect);
  EXPECT_EQ(rect.Parent(), &parent.GetTransform());
  ExpectNear(rect.LocalPosition(), {3, 4, 5});
  rect.SetPivot({0, 1});
  rect.SetSizeDelta({7, 8});

  GameObject& copy = world.Instantiate(parent);
  // The copied child must be a RectTransform again; a plain Transform would make the cast return
  // null and lose pivot and size.
  auto* copied = dynamic_cast<RectTransform*>(&copy.GetTransform().GetChild(0));
  ASSERT_NE(copied, nullptr);
  ExpectNear(copied->Pivot(), {0, 1});
  ExpectNear(copied->SizeDelta(), {7, 8});
}

// The item pool clones a row from one list into another of a different size:
// every rectangle of the copy sits where its anchors say in the new parent.
TEST_F(UiTest, AClonedRectangleKeepsTheAnchoredPlacementOfItsTreeUnderAnotherParent) {
  // The two lists differ in size on purpose: if local positions were copied as they are, the
  // anchored row would land at (-90, 45), its place in the small list.
  RectTransform& source_list = MakeRect("SourceList");
  source_list.SetSizeDelta({200, 100});
  RectTransform& other_list = MakeRect("OtherList");
  other_list.SetSizeDelta({600, 300});
  RectTransform& anchored = MakeRect("Anchored", &source_list);
  anchored.SetAnchorMin({0, 1});
  anchored.SetAnchorMax({0, 1});
  anchored.SetPivot({0, 1});
  anchored.SetSizeDelta({50, 20});
  anchored.SetAnchoredPosition({10, -5});
  RectTransform& stretched = MakeRect("Stretched", &source_list);
  stretched.Stretch();
  stretched.SetOffsetMin({4, 4});
  stretched.SetOffsetMax({-4, -4});
  RectTransform& corner = MakeRect("Corner", &stretched);
  corner.SetAnchorMin({1, 0});
  corner.SetAnchorMax({1, 0});
  corner.SetPivot({1, 0});
  corner.SetSizeDelta({8, 8});
  corner.SetAnchoredPosition({-2, 3});

  auto clone = [&](RectTransform& source) -> RectTransform& {
    // The clone is made directly under the other list. The cast to a reference throws if the copy
    // has lost its rectangle.
    return dynamic_cast<RectTransform&>(world.Instantiate(source.GetGameObject(), &other_list, false).GetTransform());
  };
  RectTransform& anchored_copy = clone(anchored);
  ExpectNear(anchored_copy.AnchoredPosition(), {10, -5});
  ExpectNear(anchored_copy.GetRect().Size(), {50, 20});
  // The upper left corner of the 600 x 300 list is (-300, 150), and (10, -5) is added to it.
  ExpectNear(anchored_copy.LocalPosition().ToVector2(), {-290, 145});
  RectTransform& stretched_copy = clone(stretched);
  ExpectNear(stretched_copy.OffsetMin(), {4, 4});
  ExpectNear(stretched_copy.OffsetMax(), {-4, -4});
  // Insets of 4 on both sides leave 600 - 8 by 300 - 8.
  ExpectNear(stretched_copy.GetRect().Size(), {592, 292});
  auto& corner_copy = dynamic_cast<RectTransform&>(stretched_copy.GetChild(0));
  ExpectNear(corner_copy.AnchoredPosition(), {-2, 3});
  // The grandchild must follow its own parent's new size: the lower right corner of 592 x 292 is
  // (296, -146), plus (-2, 3).
  ExpectNear(corner_copy.LocalPosition().ToVector2(), {294, -143});
}

// One row of the projection table. The z of the screen point is the distance in front of the
// camera, which is what lets the same row be checked in both directions.
struct ProjectionCase {
  const char* name;
  bool orthographic;
  Vector3 camera_position;
  Vector3 camera_euler;
  Rect viewport;
  Vector3 world;
  Vector3 screen;
};

class ProjectionTest : public UiTest, public ::testing::WithParamInterface<ProjectionCase> {};

// Field of view 90 (tan 45 = 1) or orthographic size 5, on 800 x 600.
TEST_P(ProjectionTest, WorldToScreenAndBack) {
  const ProjectionCase& c = GetParam();
  Camera& camera = MakeCamera("Camera", c.camera_position);
  camera.GetTransform().SetEulerAngles(c.camera_euler);
  camera.SetFieldOfView(90);
  camera.SetOrthographic(c.orthographic);
  camera.SetViewportRect(c.viewport);
  // In perspective, half the screen height, 300 pixels, covers as many units as the depth. At
  // depth 2 a unit is 150 pixels, so x 1 gives 400 + 150 = 550; at depth 4 it is 75, so y -1 gives
  // 225. Orthographic scale ignores depth: 300 / 5 = 60 pixels a unit, so x 2 gives 520.
  ExpectNear(camera.WorldToScreenPoint(c.world), c.screen);
  ExpectNear(camera.ScreenToWorldPoint(c.screen), c.world);
  // The viewport trip takes its input from the camera itself, so it checks that the two calls undo
  // each other and not the numbers in between.
  Vector3 viewport = camera.WorldToViewportPoint(c.world);
  ExpectNear(camera.ViewportToWorldPoint(viewport), c.world);
}

// Two rows vary the camera itself. Turned by 90 degrees around y it looks along +x, so (5, 0, 0)
// is straight ahead at depth 5. With the viewport on the right half, the centre of view moves to
// 400 + 400 / 2 = 600.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectionTest,
    ::testing::Values(
        ProjectionCase{"Perspective", false, {}, {}, {0, 0, 1, 1}, {1, 0, 2}, {550, 300, 2}},
        ProjectionCase{"PerspectiveAbove", false, {}, {}, {0, 0, 1, 1}, {0, -1, 4}, {400, 225, 4}},
        ProjectionCase{"Orthographic", true, {0, 0, -10}, {}, {0, 0, 1, 1}, {2, -1, 0}, {520, 240, 10}},
        ProjectionCase{"TurnedToTheRight", false, {}, {0, 90, 0}, {0, 0, 1, 1}, {5, 0, 0}, {400, 300, 5}},
        ProjectionCase{"RightHalfOfTheScreen", false, {}, {}, {0.5f, 0, 0.5f, 1}, {0, 0, 3}, {600, 300, 3}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(UiTest, RaysLeaveTheNearPlaneThroughTheScreenPoint) {
  Camera& camera = MakeCamera("Camera");
  camera.SetFieldOfView(90);
  Ray ray = camera.ScreenPointToRay({550, 300, 0});
  EXPECT_NEAR(ray.origin.z, camera.NearClipPlane(), 1e-4f);
  // The ray starts on the near plane, not at the camera, so the distance to z 2 is (2 - origin.z)
  // / direction.z. The point found there is the one the Perspective row projects to (550, 300).
  ExpectNear(ray.GetPoint(0) + ray.direction * (2.0f / ray.direction.z - ray.origin.z / ray.direction.z),
             {1, 0, 2});
  camera.SetOrthographic(true);
  ExpectNear(camera.ScreenPointToRay({400, 300, 0}).direction, {0, 0, 1});
}

// Inverting a transform of zero scale would divide by zero, so the camera's view has to leave its
// own scale out; the expected point is the same as at normal scale.
TEST_F(UiTest, ACameraOfZeroScaleProjectsAsBeforeAndPointsAtItsPlaneStayFinite) {
  Camera& camera = MakeCamera("Camera");
  camera.GetTransform().SetLocalScale({0, 0, 0});
  camera.SetFieldOfView(90);
  ExpectNear(camera.WorldToScreenPoint({1, 0, 2}), {550, 300, 2});
  // A point at depth 0 has no true projection, as the divisor is zero. Finite coordinates are what
  // is required, whatever their values.
  Vector3 at_plane = camera.WorldToScreenPoint({1, 1, 0});
  EXPECT_TRUE(std::isfinite(at_plane.x) && std::isfinite(at_plane.y));
}

TEST_F(UiTest, OverlayCanvasCoversTheScreenAndScreenPointsMapToRectangles) {
  Canvas& canvas = MakeCanvas("Canvas");
  auto& root = dynamic_cast<RectTransform&>(canvas.GetTransform());
  ExpectNear(root.GetRect().Size(), {800, 600});
  // An overlay canvas has its lower left corner at the world origin with one unit to a pixel, so
  // world and screen positions agree when no camera is passed.
  ExpectNear(root.GetWorldCorners()[0], {0, 0, 0});
  ExpectNear(root.GetWorldCorners()[2], {800, 600, 0});
  RectTransform& box = Box("Box", root, {100, 50}, {100, 100});

  auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {520, 330}, nullptr);
  ASSERT_TRUE(local.has_value());
  // The box is centred on (400 + 100, 300 + 50) = (500, 350), and the local point is the distance
  // from there.
  ExpectNear(*local, {20, -20});
  // The box covers x 450 to 550 and y 300 to 400; this point is its upper right corner, so that
  // edge counts as inside.
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {550, 400}, nullptr));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {560, 350}, nullptr));
  ExpectNear(RectTransformUtility::WorldToScreenPoint(nullptr, box.Position()), {500, 350});

  canvas.SetScaleFactor(2);
  // Resolve lays the canvas out at once, without a frame. At scale 2 the screen is 400 x 300
  // canvas units, and the box's offset of (100, 50) becomes (200, 100) pixels from the centre.
  canvas.Resolve();
  ExpectNear(root.GetRect().Size(), {400, 300});
  ExpectNear(box.Position(), {600, 400, 0});
}

TEST_F(UiTest, CameraCanvasFacesItsCameraAtThePlaneDistance) {
  Camera& camera = MakeCamera("Camera");
  camera.SetFieldOfView(90);
  Canvas& canvas = MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, &camera, 10);
  auto& root = dynamic_cast<RectTransform&>(canvas.GetTransform());
  ExpectNear(root.Position(), {0, 0, 10});
  // At distance 10 and 90 degrees the camera sees 2 * 10 = 20 units of height, shared by 600
  // pixels: 20 / 600 = 1 / 30.
  ExpectNear(root.LossyScale(), {1.0f / 30, 1.0f / 30, 1.0f / 30}, 1e-5f);
  RectTransform& box = Box("Box", root, {0, 0}, {100, 100});

  // Canvas pixels match screen pixels when the scale factor is 1.
  auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {700, 300}, &camera);
  ASSERT_TRUE(local.has_value());
  ExpectNear(*local, {300, 0});
  ExpectNear(camera.WorldToScreenPoint(box.TransformPoint({30, 40, 0})), {430, 340, 10});
  // The box covers x 350 to 450 and y 250 to 350 on the screen, so 460 is 10 pixels past its right
  // edge.
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {440, 260}, &camera));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {460, 300}, &camera));
}

// Values that reach a division: a NaN or an infinity is refused and the
// setting stays as it was.
TEST_F(UiTest, CameraAndCanvasRefuseNumbersThatAreNotFinite) {
  Camera& camera = MakeCamera("Camera");
  Canvas& canvas = MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, &camera, 10);
  // Setter and getter are paired so that one loop can test them. Both capture the camera and
  // canvas by reference, so the rows share state and a value set by one row stays in place for the
  // next.
  struct Case {
    const char* name;
    std::function<void(float)> set;
    std::function<float()> get;
  } cases[] = {
      {"fieldOfView", [&](float v) { camera.SetFieldOfView(v); }, [&] { return camera.FieldOfView(); }},
      {"orthographicSize", [&](float v) { camera.SetOrthographicSize(v); }, [&] { return camera.OrthographicSize(); }},
      {"nearClipPlane", [&](float v) { camera.SetNearClipPlane(v); }, [&] { return camera.NearClipPlane(); }},
      {"farClipPlane", [&](float v) { camera.SetFarClipPlane(v); }, [&] { return camera.FarClipPlane(); }},
      {"depth", [&](float v) { camera.SetDepth(v); }, [&] { return camera.Depth(); }},
      {"rect.width", [&](float v) { camera.SetViewportRect({0, 0, v, 1}); }, [&] { return camera.ViewportRect().width; }},
      {"rect.y", [&](float v) { camera.SetViewportRect({0, v, 1, 1}); }, [&] { return camera.ViewportRect().y; }},
      {"planeDistance", [&](float v) { canvas.SetPlaneDistance(v); }, [&] { return canvas.PlaneDistance(); }},
      {"scaleFactor", [&](float v) { canvas.SetScaleFactor(v); }, [&] { return canvas.ScaleFactor(); }},
  };
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 0.5 is accepted by each row's setter and is exact in binary, so the equality check after a
    // refused value shows that nothing was stored, not even in part.
    c.set(0.5f);
    for (float value : bad) {
      EXPECT_THROW(c.set(value), std::invalid_argument) << value;
      EXPECT_EQ(c.get(), 0.5f);
    }
  }
}

TEST_F(UiTest, ScreenToRectangleFailsWhenTheRayMissesThePlane) {
  Canvas& canvas = MakeCanvas("Canvas");
  RectTransform& edge_on = Box("EdgeOn", canvas.GetTransform(), {0, 0}, {100, 100});
  // Turned by 90 degrees around y, the rectangle's plane runs parallel to the overlay's viewing
  // direction, so there is no single crossing point to return.
  edge_on.SetLocalEulerAngles({0, 90, 0});
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(edge_on, {400, 300}, nullptr));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(edge_on, {400, 300}, nullptr));

  Camera& camera = MakeCamera("Camera");
  RectTransform& behind = MakeRect("Behind");
  // The camera looks along +z, so a plane at z -5 is crossed only by extending the ray backwards,
  // which must not count as a hit. The same rectangle at z 5 is found.
  behind.SetPosition({0, 0, -5});
  EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(behind, {400, 300}, &camera));
  behind.SetPosition({0, 0, 5});
  auto hit = RectTransformUtility::ScreenPointToWorldPointInRectangle(behind, {400, 300}, &camera);
  ASSERT_TRUE(hit.has_value());
  ExpectNear(*hit, {0, 0, 5});
}

TEST_F(UiTest, APlaneDistanceOfZeroIsClampedToTheNearPlane) {
  Camera& camera = MakeCamera("Camera");
  camera.SetFieldOfView(90);
  camera.SetNearClipPlane(0.3f);
  Canvas& canvas = MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, &camera, 0);
  auto& root = dynamic_cast<RectTransform&>(canvas.GetTransform());
  ExpectNear(root.Position(), {0, 0, 0.3f});
  // The distance used is 0.3, where the camera sees 2 * 0.3 = 0.6 units over 600 pixels. A true
  // distance of zero would shrink the canvas to nothing.
  EXPECT_NEAR(root.LossyScale().x, 0.6f / 600, 1e-6f);
  RectTransform& box = Box("Box", root, {0, 0}, {100, 100});
  auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {450, 300}, &camera);
  ASSERT_TRUE(local.has_value());
  // One canvas unit is only 0.001 world units here, so float errors grow a thousandfold on the way
  // back and need the wider tolerance.
  ExpectNear(*local, {50, 0}, 1e-2f);
}

TEST_F(UiTest, AZeroScaleRectangleIsNeverHitAndItsInverseStaysFinite) {
  Canvas& canvas = MakeCanvas("Canvas");
  RectTransform& box = Box("Box", canvas.GetTransform(), {0, 0}, {100, 100});
  box.SetLocalScale({0, 0, 0});
  // The plane can still be met, as turning does not depend on scale, so a point is returned. It
  // only has to be finite, and even the box's exact centre is not reported as contained.
  auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {400, 300}, nullptr);
  ASSERT_TRUE(local.has_value());
  EXPECT_TRUE(std::isfinite(local->x) && std::isfinite(local->y));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {400, 300}, nullptr));
  Vector3 back = box.InverseTransformPoint({410, 310, 0});
  EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y) && std::isfinite(back.z));
}

TEST_F(UiTest, SortingLayersComeFromTheProjectListWithTheTwoStandardOnes) {
  // UIOverlay is missing from this list and is added at the end. An unknown name takes the
  // position of Default, which is 1 here and not 0.
  SortingLayers::Configure({"Background", "Default", "Top"});
  EXPECT_EQ(SortingLayers::Names(), (std::vector<std::string>{"Background", "Default", "Top", "UIOverlay"}));
  EXPECT_EQ(SortingLayers::Position("Top"), 2);
  EXPECT_EQ(SortingLayers::Position("Missing"), 1);
  // A missing Default is put in front, while a UIOverlay that is listed keeps its place, even
  // before Top.
  SortingLayers::Configure({"UIOverlay", "Top"});
  EXPECT_EQ(SortingLayers::Names(), (std::vector<std::string>{"Default", "UIOverlay", "Top"}));
  EXPECT_THROW(SortingLayers::Configure({"A", "A"}), std::invalid_argument);
  EXPECT_THROW(SortingLayers::Configure({""}), std::invalid_argument);
  // Duplicate and empty names are refused before anything is stored, so the three names from the
  // last valid call remain.
  EXPECT_EQ(SortingLayers::Names().size(), 3u);
}

TEST_F(UiTest, NestedCanvasesSortWithTheirRootUnlessTheyOverride) {
  SortingLayers::Configure({"Default", "Top"});
  Canvas& root = MakeCanvas("Root");
  root.SetSortingLayerName("Top");
  root.SetSortingOrder(4);
  RectTransform& inner_rect = MakeRect("Inner", &root.GetTransform());
  auto& inner = inner_rect.GetGameObject().AddComponent<Canvas>();
  inner.SetSortingOrder(9);
  EXPECT_FALSE(inner.IsRootCanvas());
  EXPECT_EQ(&inner.RootCanvas(), &root);
  // The layers are Default, Top and UIOverlay, so Top is 1. The inner canvas keeps its own order
  // of 9 but reports the root's layer and order until it overrides.
  EXPECT_EQ(inner.EffectiveSortingLayer(), 1);
  EXPECT_EQ(inner.EffectiveSortingOrder(), 4);
  inner.SetOverrideSorting(true);
  // The inner canvas was not given a layer, so its own is Default at 0: overriding brings in both
  // of its own values, not just the order.
  EXPECT_EQ(inner.EffectiveSortingLayer(), 0);
  EXPECT_EQ(inner.EffectiveSortingOrder(), 9);
}

TEST_F(UiTest, CanvasGroupsMultiplyUntilOneIgnoresItsParents) {
  GameObject& outer = world.CreateGameObject("Outer");
  GameObject& middle = world.CreateGameObject("Middle", &outer.GetTransform());
  GameObject& leaf = world.CreateGameObject("Leaf", &middle.GetTransform());
  auto& outer_group = outer.AddComponent<CanvasGroup>();
  auto& middle_group = middle.AddComponent<CanvasGroup>();
  outer_group.SetAlpha(0.5f);
  middle_group.SetAlpha(0.4f);
  // The leaf has no group, so the walk goes up through its ancestors: 0.4 * 0.5 = 0.2.
  EXPECT_NEAR(CanvasGroup::AlphaAt(leaf), 0.2f, 1e-6f);
  outer_group.SetBlocksRaycasts(false);
  EXPECT_FALSE(CanvasGroup::BlocksRaycastsAt(leaf));
  // The middle group still counts, but the walk stops there, so the outer alpha and its raycast
  // setting no longer reach the leaf.
  middle_group.SetIgnoreParentGroups(true);
  EXPECT_NEAR(CanvasGroup::AlphaAt(leaf), 0.4f, 1e-6f);
  EXPECT_TRUE(CanvasGroup::BlocksRaycastsAt(leaf));
  // A disabled group is skipped along with its flag to ignore parents, so the outer 0.5 applies
  // again.
  middle_group.SetEnabled(false);
  EXPECT_NEAR(CanvasGroup::AlphaAt(leaf), 0.5f, 1e-6f);
  // Alpha is clamped to at most 1 when it is set, also on a disabled group.
  middle_group.SetAlpha(7);
  EXPECT_EQ(middle_group.Alpha(), 1.0f);
}

// Records the frames it is handed.
class FrameRecorder : public Component, public PostProcess {
 public:
  explicit FrameRecorder(std::vector<std::string>& log) : log_(log) {}
  void OnRenderImage(RenderedFrame& frame) override {
    // The recorder looks the canvas up by name at the moment its camera is handled, so the z it
    // logs shows whether that canvas has been laid out yet. The world must hold an object called
    // Canvas.
    auto& canvas_root = frame.camera->GetWorld().Find("Canvas")->GetTransform();
    log_.push_back(frame.camera->GetGameObject().GetName() + " " + std::to_string(frame.width) +
                   " z=" + std::to_string(static_cast<int>(canvas_root.Position().z)) +
                   " phase=" + std::to_string(static_cast<int>(frame.camera->GetWorld().Phase())));
  }

 private:
  std::vector<std::string>& log_;
};

TEST_F(UiTest, TheRenderPhaseLaysOutCanvasesThenPostProcessesInDepthOrder) {
  std::vector<std::string> log;
  // Late is created first but has the higher depth, so creation order and depth order would give
  // different logs.
  Camera& late = MakeCamera("Late", {0, 0, 0});
  late.SetDepth(5);
  late.GetGameObject().AddComponent<FrameRecorder>(log);
  Camera& early = MakeCamera("Early", {0, 0, 0});
  early.SetDepth(-1);
  early.SetViewportRect({0, 0, 0.5f, 1});
  early.GetGameObject().AddComponent<FrameRecorder>(log);
  // A second recorder on the same camera is switched off; if it ran, the log would hold an extra
  // line for Early.
  auto& off = early.GetGameObject().AddComponent<FrameRecorder>(log);
  off.SetEnabled(false);
  Canvas& canvas = MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, &late, 100);
  // The canvas already stands at z 100. The new distance is applied when the Render phase reaches
  // its camera, so the difference shows up in the log.
  canvas.SetPlaneDistance(40);

  world.Step(0.1f);
  std::string render = std::to_string(static_cast<int>(FramePhase::Render));
  // Early draws before the canvas of Late is laid out at its new distance.
  EXPECT_EQ(log,
            (std::vector<std::string>{"Early 400 z=100 phase=" + render, "Late 800 z=40 phase=" + render}));
  // Main is the camera of lower depth here, although Late was created first.
  EXPECT_EQ(Camera::Main(), &early);
  late.SetEnabled(false);
  EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{&early}));
}

}  // namespace
}  // namespace engine_test

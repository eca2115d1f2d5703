/*
 * Places a 4 by 2 rectangle in a booted world and measures it twice, before and after
 * Game.GameData is given a UI camera. The second result is compared with corners projected
 * separately through the same camera.
 */
#include <gtest/gtest.h>

#include "platform/engine/camera.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/rect_transform_utility.hpp"
#include "shell/game.hpp"
#include "shell/game_data_component.hpp"
#include "tests/support/boot_fixture.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

// The tools measure UI rectangles through Game.GameData's UI camera, which
// the shell hands them when it registers the exports.
TEST(ToolsUiCameraTest, ScreenRectanglesGoThroughTheGameDataUiCamera) {
  // With no UI camera set, the result is in world units: a 4 by 2 box centred on (1, 1) spans x -1
  // to 3 and y 0 to 2, and the Rect holds left, top, width and height.
  test_support::BootFixture boot(test_support::BootFixture::ScriptsOnly());
  boot.Step();
  engine::World& world = boot.World();
  auto& box = world.CreateGameObject("Box").AddComponent<engine::RectTransform>();
  box.SetSizeDelta({4, 2});
  box.SetPosition({1, 1, 0});
  const engine::Rect overlay = Brem::Tools::GetRectTransformScreenRect(box);
  EXPECT_EQ(overlay, engine::Rect(-1, 2, 4, 2));

  auto& camera = world.CreateGameObject("UICamera").AddComponent<engine::Camera>();
  camera.GetTransform().SetPosition({0, 0, -10});
  Brem::Game::GameData->UICamera = engine::MakeHandle(&camera);
  const auto corners = box.GetWorldCorners();
  const engine::Vector2 topLeft = engine::RectTransformUtility::WorldToScreenPoint(&camera, corners[1]);
  const engine::Vector2 bottomRight = engine::RectTransformUtility::WorldToScreenPoint(&camera, corners[3]);
  EXPECT_EQ(Brem::Tools::GetRectTransformScreenRect(box),
            engine::Rect(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, topLeft.y - bottomRight.y));
  // Guards the comparison above, which would prove little if projection left the corner at its
  // world x of -1.
  EXPECT_NE(topLeft.x, -1.0f);
}

}  // namespace
}  // namespace brem_test

/*
 * Supplies a gtest fixture that owns one world, publishes an 800 by 600 screen through the static
 * application configuration, and builds named objects in that world. The builders stack:
 * MakeCanvas and Box get their rectangle from MakeRect, which creates the object and adds the
 * component, and then set it up. They return references to components of objects in the world, so
 * a test must not use them once the fixture is gone.
 */
#pragma once

// A world on an 800 x 600 screen for the UI tests, with helpers to build
// rectangles and canvases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/application.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/sorting_layers.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"
#include "tests/support/temp_folder.hpp"

namespace engine_test {

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual;
}

inline void ExpectNear(engine::Vector2 actual, engine::Vector2 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual;
}

class UiTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  // Configure is static, so the setup reaches past this fixture. Members are built before this
  // body runs, so folder_ can already give its path, and world is already constructed too.
  UiTest() {
    engine::ApplicationConfig config;
    config.persistent_data_path = folder_.Path();
    config.device_id = "ui-tests";
    config.screen_width = kWidth;
    config.screen_height = kHeight;
    engine::Application::Configure(config);
  }
  // Layers that a test configured must not carry over into the next test.
  ~UiTest() override { engine::SortingLayers::Configure({}); }

  engine::RectTransform& MakeRect(const std::string& name, engine::Transform* parent = nullptr) {
    engine::GameObject& object = world.CreateGameObject(name, parent);
    return object.AddComponent<engine::RectTransform>();
  }
  engine::Camera& MakeCamera(const std::string& name, engine::Vector3 position = {}) {
    engine::GameObject& object = world.CreateGameObject(name);
    object.GetTransform().SetPosition(position);
    return object.AddComponent<engine::Camera>();
  }
  // A root canvas of the render mode; laid out at once.
  engine::Canvas& MakeCanvas(const std::string& name,
                             engine::RenderMode mode = engine::RenderMode::ScreenSpaceOverlay,
                             engine::Camera* camera = nullptr, float plane_distance = 100.0f) {
    engine::RectTransform& rect = MakeRect(name);
    auto& canvas = rect.GetGameObject().AddComponent<engine::Canvas>();
    canvas.SetRenderMode(mode);
    canvas.SetWorldCamera(camera);
    canvas.SetPlaneDistance(plane_distance);
    // Resolve comes last so that the layout takes in the mode, camera and distance set above.
    canvas.Resolve();
    return canvas;
  }
  // A centred child rectangle of a size at an anchored position.
  engine::RectTransform& Box(const std::string& name, engine::Transform& parent, engine::Vector2 anchored,
                             engine::Vector2 size) {
    engine::RectTransform& rect = MakeRect(name, &parent);
    rect.SetLocalScale(engine::Vector3::One());
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition3D(engine::Vector3(anchored));
    return rect;
  }

 private:
  // Members are destroyed in reverse order, so this guard outlives both world and folder_.
  test_support::ScopedProcessSettings settings_;
  test_support::TempFolder folder_;

 protected:
  engine::World world;
};

}  // namespace engine_test

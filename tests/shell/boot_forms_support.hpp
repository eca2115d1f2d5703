#pragma once

#include <string>

#include "platform/engine/camera.hpp"
#include "platform/framework/localization_component.hpp"
#include "shell/game.hpp"
#include "shell/game_data_component.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {

// A booted host with the host's own boot form templates, a UI camera and a
// dictionary the test fills.
class BootForms {
 public:
  explicit BootForms(std::string project = "{}");

  Brem::GameDataComponent& GameData() const { return *Brem::Game::GameData.Get(); }
  framework::LocalizationManager& Dictionary() const { return Brem::Game::Localization->Manager(); }
  engine::Camera& UICamera() const { return *camera_; }
  // Steps frames of DELTA seconds.
  void Step(int frames = 1, float delta = 0.016f) { boot_.Step(frames, delta); }
  // Children of Game.UI's transform named NAME.
  int FormsNamed(const std::string& name) const;

  test_support::BootFixture boot_;

 private:
  engine::Camera* camera_ = nullptr;
};

}  // namespace brem_test

/*
 * Points the application facts at a temporary folder, then creates the world and builds the
 * framework in it, so both start with those facts in force.
 */
#include "tests/support/framework_root.hpp"

#include "platform/engine/player_prefs.hpp"
#include "platform/framework/framework_root.hpp"

namespace test_support {

FrameworkRoot::FrameworkRoot(std::string device_id) {
  engine::ApplicationConfig config;
  config.persistent_data_path = folder_.Path();
  config.streaming_assets_path = folder_.Path() / "streaming";
  config.device_id = std::move(device_id);
  engine::Application::Configure(config);
  engine::PlayerPrefs::SetDefaultFile({});
  world_ = std::make_unique<engine::World>();
  root_ = &world_->CreateGameObject("Framework");
  framework::BuildFramework(*root_);
}

FrameworkRoot::~FrameworkRoot() {
  // The world goes before the members that restore the settings and remove the folder.
  world_.reset();
}

}  // namespace test_support

/*
 * Gives tests a temporary folder and a world with the framework already built in it. The
 * application settings are pointed at the folder before the world and its root object are created.
 */
#include "tests/platform/framework/framework_support.hpp"

#include <stdlib.h>

#include <stdexcept>

#include "platform/engine/application.hpp"
#include "platform/framework/framework_root.hpp"

namespace framework::testing_support {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brem-framework-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Filled instead of an exception being thrown, which must not leave a destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

BootedFramework::BootedFramework() {
  engine::ApplicationConfig config;
  config.persistent_data_path = folder_.Path();
  config.streaming_assets_path = folder_.Path() / "streaming";
  config.device_id = "framework-tests";
  engine::Application::Configure(config);
  world_ = std::make_unique<engine::World>();
  root_ = &world_->CreateGameObject("Framework");
  BuildFramework(*root_);
}

BootedFramework::~BootedFramework() {
  world_.reset();
}

}  // namespace framework::testing_support

#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine/application.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"
#include "tests/support/temp_folder.hpp"

namespace test_support {

// The framework alone on a fed-clock world, for tests of the platform layers:
// application facts over a temporary persistent folder (streaming folder
// "streaming" inside it), the framework's components on a root named
// "Framework". The player preferences follow the facts; the facts and
// preferences in force before come back when it goes.
class FrameworkRoot {
 public:
  explicit FrameworkRoot(std::string device_id = "framework-tests");
  ~FrameworkRoot();
  FrameworkRoot(const FrameworkRoot&) = delete;
  FrameworkRoot& operator=(const FrameworkRoot&) = delete;

  engine::World& World() noexcept { return *world_; }
  engine::GameObject& Root() noexcept { return *root_; }
  const std::filesystem::path& PersistentFolder() const noexcept { return folder_.Path(); }

 private:
  TempFolder folder_;
  ScopedProcessSettings settings_;
  std::unique_ptr<engine::World> world_;
  engine::GameObject* root_ = nullptr;
};

}  // namespace test_support

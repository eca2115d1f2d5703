#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/world.hpp"

namespace framework::testing_support {

// A fresh folder under the system's temporary folder, removed with the guard.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

// A fed-clock world whose application facts point at a temporary persistent
// folder, with the framework built on a root object named "Framework".
class BootedFramework {
 public:
  BootedFramework();
  ~BootedFramework();
  engine::World& World() noexcept { return *world_; }
  engine::GameObject& Root() noexcept { return *root_; }
  const std::filesystem::path& PersistentFolder() const noexcept { return folder_.Path(); }

 private:
  TempFolder folder_;
  std::unique_ptr<engine::World> world_;
  engine::GameObject* root_ = nullptr;
};

}  // namespace framework::testing_support

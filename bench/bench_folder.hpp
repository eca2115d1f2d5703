#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/engine/application.hpp"
#include "platform/engine/player_prefs.hpp"

namespace bench {

// A temporary folder, by name and process id, as the application's persistent
// and streaming folders (the setting store keeps its file there), removed when
// the benchmark ends.
class BenchFolder {
 public:
  explicit BenchFolder(std::string_view name)
      : path_(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    engine::ApplicationConfig config;
    config.persistent_data_path = path_;
    config.streaming_assets_path = path_ / "streaming";
    engine::Application::Configure(config);
    engine::PlayerPrefs::SetDefaultFile({});
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::filesystem::path& Path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench

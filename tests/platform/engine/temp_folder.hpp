/*
 * Gives the running test its own directory, named after its suite and test name, and deletes it
 * when the guard goes out of scope.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace engine::testing {

// A fresh folder for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // This pointer is null outside a running test, so construct the guard inside one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::path(::testing::TempDir()) /
            ("brem_engine_" + std::string(info->test_suite_name()) + "_" + info->name());
    // An aborted run leaves its folder under the same name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace engine::testing

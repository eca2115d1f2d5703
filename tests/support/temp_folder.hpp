#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

// A fresh, uniquely named folder under the system's temporary folder,
// removed with everything in it when the guard goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const noexcept { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

  // Writes BYTES to a file below the folder, making the folders on the way;
  // returns the file's path.
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace test_support

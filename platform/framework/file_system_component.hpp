#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/framework_component.hpp"

namespace framework {

class FileSystemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FileSystemAccess { Read, Write, ReadWrite };

// Named files below one folder. A name from outside stays inside that folder
// (no absolute path, no "..", no link leading out); files are replaced
// atomically.
class FileSystem {
 public:
  FileSystem(const std::filesystem::path& root, FileSystemAccess access);

  const std::filesystem::path& Root() const noexcept { return root_; }
  FileSystemAccess Access() const noexcept { return access_; }

  // Throw FileSystemError for a name that would leave the folder, or for an
  // access the file system was not opened for.
  bool HasFile(std::string_view name) const;
  // None when there is no such file.
  std::optional<std::string> ReadFile(std::string_view name) const;
  // Creates the folders the name needs.
  void WriteFile(std::string_view name, std::string_view bytes) const;
  bool DeleteFile(std::string_view name) const;
  // Names of every regular file, relative, with "/" between folders, sorted.
  std::vector<std::string> GetAllFileNames() const;

 private:
  std::filesystem::path Resolve(std::string_view name) const;
  void Require(bool allowed, std::string_view what) const;

  std::filesystem::path root_;
  FileSystemAccess access_;
};

// The open file systems, by folder.
class FileSystemComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "FileSystemComponent"; }

  // Creates the folder when asked for write access. Throws FileSystemError
  // when the folder already has a file system or cannot be made.
  FileSystem& CreateFileSystem(const std::filesystem::path& root, FileSystemAccess access);
  bool HasFileSystem(const std::filesystem::path& root) const;
  FileSystem* GetFileSystem(const std::filesystem::path& root) const;
  bool DestroyFileSystem(const std::filesystem::path& root);
  std::size_t Count() const noexcept { return systems_.size(); }

 protected:
  void OnShutdown() override { systems_.clear(); }

 private:
  std::map<std::filesystem::path, std::unique_ptr<FileSystem>> systems_;
};

}  // namespace framework

/*
 * Serves named files below chosen folders and keeps at most one open file system per folder path.
 * An operation on a named file first checks the access mode, then turns the name into a path
 * through Resolve, and only then touches the disk. The component keys its map by the normalised
 * path that the file system also holds as its root, so creation, lookup and removal all go through
 * Normal.
 */
#include "platform/framework/file_system_component.hpp"

#include <algorithm>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/engine/safe_path.hpp"

namespace framework {

namespace {

// Works on the text of the path only and follows no links. With /app as working directory,
// "data/../save" and "save" both become /app/save and so share one key.
std::filesystem::path Normal(const std::filesystem::path& root) {
  return std::filesystem::absolute(root).lexically_normal();
}

}  // namespace

FileSystem::FileSystem(const std::filesystem::path& root, FileSystemAccess access)
    : root_(Normal(root)), access_(access) {}

std::filesystem::path FileSystem::Resolve(std::string_view name) const {
  // Whatever standard exception JoinInside raises for a name leaves here as FileSystemError, so
  // callers handle one type.
  try {
    return engine::JoinInside(root_, name);
  } catch (const std::exception& error) {
    throw FileSystemError(error.what());
  }
}

void FileSystem::Require(bool allowed, std::string_view what) const {
  if (!allowed) {
    throw FileSystemError("file system " + root_.string() + " is not open for " + std::string(what));
  }
}

bool FileSystem::HasFile(std::string_view name) const {
  Require(access_ != FileSystemAccess::Write, "reading");
  // With the error_code overload a failed status check reads as false; a refused name still throws
  // from Resolve.
  std::error_code error;
  return std::filesystem::is_regular_file(Resolve(name), error);
}

std::optional<std::string> FileSystem::ReadFile(std::string_view name) const {
  Require(access_ != FileSystemAccess::Write, "reading");
  const auto path = Resolve(name);
  std::error_code error;
  // A folder or a missing file gives none, while a file that is present but fails to read throws
  // below.
  if (!std::filesystem::is_regular_file(path, error)) {
    return std::nullopt;
  }
  try {
    return base::ReadFileText(path);
  } catch (const std::system_error&) {
    throw FileSystemError("cannot read " + path.string());
  }
}

void FileSystem::WriteFile(std::string_view name, std::string_view bytes) const {
  Require(access_ != FileSystemAccess::Read, "writing");
  const auto path = Resolve(name);
  std::error_code error;
  // The return value is false when the folders already exist, so only the error code tells
  // failure.
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    throw FileSystemError("cannot make the folder of " + path.string() + ": " + error.message());
  }
  base::WriteFileAtomically(path, bytes);
}

bool FileSystem::DeleteFile(std::string_view name) const {
  Require(access_ != FileSystemAccess::Read, "writing");
  const auto path = Resolve(name);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return false;
  }
  // True only if this call removed the file; one that vanished after the check gives false.
  return std::filesystem::remove(path, error) && !error;
}

std::vector<std::string> FileSystem::GetAllFileNames() const {
  Require(access_ != FileSystemAccess::Write, "reading");
  std::vector<std::string> names;
  std::error_code error;
  // If the root cannot be opened, the constructor sets the error and the result is empty.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error)) {
      names.push_back(std::filesystem::relative(it->path(), root_).generic_string());
    }
  }
  // Directory iteration has no specified order, so sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

FileSystem& FileSystemComponent::CreateFileSystem(const std::filesystem::path& root,
                                                  FileSystemAccess access) {
  const auto key = Normal(root);
  if (systems_.contains(key)) {
    throw FileSystemError("a file system is already open on " + key.string());
  }
  // Runs before the map is touched, so a failure leaves no entry. Read access skips it, and a
  // missing folder is then accepted.
  if (access != FileSystemAccess::Read) {
    std::error_code error;
    std::filesystem::create_directories(key, error);
    if (error) {
      throw FileSystemError("cannot make " + key.string() + ": " + error.message());
    }
  }
  auto& slot = systems_[key];
  slot = std::make_unique<FileSystem>(key, access);
  // The map owns the object; the reference lasts until DestroyFileSystem or OnShutdown.
  return *slot;
}

bool FileSystemComponent::HasFileSystem(const std::filesystem::path& root) const {
  return systems_.contains(Normal(root));
}

FileSystem* FileSystemComponent::GetFileSystem(const std::filesystem::path& root) const {
  const auto found = systems_.find(Normal(root));
  return found == systems_.end() ? nullptr : found->second.get();
}

bool FileSystemComponent::DestroyFileSystem(const std::filesystem::path& root) {
  return systems_.erase(Normal(root)) > 0;
}

}  // namespace framework

#include "platform/base/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <csignal>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace base {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Close(); }
  int Get() const noexcept { return fd_; }
  int Close() noexcept {
    int result = 0;
    if (fd_ >= 0) {
      result = ::close(fd_);
      fd_ = -1;
    }
    return result;
  }

 private:
  int fd_;
};

[[noreturn]] void Fail(int error, const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

void WriteAll(int fd, ByteSpan bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail(errno, "cannot write", path);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void WriteAllAt(int fd, ByteSpan bytes, std::uint64_t offset, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail(errno, "cannot write", path);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
}

// Reads up to size bytes into buffer: the count read, 0 at the end of the file.
std::size_t ReadSome(int fd, void* buffer, std::size_t size, const std::filesystem::path& path) {
  while (true) {
    const ssize_t count = ::read(fd, buffer, size);
    if (count >= 0) {
      return static_cast<std::size_t>(count);
    }
    if (errno != EINTR) {
      Fail(errno, "cannot read", path);
    }
  }
}

template <class Buffer>
Buffer ReadOpened(const FileDescriptor& file, const struct stat& info, const std::filesystem::path& path) {
  // The size known now is read in one go; whatever follows it (a file that
  // grew, or one that reports no size) is read in pieces until the end.
  Buffer content(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0, 0);
  std::size_t used = 0;
  while (used < content.size()) {
    const std::size_t count = ReadSome(file.Get(), content.data() + used, content.size() - used, path);
    if (count == 0) {
      break;
    }
    used += count;
  }
  content.resize(used);
  std::array<char, 16 * 1024> piece;
  while (const std::size_t count = ReadSome(file.Get(), piece.data(), piece.size(), path)) {
    content.insert(content.end(), piece.data(), piece.data() + count);
  }
  return content;
}

template <class Buffer>
Buffer ReadWhole(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0) {
    Fail(errno, "cannot read", path);
  }
  if (S_ISDIR(info.st_mode)) {
    Fail(EISDIR, "cannot read", path);
  }
  return ReadOpened<Buffer>(file, info, path);
}

constexpr std::string_view kTemporaryMark = ".tmp.";
constexpr std::size_t kUniqueLength = 6;  // mkostemp's XXXXXX

bool IsUniqueCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The writer's process id of a name ".<name>.tmp.<pid>.XXXXXX", or none for
// any other name.
std::optional<pid_t> TemporaryFileWriter(std::string_view name) {
  if (name.size() <= kUniqueLength || !name.starts_with('.')) {
    return std::nullopt;
  }
  const std::string_view unique = name.substr(name.size() - kUniqueLength);
  if (!std::all_of(unique.begin(), unique.end(), IsUniqueCharacter)) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(0, name.size() - kUniqueLength);
  if (!rest.ends_with('.')) {
    return std::nullopt;
  }
  rest.remove_suffix(1);
  const std::size_t digits_start = rest.find_last_not_of("0123456789") + 1;
  const std::string_view digits = rest.substr(digits_start);
  rest = rest.substr(0, digits_start);
  // A file name of at least one character before the mark.
  if (digits.empty() || digits.starts_with('0') || !rest.ends_with(kTemporaryMark) ||
      rest.size() < 1 + 1 + kTemporaryMark.size()) {
    return std::nullopt;
  }
  long long pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid > INT_MAX) {
    return std::nullopt;
  }
  return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.parent_path().empty() ? "." : path.parent_path();
}

// Gives the temporary file the mode, owner and group of the file it replaces.
void KeepPermissions(int fd, const std::filesystem::path& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) != 0) {
    return;  // nothing to replace: the new file stays private
  }
  // The owner can be given only with the privilege to; the group, where the
  // caller belongs to it. Ownership first: changing it clears set-id bits.
  if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  }
  if (::fchmod(fd, existing.st_mode & 07777) != 0) {
    Fail(errno, "cannot set the mode of", path);
  }
}

// The process's umask from /proc: reading it with umask() would change it for
// a moment under every other thread.
std::optional<mode_t> ProcessUmask() {
  std::string status;
  try {
    status = ReadWhole<std::string>("/proc/self/status");
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  constexpr std::string_view kField = "\nUmask:\t";
  const std::size_t start = status.find(kField);
  if (start == std::string::npos) {
    return std::nullopt;
  }
  const char* digits = status.data() + start + kField.size();
  unsigned mask = 0;
  const auto [end, error] = std::from_chars(digits, status.data() + status.size(), mask, 8);
  if (error != std::errc() || end == digits || mask > 0777) {
    return std::nullopt;
  }
  return static_cast<mode_t>(mask);
}

}  // namespace

Bytes ReadFileBytes(const std::filesystem::path& path) {
  return ReadWhole<Bytes>(path);
}

std::string ReadFileText(const std::filesystem::path& path) {
  return ReadWhole<std::string>(path);
}

std::optional<Bytes> ReadFileIfPresent(const std::filesystem::path& path) {
  // Non-blocking, so that a pipe in the file's place is passed over instead
  // of waiting for a writer; it changes nothing for a regular file.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return std::nullopt;
  }
  struct stat info {};
  if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0) {
    Fail(errno, "cannot read", path);
  }
  if (!S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return ReadOpened<Bytes>(file, info, path);
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path, Permissions permissions)
    : path_(std::move(path)) {
  // mkstemp makes the name unique among every process sharing the folder, so
  // no two writers ever fill the same temporary file; the process id tells a
  // later start whether the writer is gone (RemoveStaleTemporaryFiles).
  std::string temporary_name = ".";
  temporary_name += path_.filename().string();
  temporary_name += kTemporaryMark;
  temporary_name += std::to_string(::getpid());
  temporary_name += ".XXXXXX";
  std::string name = (FolderOf(path_) / temporary_name).string();
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    Fail(errno, "cannot create a temporary file for", path_);
  }
  temporary_ = std::move(name);
  try {
    if (permissions == Permissions::KeepExisting) {
      KeepPermissions(fd_, path_);
    } else if (permissions == Permissions::Shareable) {
      if (const std::optional<mode_t> mask = ProcessUmask();
          mask && ::fchmod(fd_, static_cast<mode_t>(0644 & ~*mask)) != 0) {
        Fail(errno, "cannot set the mode of", path_);
      }
    }
  } catch (...) {
    Discard();
    throw;
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

void AtomicFileWriter::Discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

void AtomicFileWriter::Write(ByteSpan bytes) {
  WriteAll(fd_, bytes, path_);
}

void AtomicFileWriter::WriteAt(std::uint64_t offset, ByteSpan bytes) {
  WriteAllAt(fd_, bytes, offset, path_);
}

void AtomicFileWriter::Commit() {
  if (::fsync(fd_) != 0) {
    Fail(errno, "cannot sync", path_);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    Fail(errno, "cannot close", path_);
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    Fail(errno, "cannot rename into place", path_);
  }
  temporary_.clear();
  // The rename is durable only once the folder entry is on disk.
  FileDescriptor directory(::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() < 0 || ::fsync(directory.Get()) != 0) {
    Fail(errno, "cannot sync the folder of", path_);
  }
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, Permissions permissions) {
  AtomicFileWriter writer(path, permissions);
  writer.Write(ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  writer.Commit();
}

std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
  std::size_t removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const auto writer = TemporaryFileWriter(it->path().filename().string());
    std::error_code ignored;
    if (writer && it->symlink_status(ignored).type() == std::filesystem::file_type::regular &&
        ProcessIsGone(*writer) && std::filesystem::remove(it->path(), ignored)) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace base

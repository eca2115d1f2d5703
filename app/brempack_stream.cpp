#include "app/brempack_stream.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace brempack {

namespace {

constexpr std::size_t kGatherSize = 64 * 1024;

[[noreturn]] void Fail(int error, const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

void CloseQuietly(int& fd) noexcept {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

void WriteAll(int fd, base::ByteSpan bytes, const std::filesystem::path& path) {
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

void WriteAllAt(int fd, base::ByteSpan bytes, std::uint64_t offset, const std::filesystem::path& path) {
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

}  // namespace

AtomicOutput::AtomicOutput(std::filesystem::path path, base::Permissions permissions)
    : path_(std::move(path)) {
  const std::filesystem::path folder = path_.parent_path().empty() ? "." : path_.parent_path();
  if (!std::filesystem::is_directory(folder)) {
    throw std::runtime_error("output folder " + folder.string() + " does not exist");
  }
  // A bundle can be hundreds of megabytes: a killed run must not leave it for good.
  if (const std::size_t removed = base::RemoveStaleTemporaryFiles(folder)) {
    std::cout << "removed " << removed << " temporary files of ended processes from " << folder.string()
              << "\n";
  }
  std::string temporary_name = ".";
  temporary_name += path_.filename().string();
  temporary_name += ".tmp.";
  temporary_name += std::to_string(::getpid());
  temporary_name += ".XXXXXX";
  std::string name = (folder / temporary_name).string();
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    Fail(errno, "cannot create a temporary file for", path_);
  }
  temporary_ = std::move(name);
  if (permissions == base::Permissions::KeepExisting) {
    try {
      KeepPermissions(fd_, path_);
    } catch (...) {
      CloseQuietly(fd_);
      ::unlink(temporary_.c_str());
      throw;
    }
  }
  buffer_.reserve(kGatherSize);
}

AtomicOutput::~AtomicOutput() {
  CloseQuietly(fd_);
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
}

void AtomicOutput::Write(base::ByteSpan bytes) {
  // Every write to the file starts at a multiple of the buffer's size, so the
  // kernel fills whole pages: after a short record head, large data goes
  // through the buffer until the buffer is full, and only then straight out.
  const std::size_t capacity = buffer_.capacity();
  while (!bytes.empty()) {
    if (buffer_.empty() && bytes.size() >= capacity) {
      const std::size_t whole = bytes.size() - bytes.size() % capacity;
      WriteAll(fd_, bytes.first(whole), path_);
      flushed_ += whole;
      bytes = bytes.subspan(whole);
      continue;
    }
    const std::size_t taken = std::min(capacity - buffer_.size(), bytes.size());
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    bytes = bytes.subspan(taken);
    if (buffer_.size() == capacity) {
      Flush();
    }
  }
}

void AtomicOutput::Overwrite(std::uint64_t offset, base::ByteSpan bytes) {
  if (offset > Size() || bytes.size() > Size() - offset) {
    throw std::out_of_range("overwriting past the end of " + path_.string());
  }
  if (offset < flushed_) {
    const auto on_disk = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), flushed_ - offset));
    WriteAllAt(fd_, bytes.first(on_disk), offset, path_);
    bytes = bytes.subspan(on_disk);
    offset += on_disk;
  }
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(offset - flushed_));
}

void AtomicOutput::Flush() {
  WriteAll(fd_, buffer_, path_);
  flushed_ += buffer_.size();
  buffer_.clear();
}

void AtomicOutput::Commit() {
  Flush();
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
  const std::filesystem::path folder = path_.parent_path().empty() ? "." : path_.parent_path();
  int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = directory >= 0 && ::fsync(directory) == 0;
  const int error = errno;
  CloseQuietly(directory);
  if (!synced) {
    Fail(error, "cannot sync the folder of", path_);
  }
}

PieceTransfer::PieceTransfer() : in_(kPieceSize) {}

PieceTransfer::~PieceTransfer() {
  CloseQuietly(fd_);
}

base::ByteSpan PieceTransfer::Begin(const std::filesystem::path& path) {
  CloseQuietly(fd_);
  path_ = path;
  at_end_ = false;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
    Fail(errno, "cannot read", path);
  }
  if (S_ISDIR(info.st_mode)) {
    Fail(EISDIR, "cannot read", path);
  }
  front_ = ReadPiece();
  return front_;
}

base::ByteSpan PieceTransfer::ReadPiece() {
  std::size_t used = 0;
  while (used < in_.size() && !at_end_) {
    const ssize_t count = ::read(fd_, in_.data() + used, in_.size() - used);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail(errno, "cannot read", path_);
    }
    at_end_ = count == 0;
    used += static_cast<std::size_t>(count);
  }
  return base::ByteSpan(in_.data(), used);
}

void PieceTransfer::Finish(AtomicOutput& output, Brem::Crypt::EnvelopeStream* envelope) {
  if (envelope && out_.size() < envelope->Room(kPieceSize)) {
    out_.resize(envelope->Room(kPieceSize));
  }
  for (base::ByteSpan piece = front_;; piece = ReadPiece()) {
    if (envelope) {
      output.Write(base::ByteSpan(out_.data(), envelope->Update(piece, out_)));
    } else {
      output.Write(piece);
    }
    if (at_end_) {
      break;
    }
  }
  if (envelope) {
    output.Write(base::ByteSpan(out_.data(), envelope->Finish(out_)));
  }
  CloseQuietly(fd_);
}

}  // namespace brempack

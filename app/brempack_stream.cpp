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

// PATH, once its folder is found to be there and cleared of the temporary
// files of ended processes.
const std::filesystem::path& PreparedOutputPath(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  if (!std::filesystem::is_directory(folder)) {
    throw std::runtime_error("output folder " + folder.string() + " does not exist");
  }
  // A bundle can be hundreds of megabytes: a killed run must not leave it for good.
  if (const std::size_t removed = base::RemoveStaleTemporaryFiles(folder)) {
    std::cout << "removed " << removed << " temporary files of ended processes from " << folder.string()
              << "\n";
  }
  return path;
}

}  // namespace

AtomicOutput::AtomicOutput(const std::filesystem::path& path, base::Permissions permissions)
    : path_(path), file_(PreparedOutputPath(path), permissions) {
  buffer_.reserve(kGatherSize);
}

void AtomicOutput::Write(base::ByteSpan bytes) {
  // Every write to the file starts at a multiple of the buffer's size, so the
  // kernel fills whole pages: after a short record head, large data goes
  // through the buffer until the buffer is full, and only then straight out.
  const std::size_t capacity = buffer_.capacity();
  while (!bytes.empty()) {
    if (buffer_.empty() && bytes.size() >= capacity) {
      const std::size_t whole = bytes.size() - bytes.size() % capacity;
      file_.Write(bytes.first(whole));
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
    file_.WriteAt(offset, bytes.first(on_disk));
    bytes = bytes.subspan(on_disk);
    offset += on_disk;
  }
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(offset - flushed_));
}

void AtomicOutput::Flush() {
  file_.Write(buffer_);
  flushed_ += buffer_.size();
  buffer_.clear();
}

void AtomicOutput::Commit() {
  Flush();
  file_.Commit();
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

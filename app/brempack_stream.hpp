#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "net/crypt.hpp"
#include "platform/base/bytes.hpp"
#include "platform/base/files.hpp"

namespace brempack {

// Files go through brempack in pieces of this size, so that its memory stays
// the same whatever their size.
inline constexpr std::size_t kPieceSize = 256 * 1024;

// An output file written in pieces and put in place whole, through
// base::AtomicFileWriter (PERMISSIONS as there): dropped without Commit, the
// file stays as it was. Small writes are gathered so that every write to the
// file starts at a multiple of the gathering buffer's size. Opening first
// removes the temporary files of ended processes from the folder, saying so
// on standard output. Errors are std::system_error or std::runtime_error
// naming PATH.
class AtomicOutput {
 public:
  explicit AtomicOutput(const std::filesystem::path& path,
                        base::Permissions permissions = base::Permissions::Private);
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  void Write(base::ByteSpan bytes);
  // Replaces bytes already written from OFFSET on: a length that is known only
  // once the data after it is out.
  void Overwrite(std::uint64_t offset, base::ByteSpan bytes);
  // The count of bytes written so far.
  std::uint64_t Size() const noexcept { return flushed_ + buffer_.size(); }
  void Commit();

 private:
  void Flush();

  std::filesystem::path path_;
  base::AtomicFileWriter file_;
  std::vector<std::uint8_t> buffer_;  // small writes gather here
  std::uint64_t flushed_ = 0;
};

// Moves files to an output piece by piece, through buffers kept from one file
// to the next.
class PieceTransfer {
 public:
  PieceTransfer();
  ~PieceTransfer();
  PieceTransfer(const PieceTransfer&) = delete;
  PieceTransfer& operator=(const PieceTransfer&) = delete;

  // Opens the file at PATH and reads its first piece (all of it when it is
  // shorter), for a look at how it starts. Raises std::system_error naming
  // PATH when it cannot be read or is a folder.
  base::ByteSpan Begin(const std::filesystem::path& path);
  // Writes the file begun, from its first piece to its end, to OUTPUT: as it
  // stands, or through ENVELOPE when there is one.
  void Finish(AtomicOutput& output, Brem::Crypt::EnvelopeStream* envelope = nullptr);

 private:
  base::ByteSpan ReadPiece();

  std::filesystem::path path_;
  int fd_ = -1;
  bool at_end_ = false;
  base::ByteSpan front_;
  std::vector<std::uint8_t> in_;
  std::vector<std::uint8_t> out_;
};

}  // namespace brempack

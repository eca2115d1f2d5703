#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"

namespace base {

// The whole content of the file at path. Throws std::system_error naming the
// path when it cannot be opened or read, or is a folder.
Bytes ReadFileBytes(const std::filesystem::path& path);
// The same bytes in a string, for text formats; nothing is decoded.
std::string ReadFileText(const std::filesystem::path& path);
// The whole content of the regular file at path, or none when there is none
// (nothing there, or a folder, pipe or device in its place), found and read
// in one open. Throws std::system_error naming the path when a file that is
// there cannot be read.
std::optional<Bytes> ReadFileIfPresent(const std::filesystem::path& path);

// PERMISSIONS of a file written atomically: Private gives the new file mode
// 0600; KeepExisting gives it the mode, and where permitted the owner and
// group, of the file it replaces (0600 when there is none); Shareable gives
// it 0644 less the process's umask, as a file made for people to read (0600
// where the umask cannot be read).
enum class Permissions { Private, KeepExisting, Shareable };

// Writes the file at PATH in pieces so that readers, and other processes
// writing the same file, only ever see a complete old or new content: the
// bytes go to a uniquely named temporary file in the same folder
// (".<name>.tmp.<process id>.XXXXXX"), which Commit syncs and renames over
// PATH before syncing the folder. Dropped without a Commit that succeeded, the
// temporary file is removed and PATH stays as it was. The folder must exist.
// Errors are std::system_error naming PATH.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path path, Permissions permissions = Permissions::Private);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends BYTES.
  void Write(ByteSpan bytes);
  // Writes BYTES over those already written from OFFSET on.
  void WriteAt(std::uint64_t offset, ByteSpan bytes);
  // Puts the file in place; nothing is written after.
  void Commit();

 private:
  void Discard() noexcept;

  std::filesystem::path path_;
  std::string temporary_;
  int fd_ = -1;
};

// The whole of BYTES through an AtomicFileWriter.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         Permissions permissions = Permissions::Private);

// A process killed while writing a file atomically leaves its temporary file. This
// removes, from FOLDER itself (not its subfolders), the regular files named
// exactly as those temporaries whose writing process is gone; files of live
// processes and every other name (partial downloads, "<name>.download", among
// them) stay. Returns how many it removed; a folder that cannot be read has
// none. Call it where a program starts writing a folder.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace base

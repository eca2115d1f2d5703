/*
 * Builds a lookup from asset name to a byte range inside a pack, once, and serves reads from it.
 * The constructor checks each pack against its resource record, reads its index and stores a place
 * for each asset the record lists. Read then copies the range out of the inflated buffer or
 * fetches it from the open file. Places share ownership of their pack, so its descriptor or buffer
 * lives as long as a place refers to it.
 */
#include "platform/framework/pack_asset_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/framework/resource_formats.hpp"
#include "platform/framework/resource_pack.hpp"

namespace framework {

namespace {

constexpr std::size_t kPackHeadBytes = 10;
// Upper bound for one index entry, used to size the index read; names shorter than the limit just
// make that read longer than needed.
constexpr std::size_t kLargestEntryBytes = 2 + kMaxNameLength + 16;

// Loops because pread may return fewer bytes than asked: 10 wanted and 6 got leaves 4 to read at
// offset + 6. End of file before the full length counts as failure, and a zero length succeeds
// without a call. pread takes its own offset, so threads sharing the descriptor do not move each
// other's position.
bool ReadFully(int fd, std::uint8_t* into, std::size_t length, std::uint64_t offset) {
  while (length > 0) {
    const ssize_t got = pread(fd, into, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    into += got;
    length -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

// Read tells the two kinds apart by fd: a negative one means the bytes are in inflated. The
// destructor also closes the file when the constructor throws after opening it.
struct PackAssetSource::Pack {
  int fd = -1;          // an installed pack
  base::Bytes inflated;  // a compressed one
  ~Pack() {
    if (fd >= 0) {
      close(fd);
    }
  }
};

PackAssetSource::PackAssetSource(const std::vector<PackFile>& packs) {
  for (const PackFile& file : packs) {
    const std::string where = "pack " + file.path.string();
    auto pack = std::make_shared<Pack>();
    PackIndex index;
    if (file.compressed) {
      const base::Bytes compressed = base::ReadFileBytes(file.path);
      // The length is compared first, so a file of the wrong size is refused without hashing, and
      // both checks come before inflating.
      if (compressed.size() != static_cast<std::size_t>(file.resource.compressed_length) ||
          ResourceHashCode(compressed) != file.resource.compressed_hash_code) {
        throw ResourceFormatError(where + " does not match its compressed length and hash code");
      }
      pack->inflated = InflateResource(compressed, file.resource.length);
      if (ResourceHashCode(pack->inflated) != file.resource.hash_code) {
        throw ResourceFormatError(where + " does not match its hash code");
      }
      index = ReadPackIndex(pack->inflated, pack->inflated.size());
    } else {
      // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. The checks
      // below use this descriptor, not the path, so they describe the very file that Read will
      // use.
      pack->fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      struct stat facts {};
      if (pack->fd < 0 || fstat(pack->fd, &facts) != 0) {
        throw std::system_error(errno, std::generic_category(), where);
      }
      const auto size = static_cast<std::uint64_t>(facts.st_size);
      if (!S_ISREG(facts.st_mode) || size != static_cast<std::uint64_t>(file.resource.length)) {
        throw ResourceFormatError(where + " is not a file of its length " + std::to_string(file.resource.length));
      }
      base::Bytes head(std::min<std::uint64_t>(size, kPackHeadBytes));
      if (!ReadFully(pack->fd, head.data(), head.size(), 0)) {
        throw std::system_error(errno, std::generic_category(), where);
      }
      if (head.size() == kPackHeadBytes) {
        // Little-endian entry count: bytes 2, 1, 0, 0 give 258. The last byte is widened before
        // its shift, because 128 or more shifted by 24 does not fit a signed int.
        const std::uint64_t count = head[6] | head[7] << 8 | head[8] << 16 | static_cast<std::uint64_t>(head[9]) << 24;
        // The cap at the file size keeps a huge count from asking for more memory than the pack
        // has bytes.
        head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kPackHeadBytes + count * kLargestEntryBytes)));
        if (!ReadFully(pack->fd, head.data(), head.size(), 0)) {
          throw std::system_error(errno, std::generic_category(), where);
        }
      }
      index = ReadPackIndex(head, size);
    }
    for (const std::string& asset : file.resource.assets) {
      const auto found = index.entries.find(asset);
      if (found == index.entries.end()) {
        throw ResourceFormatError(where + " lacks its asset \"" + asset + "\"");
      }
      // When two packs list the same asset name, the later pack in the list replaces the earlier
      // place.
      assets_[asset] = Place{pack, found->second.offset, found->second.length};
    }
  }
}

PackAssetSource::~PackAssetSource() = default;

AssetBytes PackAssetSource::Read(std::string_view asset_name) const {
  AssetBytes result;
  const auto found = assets_.find(asset_name);
  if (found == assets_.end()) {
    result.status = LoadResourceStatus::NotExist;
    result.message = "Asset '" + std::string(asset_name) + "' is not in any installed pack.";
    return result;
  }
  const Place& place = found->second;
  if (place.pack->fd < 0) {
    const auto begin = place.pack->inflated.begin() + static_cast<std::ptrdiff_t>(place.offset);
    result.bytes.assign(begin, begin + static_cast<std::ptrdiff_t>(place.length));
    return result;
  }
  result.bytes.resize(static_cast<std::size_t>(place.length));
  if (!ReadFully(place.pack->fd, result.bytes.data(), result.bytes.size(), place.offset)) {
    // A failed read may have filled part of the buffer, so it is emptied before the error is
    // returned.
    result.bytes.clear();
    result.status = LoadResourceStatus::AssetError;
    result.message = "Asset '" + std::string(asset_name) + "' could not be read from its pack.";
  }
  return result;
}

}  // namespace framework

/*
 * Reads and writes a flat run of script records, each made of a name length in 7-bit groups, the
 * name, a four-byte little-endian data length and the data. Read steps a bounds-checked cursor
 * through the buffer until it ends, filling the caller's table; Write builds the same layout from
 * RecordHead plus the data. There is no header or record count, so the end of the buffer is the
 * only end mark.
 */
#include "lua_host/script_bundle.hpp"

#include <limits>
#include <stdexcept>

namespace Brem {

namespace {

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool AtEnd() const { return position_ >= bytes_.size(); }
  std::size_t Remaining() const { return bytes_.size() - position_; }

  std::uint8_t Byte() {
    if (AtEnd()) {
      throw std::runtime_error("script bundle: unexpected end of data at offset " +
                               std::to_string(position_));
    }
    return bytes_[position_++];
  }

  // At most five 7-bit groups; the value must fit a non-negative 32-bit int.
  std::uint32_t NameLength() {
    // Low groups come first and a set high bit means another follows: AC 02 gives 44 + (2 << 7) =
    // 300. Five groups can carry 35 bits, hence the 64-bit accumulator and the range check before
    // narrowing.
    const std::size_t start = position_;
    std::uint64_t value = 0;
    for (int group = 0; group < 5; ++group) {
      const std::uint8_t byte = Byte();
      value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * group);
      if ((byte & 0x80) == 0) {
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
          throw std::runtime_error("script bundle: name length out of range at offset " +
                                   std::to_string(start));
        }
        return static_cast<std::uint32_t>(value);
      }
    }
    throw std::runtime_error("script bundle: name length longer than five groups at offset " +
                             std::to_string(start));
  }

  // The length is tested against what remains before anything is allocated, so a huge claimed
  // length fails without reserving memory for it.
  std::string Text(std::uint32_t length) {
    if (length > Remaining()) {
      throw std::runtime_error("script bundle: unexpected end of data in a name at offset " +
                               std::to_string(position_));
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return text;
  }

  std::int32_t Int32() {
    if (Remaining() < 4) {
      throw std::runtime_error("script bundle: unexpected end of data in a length at offset " +
                               std::to_string(position_));
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value |= static_cast<std::uint32_t>(bytes_[position_ + i]) << (8 * i);
    }
    position_ += 4;
    return static_cast<std::int32_t>(value);
  }

  // Up to LENGTH bytes; fewer when the buffer ends first.
  base::Bytes Data(std::int32_t length) {
    const std::size_t count = std::min(static_cast<std::size_t>(length), Remaining());
    base::Bytes data(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                                   bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + count));
    position_ += count;
    return data;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// The body runs before the test, so length 0 still writes one zero byte; 300 writes AC 02.
void PutNameLength(base::Bytes& out, std::size_t length) {
  do {
    auto group = static_cast<std::uint8_t>(length & 0x7f);
    length >>= 7;
    if (length != 0) {
      group |= 0x80;
    }
    out.push_back(group);
  } while (length != 0);
}

}  // namespace

void ScriptBundle::Read(std::span<const std::uint8_t> bytes, Table& table) {
  Reader reader(bytes);
  while (!reader.AtEnd()) {
    std::string name = reader.Text(reader.NameLength());
    const std::int32_t length = reader.Int32();
    // A zero or negative length leaves a null pointer in the table, so the name is present without
    // data and users of the table must test for it.
    ScriptBytes data;
    if (length > 0) {
      data = std::make_shared<const base::Bytes>(reader.Data(length));
    }
    // A repeated name stops the read, but the records before it are already in the table. The name
    // is passed as a copy so the message can still use it.
    if (!table.emplace(name, std::move(data)).second) {
      throw std::runtime_error("script bundle: the name \"" + name + "\" occurs twice");
    }
  }
}

// Both sizes are held to the signed 32-bit maximum, the same limit the reader puts on name
// lengths; a larger data length would read back as negative or cut off.
base::Bytes ScriptBundle::RecordHead(std::string_view name, std::uint64_t data_length) {
  constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  if (data_length > kMost || name.size() > kMost) {
    throw std::length_error("script bundle: entry \"" + std::string(name) + "\" is too large");
  }
  base::Bytes head;
  PutNameLength(head, name.size());
  head.insert(head.end(), name.begin(), name.end());
  for (int i = 0; i < 4; ++i) {
    head.push_back(static_cast<std::uint8_t>(data_length >> (8 * i)));
  }
  return head;
}

base::Bytes ScriptBundle::Write(
    const std::vector<std::pair<std::string, base::Bytes>>& entries) {
  base::Bytes out;
  for (const auto& [name, data] : entries) {
    const base::Bytes head = RecordHead(name, data.size());
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

}  // namespace Brem

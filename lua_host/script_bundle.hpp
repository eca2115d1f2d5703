#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/bytes.hpp"

namespace Brem {

using ScriptBytes = base::SharedBytes;

// The script bundle: records up to the end of the buffer, no header, no count.
// Each record is a name (length in 7-bit groups, low group first, then UTF-8
// bytes), a little-endian signed 32-bit data length, and the data when the
// length is 1 or more. An entry whose length is 0 or less has no bytes (null).
class ScriptBundle {
 public:
  using Table = std::map<std::string, ScriptBytes>;

  // Adds the records of BYTES to TABLE. Throws std::runtime_error on a name
  // that is already in the table, or on a name or length cut off by the end
  // of the buffer; the entries read before stay. Data cut off by the end
  // keeps the bytes that remain. Nothing is allocated for a length before it
  // has been checked against the bytes left.
  static void Read(std::span<const std::uint8_t> bytes, Table& table);

  // The bytes of a record before its data: the name and DATA_LENGTH. Throws
  // std::length_error when either is too large for the format.
  static base::Bytes RecordHead(std::string_view name, std::uint64_t data_length);

  // One record per entry, in the order given.
  static base::Bytes Write(
      const std::vector<std::pair<std::string, base::Bytes>>& entries);
};

}  // namespace Brem

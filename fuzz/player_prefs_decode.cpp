// The player preferences file is read back from disk, where anything may have
// happened to it: decoding must either give values or throw, never crash. A
// mutated text almost never keeps a matching checksum, so each input is also
// decoded with its checksum set right, which lets the decoding of the entries
// behind it run.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/json_text.hpp"
#include "platform/engine/player_prefs.hpp"

namespace {

// TEXT with "crc32" set to the checksum of its "entries" member; none when
// TEXT is no JSON object holding one.
std::optional<std::string> WithMatchingChecksum(std::string_view text) {
  nlohmann::json document;
  try {
    document = base::ParseJson(text);
  } catch (const base::JsonTextError&) {
    return std::nullopt;
  }
  if (!document.is_object() || !document.contains("entries")) {
    return std::nullopt;
  }
  const std::string entries = document["entries"].dump();
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entries.data()), static_cast<uInt>(entries.size()));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", crc & 0xffffffffUL);
  document["crc32"] = hex;
  return document.dump();
}

void Decode(std::string_view text) {
  try {
    const engine::PlayerPrefs::Values values = engine::PlayerPrefs::Decode(text);
    // What decodes must encode and decode to the same values.
    if (engine::PlayerPrefs::Decode(engine::PlayerPrefs::Encode(values)) != values) {
      __builtin_trap();
    }
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Decode(text);
  if (const auto fixed = WithMatchingChecksum(text)) {
    Decode(*fixed);
  }
  return 0;
}

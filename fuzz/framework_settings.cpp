// Setting files are read back from disk, where anything may have happened to
// them: every text is either settings or a SettingError. A mutated text
// almost never keeps a matching checksum, so each input is also read with its
// checksum set right, which lets the decoding of the entries behind it run.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/json_text.hpp"
#include "platform/framework/setting_store.hpp"

namespace {

// TEXT with "crc32" set to the checksum of its "settings" member; none when
// TEXT is no JSON object holding one.
std::optional<std::string> WithMatchingChecksum(std::string_view text) {
  nlohmann::json document;
  try {
    document = base::ParseJson(text);
  } catch (const base::JsonTextError&) {
    return std::nullopt;
  }
  if (!document.is_object() || !document.contains("settings")) {
    return std::nullopt;
  }
  const std::string settings = document["settings"].dump();
  document["crc32"] =
      crc32(0L, reinterpret_cast<const Bytef*>(settings.data()), static_cast<uInt>(settings.size()));
  return document.dump();
}

void Parse(std::string_view text) {
  try {
    framework::SettingStore::Parse(text);
  } catch (const framework::SettingError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Parse(text);
  if (const auto fixed = WithMatchingChecksum(text)) {
    Parse(*fixed);
  }
  return 0;
}

// The player preferences file is read back from disk, where anything may have
// happened to it: decoding must either give values or throw, never crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/engine/player_prefs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    engine::PlayerPrefs::Values values = engine::PlayerPrefs::Decode(text);
    // What decodes must encode and decode to the same values.
    if (engine::PlayerPrefs::Decode(engine::PlayerPrefs::Encode(values)) != values) {
      __builtin_trap();
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}

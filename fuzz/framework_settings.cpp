// Setting files are read back from disk, where anything may have happened to
// them: every text is either settings or a SettingError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/framework/setting_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    framework::SettingStore::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const framework::SettingError&) {
  }
  return 0;
}

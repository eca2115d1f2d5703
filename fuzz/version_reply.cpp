// The version service's reply comes from a server: any bytes fill a
// VersionData or raise JsonError with a message, the record read from an
// earlier reply stays as it was, and a filled record is written and read back
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "shell/lua_exports.hpp"
#include "shell/version_data.hpp"
#include "tools/lit_json_helper.hpp"

namespace {

constexpr const char* kEarlierReply =
    R"({"ForceGameUpdate": false, "GameUpdateUrl": "https://packs/", "InternalGameVersion": 1,
        "InternalResourceVersion": 12, "VersionListLength": 100, "VersionListHashCode": -7})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Brem::LitJsonHelper;
  Brem::RegisterLuaExports();
  static const auto earlier = LitJsonHelper::ToObject<Brem::VersionData>(kEarlierReply);
  static const std::string earlier_json = LitJsonHelper::ToJson(earlier);
  try {
    const auto reply = LitJsonHelper::ToObject<Brem::VersionData>(
        std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string written = LitJsonHelper::ToJson(reply);
    if (LitJsonHelper::ToJson(LitJsonHelper::ToObject<Brem::VersionData>(written)) != written) {
      __builtin_trap();
    }
  } catch (const Brem::JsonError& error) {
    if (std::strlen(error.what()) == 0) {
      __builtin_trap();
    }
  }
  if (LitJsonHelper::ToJson(earlier) != earlier_json) {
    __builtin_trap();
  }
  return 0;
}

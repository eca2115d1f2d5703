// The version service's reply comes from a server: any bytes fill a
// VersionData or raise JsonError with a message, the record read from an
// earlier reply stays as it was, and a filled record is written and read back
// unchanged. Every URL of the reply goes through the check of server URLs: one
// it accepts is http(s) without control characters, https unless plain http
// is allowed, and still accepted when plain http is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "shell/lua_exports.hpp"
#include "shell/server_url.hpp"
#include "shell/version_data.hpp"
#include "tools/lit_json_helper.hpp"

namespace {

constexpr const char* kEarlierReply =
    R"({"ForceGameUpdate": false, "GameUpdateUrl": "https://packs/", "InternalGameVersion": 1,
        "InternalResourceVersion": 12, "VersionListLength": 100, "VersionListHashCode": -7})";

void CheckServerUrl(const std::string& url) {
  const bool control = std::any_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  for (const bool allow_plain_http : {false, true}) {
    const std::string fault = Brem::ServerUrlFault(url, allow_plain_http);
    if (!fault.empty()) {
      continue;
    }
    const bool scheme = url.starts_with("https://") || (allow_plain_http && url.starts_with("http://"));
    if (control || !scheme || (!allow_plain_http && !Brem::ServerUrlFault(url, true).empty())) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Brem::LitJsonHelper;
  Brem::RegisterLuaExports();
  static const auto earlier = LitJsonHelper::ToObject<Brem::VersionData>(kEarlierReply);
  static const std::string earlier_json = LitJsonHelper::ToJson(earlier);
  try {
    const auto reply = LitJsonHelper::ToObject<Brem::VersionData>(
        std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string* url : {&reply.LatestGameVersion, &reply.GameUpdateUrl, &reply.AndroidAppUrl,
                                   &reply.IosAppUrl, &reply.StandaloneAppUrl}) {
      CheckServerUrl(*url);
    }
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

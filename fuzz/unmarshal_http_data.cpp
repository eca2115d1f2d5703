// HTTP reply opening on arbitrary bytes: a text or "" (logged), never a crash
// or an escaping exception.
#include <cstdint>

#include "fuzz/discard_log.hpp"
#include "net/http_utils.hpp"
#include "platform/base/bytes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::DiscardLog();
  const base::ByteSpan input(data, size);
  Brem::HttpUtils::UnmarshalHttpData(input);
  Brem::HttpUtils::UnmarshalGameCfg(input);
  if (size >= 1) {
    // The first byte picks a key length (some valid, some not).
    Brem::HttpUtils::UnmarshalHttpData(input.subspan(1), base::Bytes(data[0] % 40, 0x5A));
  }
  return 0;
}

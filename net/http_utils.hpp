#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"

namespace Brem {

// Encrypted HTTP bodies: AES-CBC-PKCS7 with the shared initialisation vector.
class HttpUtils {
 public:
  // Request body: BDKRHash32 of the cipher text (big-endian, 4 bytes), then
  // the cipher text of the text's UTF-8 bytes. No key means the network
  // message key bytes; an empty key is used as given and raises CryptError.
  static base::Bytes MarshalHttpData(std::string_view inData,
                                     std::optional<base::ByteSpan> key = std::nullopt);
  // Reply text from a bare cipher text; no key or an empty key means the
  // network message key bytes. Never raises for bad data: logs the failure and
  // returns "" (callers rely on the empty text as the failure signal).
  static std::string UnmarshalHttpData(base::ByteSpan data, std::optional<base::ByteSpan> key = std::nullopt);
  // UnmarshalHttpData with the global key bytes.
  static std::string UnmarshalGameCfg(base::ByteSpan data);
};

}  // namespace Brem

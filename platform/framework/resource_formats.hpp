#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.hpp"

namespace framework {

// A version list, pack or compressed body that fails its checks; the message
// says which check.
class ResourceFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Hash codes of resources: zlib's CRC-32 of the bytes, read as a signed
// 32-bit integer (so the values fit the version service's int members).
std::int32_t ResourceHashCode(base::ByteSpan bytes);

// The largest inflated version list or pack this host accepts.
inline constexpr std::int64_t kMaxResourceLength = 1LL << 30;

// zlib-format deflate of BYTES at the best compression.
base::Bytes DeflateResource(base::ByteSpan bytes);
// Inflates COMPRESSED, which must hold exactly one zlib stream that inflates
// to exactly DECLARED_LENGTH bytes. Throws ResourceFormatError for a negative
// or absurd declared length, a damaged stream, output longer or shorter than
// declared, or bytes after the stream. Never inflates past the declared length.
base::Bytes InflateResource(base::ByteSpan compressed, std::int64_t declared_length);

// Inflates one zlib stream of unknown inflated length, refusing output past
// MAX_LENGTH (a shipped list, whose figures come with no reply).
base::Bytes InflateResourceWithin(base::ByteSpan compressed, std::int64_t max_length);

// Resource and asset names are relative paths with "/" between non-empty
// segments: no leading "/", no "." or ".." segment, no backslash, NUL or other
// control character, valid UTF-8, at most kMaxNameLength bytes. Throws
// ResourceFormatError naming the name and the fault.
inline constexpr std::size_t kMaxNameLength = 1024;
void CheckResourceName(std::string_view name, std::string_view what);

}  // namespace framework

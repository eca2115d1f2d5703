#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/base/hex.hpp"

namespace base {

using Md5Digest = std::array<std::uint8_t, 16>;

// MD5 (RFC 1321), fed in pieces. Every hexadecimal MD5 form of the host is
// built on this one. Throws std::runtime_error when the digest cannot run.
class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Update(ByteSpan bytes);
  // The digest of everything fed so far; the object is spent afterwards.
  Md5Digest Final();

  static Md5Digest Of(ByteSpan bytes);
  static Md5Digest Of(std::string_view text);
  static std::string Hex(std::string_view text, HexCase letter_case);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace base

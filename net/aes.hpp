#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/base/bytes.hpp"

struct evp_cipher_ctx_st;

namespace Brem {

inline constexpr std::size_t kAesBlockSize = 16;
using AesIv = std::array<std::uint8_t, kAesBlockSize>;

// Block modes by the numbers scripts pass: 1 CBC, 2 ECB, 3 OFB, 4 CFB, 5 CTS.
enum class AesMode : int { CBC = 1, ECB = 2, OFB = 3, CFB = 4, CTS = 5 };

// Checks a mode number: CBC and ECB pass; OFB, CFB and CTS raise "not
// supported" (they do not pad to whole blocks); any other number raises.
AesMode CheckAesMode(int mode);

// AES with PKCS7 padding; the key's length picks AES-128, -192 or -256. Each
// call uses its own cipher context. Raises CryptError on a key of another
// length, a cipher text that is not whole blocks, or bad padding.
base::Bytes AesEncrypt(base::ByteSpan plain, base::ByteSpan key, AesMode mode, const AesIv& iv);
base::Bytes AesDecrypt(base::ByteSpan cipher, base::ByteSpan key, AesMode mode, const AesIv& iv);

// The same transforms over input given in pieces, for input too large to
// hold: the outputs of every Update and of Finish, joined, equal AesEncrypt
// or AesDecrypt of the joined pieces, and raise the same errors (a bad length
// or padding only at Finish).
class AesStream {
 public:
  enum class Direction { Encrypt, Decrypt };
  AesStream(base::ByteSpan key, AesMode mode, const AesIv& iv, Direction direction);
  ~AesStream();
  AesStream(const AesStream&) = delete;
  AesStream& operator=(const AesStream&) = delete;

  // Room OUT needs for a piece of SIZE bytes, and for Finish.
  static constexpr std::size_t Room(std::size_t size) { return size + kAesBlockSize; }
  // Transforms PIECE into OUT (at least Room(piece.size()) bytes, else
  // std::length_error); returns the count written.
  std::size_t Update(base::ByteSpan piece, std::span<std::uint8_t> out);
  // Writes the last block into OUT (at least Room(0) bytes); returns the count.
  std::size_t Finish(std::span<std::uint8_t> out);

 private:
  struct ContextDeleter {
    void operator()(evp_cipher_ctx_st* context) const noexcept;
  };
  std::unique_ptr<evp_cipher_ctx_st, ContextDeleter> context_;
  Direction direction_;
  std::uint64_t input_size_ = 0;
};

}  // namespace Brem

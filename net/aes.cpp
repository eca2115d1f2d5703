#include "net/aes.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

#include "net/crypt_error.hpp"

namespace Brem {

namespace {

// Any mode other than CBC selects ECB here, so callers must have rejected the remaining modes
// first.
const EVP_CIPHER* SelectCipher(std::size_t key_length, AesMode mode) {
  const bool cbc = mode == AesMode::CBC;
  switch (key_length) {
    case 16:
      return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24:
      return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32:
      return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default:
      throw CryptError("AES key must be 16, 24 or 32 bytes long, not " + std::to_string(key_length));
  }
}

// EVP counts in int: long inputs go through in chunks of whole blocks.
constexpr std::size_t kChunk = (INT_MAX / kAesBlockSize - 1) * kAesBlockSize;

const char* FailureText(AesStream::Direction direction) {
  return direction == AesStream::Direction::Encrypt ? "AES: encryption failed" : "AES: decryption failed";
}

std::string WholeBlocksText(std::uint64_t size) {
  return "AES: cipher text of " + std::to_string(size) + " bytes is not a whole number of 16-byte blocks";
}

base::Bytes Transform(base::ByteSpan input, base::ByteSpan key, AesMode mode, const AesIv& iv,
                      AesStream::Direction direction) {
  AesStream stream(key, mode, iv, direction);
  base::Bytes out(AesStream::Room(input.size()));
  std::size_t written = stream.Update(input, out);
  written += stream.Finish(std::span(out).subspan(written));
  out.resize(written);
  return out;
}

}  // namespace

AesMode CheckAesMode(int mode) {
  switch (mode) {
    case static_cast<int>(AesMode::CBC):
    case static_cast<int>(AesMode::ECB):
      return static_cast<AesMode>(mode);
    case static_cast<int>(AesMode::OFB):
      throw CryptError("AES mode 3 (OFB) is not supported: only 1 (CBC) and 2 (ECB) pad to whole blocks");
    case static_cast<int>(AesMode::CFB):
      throw CryptError("AES mode 4 (CFB) is not supported: only 1 (CBC) and 2 (ECB) pad to whole blocks");
    case static_cast<int>(AesMode::CTS):
      throw CryptError("AES mode 5 (CTS) is not supported: only 1 (CBC) and 2 (ECB) pad to whole blocks");
    default:
      throw CryptError("unknown AES mode " + std::to_string(mode) + " (1 CBC, 2 ECB)");
  }
}

void AesStream::ContextDeleter::operator()(evp_cipher_ctx_st* context) const noexcept {
  EVP_CIPHER_CTX_free(context);
}

AesStream::AesStream(base::ByteSpan key, AesMode mode, const AesIv& iv, Direction direction)
    : direction_(direction) {
  CheckAesMode(static_cast<int>(mode));
  const EVP_CIPHER* cipher = SelectCipher(key.size(), mode);
  context_.reset(EVP_CIPHER_CTX_new());
  if (!context_) {
    throw CryptError("AES: cannot create a cipher context");
  }
  if (EVP_CipherInit_ex(context_.get(), cipher, nullptr, key.data(), iv.data(),
                        direction == Direction::Encrypt ? 1 : 0) != 1) {
    throw CryptError("AES: cannot initialise the cipher");
  }
}

AesStream::~AesStream() = default;

std::size_t AesStream::Update(base::ByteSpan piece, std::span<std::uint8_t> out) {
  if (out.size() < Room(piece.size())) {
    throw std::length_error("AES: output room of " + std::to_string(out.size()) + " bytes for a piece of " +
                            std::to_string(piece.size()));
  }
  std::size_t written = 0;
  for (std::size_t at = 0; at < piece.size(); at += kChunk) {
    const std::size_t length = std::min(kChunk, piece.size() - at);
    int produced = 0;
    if (EVP_CipherUpdate(context_.get(), out.data() + written, &produced, piece.data() + at,
                         static_cast<int>(length)) != 1) {
      throw CryptError(FailureText(direction_));
    }
    written += static_cast<std::size_t>(produced);
  }
  input_size_ += piece.size();
  return written;
}

std::size_t AesStream::Finish(std::span<std::uint8_t> out) {
  if (out.size() < Room(0)) {
    throw std::length_error("AES: output room of " + std::to_string(out.size()) +
                            " bytes for the last block");
  }
  if (direction_ == Direction::Decrypt && (input_size_ == 0 || input_size_ % kAesBlockSize != 0)) {
    throw CryptError(WholeBlocksText(input_size_));
  }
  int produced = 0;
  if (EVP_CipherFinal_ex(context_.get(), out.data(), &produced) != 1) {
    throw CryptError(direction_ == Direction::Encrypt
                         ? "AES: encryption failed"
                         : "AES: invalid padding (wrong key or damaged cipher text)");
  }
  return static_cast<std::size_t>(produced);
}

base::Bytes AesEncrypt(base::ByteSpan plain, base::ByteSpan key, AesMode mode, const AesIv& iv) {
  return Transform(plain, key, mode, iv, AesStream::Direction::Encrypt);
}

base::Bytes AesDecrypt(base::ByteSpan cipher, base::ByteSpan key, AesMode mode, const AesIv& iv) {
  CheckAesMode(static_cast<int>(mode));
  SelectCipher(key.size(), mode);
  if (cipher.empty() || cipher.size() % kAesBlockSize != 0) {
    throw CryptError(WholeBlocksText(cipher.size()));
  }
  return Transform(cipher, key, mode, iv, AesStream::Direction::Decrypt);
}

}  // namespace Brem

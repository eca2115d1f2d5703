#include "net/aes.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "net/crypt_error.hpp"

namespace Brem {

namespace {

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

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

base::Bytes Transform(base::ByteSpan input, base::ByteSpan key, AesMode mode, const AesIv& iv, bool encrypt) {
  const EVP_CIPHER* cipher = SelectCipher(key.size(), mode);
  Context context(EVP_CIPHER_CTX_new());
  if (!context) {
    throw CryptError("AES: cannot create a cipher context");
  }
  if (EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    throw CryptError("AES: cannot initialise the cipher");
  }
  base::Bytes out(input.size() + kAesBlockSize);
  std::size_t written = 0;
  for (std::size_t at = 0; at < input.size(); at += kChunk) {
    const std::size_t length = std::min(kChunk, input.size() - at);
    int produced = 0;
    if (EVP_CipherUpdate(context.get(), out.data() + written, &produced, input.data() + at,
                         static_cast<int>(length)) != 1) {
      throw CryptError(encrypt ? "AES: encryption failed" : "AES: decryption failed");
    }
    written += static_cast<std::size_t>(produced);
  }
  int produced = 0;
  if (EVP_CipherFinal_ex(context.get(), out.data() + written, &produced) != 1) {
    throw CryptError(encrypt ? "AES: encryption failed"
                             : "AES: invalid padding (wrong key or damaged cipher text)");
  }
  out.resize(written + static_cast<std::size_t>(produced));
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

base::Bytes AesEncrypt(base::ByteSpan plain, base::ByteSpan key, AesMode mode, const AesIv& iv) {
  CheckAesMode(static_cast<int>(mode));
  return Transform(plain, key, mode, iv, true);
}

base::Bytes AesDecrypt(base::ByteSpan cipher, base::ByteSpan key, AesMode mode, const AesIv& iv) {
  CheckAesMode(static_cast<int>(mode));
  SelectCipher(key.size(), mode);
  if (cipher.empty() || cipher.size() % kAesBlockSize != 0) {
    throw CryptError("AES: cipher text of " + std::to_string(cipher.size()) +
                     " bytes is not a whole number of 16-byte blocks");
  }
  return Transform(cipher, key, mode, iv, false);
}

}  // namespace Brem

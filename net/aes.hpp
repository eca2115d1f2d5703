#pragma once

#include <array>
#include <cstdint>

#include "platform/base/bytes.hpp"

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

}  // namespace Brem

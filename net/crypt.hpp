#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/aes.hpp"
#include "net/crypt_settings.hpp"
#include "platform/base/bytes.hpp"

namespace Brem {

// Process-wide key material and stateless byte transforms: AES, repeating-key
// XOR, MD5, the BKDR hash and the envelope of sealed script files.
//
// The key material is held as immutable snapshots swapped atomically: network
// threads read the message key while scripts may set it, so a getter returns a
// snapshot that stays valid for as long as the caller keeps it.
class Crypt {
 public:
  // Applies validated settings (keys and initialisation vector). Raises
  // CryptError on invalid settings, leaving the current ones in force.
  static void Configure(const CryptSettings& settings);

  // The key material and header in force, and putting them back unchecked (a
  // boot undoing its settings, a test).
  class State {
    friend class Crypt;
    State() = default;
    std::shared_ptr<const void> global_keys_;
    std::shared_ptr<const void> net_key_;
    std::shared_ptr<const std::string> header_;
  };
  static State Save();
  static void Restore(const State& state) noexcept;

  // Header that opens a sealed script file. Setting refuses the empty text
  // (every file would count as sealed) and non-ASCII text (which never matches
  // its own output) with std::invalid_argument.
  static std::string LuaHeadName();
  static void LuaHeadName(std::string_view header);

  // The global key as text and as its ASCII bytes.
  static std::string ABPassWord();
  static base::SharedBytes GlobalKey();
  // The network message key; each setter refreshes the other form. Setting the
  // bytes keeps them as given; the text shows "?" for bytes of 0x80 or above.
  static std::string NetMsgKey();
  static void NetMsgKey(std::string_view key);
  static base::SharedBytes NetMsgKeyBytes();
  static void NetMsgKeyBytes(base::ByteSpan key);

  // AES-ECB-PKCS7 with the ASCII bytes of PASSWORD as key. The text form
  // encrypts the string's bytes as they stand (UTF-8 kept).
  static base::Bytes AESEncrypt(std::string_view Data, std::string_view password);
  static base::Bytes AESEncrypt(base::ByteSpan toEncryptArray, std::string_view password);
  static base::Bytes AESDecrypt(base::ByteSpan toEncryptArray, std::string_view password);

  // AES-PKCS7 with a byte key, the shared initialisation vector and a mode
  // number (1 CBC, 2 ECB; 3 to 5 raise "not supported").
  static base::Bytes AesEncryptByMode(std::string_view str, base::ByteSpan key, int mode);
  static base::Bytes AesEncryptByMode(base::ByteSpan data, base::ByteSpan key, int mode);
  static base::Bytes AesDecryptByMode(base::ByteSpan data, base::ByteSpan key, int mode);

  // Repeating-key XOR in place with the ASCII bytes of SECRETKEY; applying it
  // twice restores the data. An empty key raises std::out_of_range unless the
  // data is empty.
  static base::Bytes& TextEncrypt2(base::Bytes& data, std::string_view secretKey);
  static base::Bytes& TextDecrypt2(base::Bytes& data, std::string_view secretKey);

  // XORs SIZE bytes from OFFSET in place, key index 0 at OFFSET. A size of 0 or
  // less changes nothing and checks nothing. Otherwise the key and the whole
  // range are checked first (std::out_of_range), so a failing call leaves the
  // data as it was.
  static base::Bytes& XorEncryptDecrypt(base::Bytes& data, std::int64_t offset, std::int64_t size,
                                        base::ByteSpan key);
  static void XorEncryptDecrypt(std::span<std::uint8_t> data, std::int64_t offset, std::int64_t size,
                                base::ByteSpan key);
  static void XorEncryptDecrypt(std::uint8_t* data, std::size_t length, std::int64_t offset,
                                std::int64_t size, const std::uint8_t* key, std::size_t key_length);

  // MD5 of the text's UTF-8 bytes, 32 upper-case hexadecimal digits.
  static std::string EnMD5(std::string_view text);

  // BKDR hash (seed 131), masked to 31 bits after every byte; 0 for no bytes.
  static std::int32_t BDKRHash32(base::ByteSpan data) noexcept;
  static std::int32_t BDKRHash32(const std::uint8_t* data, std::size_t length) noexcept;

  // True when BYTES is longer than the current header and opens with it.
  static bool IsSealed(base::ByteSpan bytes);

  // Script envelope, AES form: header, then AES-ECB-PKCS7 of the script under
  // the global key. Sealed input comes back unchanged from sealing, anything
  // else unchanged from opening; the rvalue forms hand the array itself back.
  // Opening a damaged body raises CryptError.
  static base::Bytes EncryptLuaScripts(base::ByteSpan bytes);
  static base::Bytes EncryptLuaScripts(base::Bytes&& bytes);
  static base::Bytes DecryptLuaScripts(base::ByteSpan bytes);
  static base::Bytes DecryptLuaScripts(base::Bytes&& bytes);

  // Script envelope, XOR form: header, then the script XORed with the global
  // key. Sealing transforms the caller's array in place (unless it is already
  // sealed) and returns a new array; opening leaves its input as it was.
  static base::Bytes EncryptLuaScripts2(base::Bytes& bytes);
  static base::Bytes DecryptLuaScripts2(base::ByteSpan bytes);
  static base::Bytes DecryptLuaScripts2(base::Bytes&& bytes);

  // The envelope over a script given in pieces, for scripts too large to
  // hold: sealing puts the header out first, opening takes the header's
  // length off the front. Joined, the outputs equal EncryptLuaScripts (or
  // EncryptLuaScripts2) of the joined pieces when they are not sealed, and
  // DecryptLuaScripts (or DecryptLuaScripts2) when they are; telling which
  // from the first bytes (IsSealed) is the caller's. Key material and header
  // are those in force when the stream is made.
  class EnvelopeStream {
   public:
    enum class Body { Aes, Xor };
    enum class Direction { Seal, Open };
    EnvelopeStream(Body body, Direction direction);

    // Room OUT needs for a piece of SIZE bytes; Room(0) for Finish.
    std::size_t Room(std::size_t size) const;
    // Transforms PIECE into OUT (at least Room(piece.size()) bytes, else
    // std::length_error); returns the count written.
    std::size_t Update(base::ByteSpan piece, std::span<std::uint8_t> out);
    // The end: the AES padding, or the header of an empty script. Opening a
    // damaged AES body raises CryptError here.
    std::size_t Finish(std::span<std::uint8_t> out);

   private:
    std::size_t PutHeader(std::span<std::uint8_t> out);

    Direction direction_;
    std::string header_;
    base::Bytes key_;
    std::optional<AesStream> aes_;
    bool header_done_ = false;     // sealing: the header is out
    std::size_t header_left_ = 0;  // opening: header bytes still to drop
    std::size_t key_at_ = 0;       // XOR: key index of the next body byte
    base::Bytes rotated_key_;
  };

  // The XOR envelope on the bytes of a string (UTF-8 kept both ways).
  static std::string EncryptLuaScriptsStr(std::string_view str);
  static std::string DecryptLuaScriptsStr(std::string_view str);
};

}  // namespace Brem

#include "net/crypt.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/base/md5.hpp"
#include "platform/base/shared_snapshot.hpp"
#include "platform/base/text_encoding.hpp"

namespace Brem {

namespace {

struct GlobalKeys {
  std::string text;
  base::Bytes bytes;
  AesIv iv;
};

struct NetKey {
  std::string text;
  base::Bytes bytes;
};

std::shared_ptr<const GlobalKeys> MakeGlobalKeys(const CryptSettings& settings) {
  return std::make_shared<const GlobalKeys>(
      GlobalKeys{settings.GlobalKey, base::AsciiBytes(settings.GlobalKey), settings.Iv});
}

std::shared_ptr<const NetKey> MakeNetKey(std::string text, base::Bytes bytes) {
  return std::make_shared<const NetKey>(NetKey{std::move(text), std::move(bytes)});
}

base::SharedSnapshot<GlobalKeys>& GlobalSnapshot() {
  static base::SharedSnapshot<GlobalKeys> snapshot{MakeGlobalKeys(CryptSettings{})};
  return snapshot;
}

base::SharedSnapshot<NetKey>& NetKeySnapshot() {
  static base::SharedSnapshot<NetKey> snapshot{
      MakeNetKey(CryptSettings{}.NetMsgKey, base::AsciiBytes(CryptSettings{}.NetMsgKey))};
  return snapshot;
}

base::SharedSnapshot<std::string>& HeaderSnapshot() {
  static base::SharedSnapshot<std::string> snapshot{std::make_shared<const std::string>("_wqkdkxu_")};
  return snapshot;
}

// The header test reads the file's first bytes as ASCII text, so a byte of
// 0x80 or above compares as "?".
bool StartsWithHeader(base::ByteSpan bytes, const std::string& header) {
  return bytes.size() > header.size() &&
         std::equal(header.begin(), header.end(), bytes.begin(), [](char expected, std::uint8_t actual) {
           return expected == (actual < 0x80 ? static_cast<char>(actual) : '?');
         });
}

// XOR without checks: key index 0 at data[0]. Long runs go through a repeated
// key pattern so that the inner loop vectorises.
void XorRun(std::uint8_t* data, std::size_t size, const std::uint8_t* key, std::size_t key_length) {
  constexpr std::size_t kPatternTarget = 512;
  if (size <= kPatternTarget || key_length > kPatternTarget) {
    for (std::size_t i = 0, k = 0; i < size; ++i) {
      data[i] ^= key[k];
      if (++k == key_length) {
        k = 0;
      }
    }
    return;
  }
  std::array<std::uint8_t, kPatternTarget> pattern;
  const std::size_t period = (kPatternTarget / key_length) * key_length;
  for (std::size_t i = 0; i < period; i += key_length) {
    std::memcpy(pattern.data() + i, key, key_length);
  }
  std::size_t at = 0;
  for (; at + period <= size; at += period) {
    for (std::size_t i = 0; i < period; ++i) {
      data[at + i] ^= pattern[i];
    }
  }
  for (std::size_t i = 0; at + i < size; ++i) {
    data[at + i] ^= pattern[i];
  }
}

void CheckedXor(std::uint8_t* data, std::size_t length, std::int64_t offset, std::int64_t size,
                const std::uint8_t* key, std::size_t key_length) {
  // This comes before the key check, so empty data with an empty key passes without an error.
  if (size <= 0) {
    return;
  }
  if (key_length == 0) {
    throw std::out_of_range("XOR key is empty");
  }
  if (offset < 0) {
    throw std::out_of_range("XOR offset " + std::to_string(offset) + " is negative");
  }
  const auto first = static_cast<std::uint64_t>(offset);
  const auto count = static_cast<std::uint64_t>(size);
  // Written as a subtraction so that offset plus size cannot overflow. With 10 bytes, offset 8 and
  // size 3, 3 exceeds the 2 bytes left and the call raises.
  if (first > length || count > length - first) {
    throw std::out_of_range("XOR range of " + std::to_string(size) + " bytes at offset " +
                            std::to_string(offset) + " runs past the end of " + std::to_string(length) +
                            " bytes");
  }
  XorRun(data + first, static_cast<std::size_t>(count), key, key_length);
}

base::Bytes& TextXor(base::Bytes& data, std::string_view secret_key) {
  const base::Bytes key = base::AsciiBytes(secret_key);
  CheckedXor(data.data(), data.size(), 0, static_cast<std::int64_t>(data.size()), key.data(), key.size());
  return data;
}

base::Bytes Seal(base::ByteSpan body, const std::string& header) {
  const auto keys = GlobalSnapshot().load();
  const base::Bytes cipher = AesEncrypt(body, keys->bytes, AesMode::ECB, keys->iv);
  base::Bytes out;
  out.reserve(header.size() + cipher.size());
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), cipher.begin(), cipher.end());
  return out;
}

base::Bytes Open(base::ByteSpan bytes, std::size_t header_length) {
  const auto keys = GlobalSnapshot().load();
  return AesDecrypt(bytes.subspan(header_length), keys->bytes, AesMode::ECB, keys->iv);
}

base::Bytes OpenXor(base::ByteSpan bytes, std::size_t header_length) {
  const auto keys = GlobalSnapshot().load();
  base::Bytes body(bytes.begin() + static_cast<std::ptrdiff_t>(header_length), bytes.end());
  CheckedXor(body.data(), body.size(), 0, static_cast<std::int64_t>(body.size()), keys->bytes.data(),
             keys->bytes.size());
  return body;
}

}  // namespace

void Crypt::Configure(const CryptSettings& settings) {
  settings.Validate();
  auto keys = MakeGlobalKeys(settings);
  auto net_key = MakeNetKey(settings.NetMsgKey, base::AsciiBytes(settings.NetMsgKey));
  GlobalSnapshot().store(std::move(keys));
  NetKeySnapshot().store(std::move(net_key));
}

Crypt::State Crypt::Save() {
  State state;
  state.global_keys_ = GlobalSnapshot().load();
  state.net_key_ = NetKeySnapshot().load();
  state.header_ = HeaderSnapshot().load();
  return state;
}

void Crypt::Restore(const State& state) noexcept {
  GlobalSnapshot().store(std::static_pointer_cast<const GlobalKeys>(state.global_keys_));
  NetKeySnapshot().store(std::static_pointer_cast<const NetKey>(state.net_key_));
  HeaderSnapshot().store(state.header_);
}

std::string Crypt::LuaHeadName() {
  return *HeaderSnapshot().load();
}

void Crypt::LuaHeadName(std::string_view header) {
  if (header.empty()) {
    throw std::invalid_argument("LuaHeadName must not be empty");
  }
  if (!base::IsAscii(header)) {
    throw std::invalid_argument("LuaHeadName must be ASCII text");
  }
  HeaderSnapshot().store(std::make_shared<const std::string>(header));
}

std::string Crypt::ABPassWord() {
  return GlobalSnapshot().load()->text;
}

base::SharedBytes Crypt::GlobalKey() {
  auto keys = GlobalSnapshot().load();
  return base::SharedBytes(keys, &keys->bytes);
}

std::string Crypt::NetMsgKey() {
  return NetKeySnapshot().load()->text;
}

void Crypt::NetMsgKey(std::string_view key) {
  NetKeySnapshot().store(MakeNetKey(std::string(key), base::AsciiBytes(key)));
}

base::SharedBytes Crypt::NetMsgKeyBytes() {
  auto key = NetKeySnapshot().load();
  return base::SharedBytes(key, &key->bytes);
}

void Crypt::NetMsgKeyBytes(base::ByteSpan key) {
  NetKeySnapshot().store(MakeNetKey(base::AsciiText(key), base::Bytes(key.begin(), key.end())));
}

base::Bytes Crypt::AESEncrypt(std::string_view Data, std::string_view password) {
  return AESEncrypt(base::ByteSpan(reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size()),
                    password);
}

base::Bytes Crypt::AESEncrypt(base::ByteSpan toEncryptArray, std::string_view password) {
  return AesEncrypt(toEncryptArray, base::AsciiBytes(password), AesMode::ECB, GlobalSnapshot().load()->iv);
}

base::Bytes Crypt::AESDecrypt(base::ByteSpan toEncryptArray, std::string_view password) {
  return AesDecrypt(toEncryptArray, base::AsciiBytes(password), AesMode::ECB, GlobalSnapshot().load()->iv);
}

base::Bytes Crypt::AesEncryptByMode(std::string_view str, base::ByteSpan key, int mode) {
  return AesEncryptByMode(base::ByteSpan(reinterpret_cast<const std::uint8_t*>(str.data()), str.size()), key,
                          mode);
}

base::Bytes Crypt::AesEncryptByMode(base::ByteSpan data, base::ByteSpan key, int mode) {
  return AesEncrypt(data, key, CheckAesMode(mode), GlobalSnapshot().load()->iv);
}

base::Bytes Crypt::AesDecryptByMode(base::ByteSpan data, base::ByteSpan key, int mode) {
  return AesDecrypt(data, key, CheckAesMode(mode), GlobalSnapshot().load()->iv);
}

base::Bytes& Crypt::TextEncrypt2(base::Bytes& data, std::string_view secretKey) {
  return TextXor(data, secretKey);
}

base::Bytes& Crypt::TextDecrypt2(base::Bytes& data, std::string_view secretKey) {
  return TextXor(data, secretKey);
}

base::Bytes& Crypt::XorEncryptDecrypt(base::Bytes& data, std::int64_t offset, std::int64_t size,
                                      base::ByteSpan key) {
  CheckedXor(data.data(), data.size(), offset, size, key.data(), key.size());
  return data;
}

void Crypt::XorEncryptDecrypt(std::span<std::uint8_t> data, std::int64_t offset, std::int64_t size,
                              base::ByteSpan key) {
  CheckedXor(data.data(), data.size(), offset, size, key.data(), key.size());
}

void Crypt::XorEncryptDecrypt(std::uint8_t* data, std::size_t length, std::int64_t offset, std::int64_t size,
                              const std::uint8_t* key, std::size_t key_length) {
  CheckedXor(data, length, offset, size, key, key_length);
}

std::string Crypt::EnMD5(std::string_view text) {
  return base::Md5::Hex(text, base::HexCase::Upper);
}

std::int32_t Crypt::BDKRHash32(base::ByteSpan data) noexcept {
  return BDKRHash32(data.data(), data.size());
}

std::int32_t Crypt::BDKRHash32(const std::uint8_t* data, std::size_t length) noexcept {
  // Masking to 31 bits after every step equals working modulo 2^31 all along,
  // so blocks of bytes can be folded in with precomputed powers of 131: the
  // products inside a block do not wait for each other.
  constexpr std::size_t kBlock = 16;
  // Entry i holds 131 to the power i, computed at compile time. Unsigned wrap-around at 2^32 does
  // no harm, because 2^31 divides it and the low 31 bits stay right.
  constexpr auto kPowers = [] {
    std::array<std::uint32_t, kBlock + 1> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i <= kBlock; ++i) {
      powers[i] = powers[i - 1] * 131u;
    }
    return powers;
  }();
  std::uint32_t h = 0;
  std::size_t at = 0;
  for (; at + kBlock <= length; at += kBlock) {
    std::uint32_t block = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      // The first byte of a block takes the highest power, 131^15, and the last takes 131^0, just
      // as the byte-by-byte loop would weight them.
      block += data[at + i] * kPowers[kBlock - 1 - i];
    }
    // Moves the earlier hash up by 16 bytes' worth of multiplications before the block is added.
    h = h * kPowers[kBlock] + block;
  }
  // Handles the last 0 to 15 bytes one at a time: the bytes 1, 2 give 1 * 131 + 2 = 133.
  for (; at < length; ++at) {
    h = h * 131u + data[at];
  }
  // One mask at the end suffices, and it clears the sign bit, so the result is never negative.
  return static_cast<std::int32_t>(h & 0x7FFFFFFFu);
}

bool Crypt::IsSealed(base::ByteSpan bytes) {
  return StartsWithHeader(bytes, *HeaderSnapshot().load());
}

base::Bytes Crypt::EncryptLuaScripts(base::ByteSpan bytes) {
  const auto header = HeaderSnapshot().load();
  if (StartsWithHeader(bytes, *header)) {
    return base::Bytes(bytes.begin(), bytes.end());
  }
  return Seal(bytes, *header);
}

base::Bytes Crypt::EncryptLuaScripts(base::Bytes&& bytes) {
  const auto header = HeaderSnapshot().load();
  if (StartsWithHeader(bytes, *header)) {
    return std::move(bytes);
  }
  return Seal(bytes, *header);
}

base::Bytes Crypt::DecryptLuaScripts(base::ByteSpan bytes) {
  const auto header = HeaderSnapshot().load();
  if (!StartsWithHeader(bytes, *header)) {
    return base::Bytes(bytes.begin(), bytes.end());
  }
  return Open(bytes, header->size());
}

base::Bytes Crypt::DecryptLuaScripts(base::Bytes&& bytes) {
  const auto header = HeaderSnapshot().load();
  if (!StartsWithHeader(bytes, *header)) {
    return std::move(bytes);
  }
  return Open(bytes, header->size());
}

base::Bytes Crypt::EncryptLuaScripts2(base::Bytes& bytes) {
  const auto header = HeaderSnapshot().load();
  if (StartsWithHeader(bytes, *header)) {
    return bytes;
  }
  const auto keys = GlobalSnapshot().load();
  CheckedXor(bytes.data(), bytes.size(), 0, static_cast<std::int64_t>(bytes.size()), keys->bytes.data(),
             keys->bytes.size());
  base::Bytes out;
  out.reserve(header->size() + bytes.size());
  out.insert(out.end(), header->begin(), header->end());
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

base::Bytes Crypt::DecryptLuaScripts2(base::ByteSpan bytes) {
  const auto header = HeaderSnapshot().load();
  if (!StartsWithHeader(bytes, *header)) {
    return base::Bytes(bytes.begin(), bytes.end());
  }
  return OpenXor(bytes, header->size());
}

base::Bytes Crypt::DecryptLuaScripts2(base::Bytes&& bytes) {
  const auto header = HeaderSnapshot().load();
  if (!StartsWithHeader(bytes, *header)) {
    return std::move(bytes);
  }
  return OpenXor(bytes, header->size());
}

std::string Crypt::EncryptLuaScriptsStr(std::string_view str) {
  base::Bytes bytes = base::StringBytes(str);
  return base::BytesString(EncryptLuaScripts2(bytes));
}

std::string Crypt::DecryptLuaScriptsStr(std::string_view str) {
  return base::BytesString(DecryptLuaScripts2(base::StringBytes(str)));
}

Crypt::EnvelopeStream::EnvelopeStream(Body body, Direction direction)
    : direction_(direction), header_(*HeaderSnapshot().load()) {
  const auto keys = GlobalSnapshot().load();
  if (body == Body::Aes) {
    aes_.emplace(
        keys->bytes, AesMode::ECB, keys->iv,
        direction == Direction::Seal ? AesStream::Direction::Encrypt : AesStream::Direction::Decrypt);
  } else {
    key_ = keys->bytes;
    rotated_key_.resize(key_.size());
  }
  header_left_ = direction == Direction::Open ? header_.size() : 0;
}

std::size_t Crypt::EnvelopeStream::Room(std::size_t size) const {
  return header_.size() + AesStream::Room(size);
}

std::size_t Crypt::EnvelopeStream::PutHeader(std::span<std::uint8_t> out) {
  if (direction_ != Direction::Seal || header_done_) {
    return 0;
  }
  header_done_ = true;
  std::copy(header_.begin(), header_.end(), out.begin());
  return header_.size();
}

std::size_t Crypt::EnvelopeStream::Update(base::ByteSpan piece, std::span<std::uint8_t> out) {
  if (out.size() < Room(piece.size())) {
    throw std::length_error("envelope: output room of " + std::to_string(out.size()) +
                            " bytes for a piece of " + std::to_string(piece.size()));
  }
  const std::size_t dropped = std::min(header_left_, piece.size());
  header_left_ -= dropped;
  piece = piece.subspan(dropped);
  const std::size_t header = PutHeader(out);
  out = out.subspan(header);
  if (aes_) {
    return header + aes_->Update(piece, out);
  }
  std::copy(piece.begin(), piece.end(), out.begin());
  if (!piece.empty()) {
    // The key turned so that index 0 falls on this piece's first byte.
    std::rotate_copy(key_.begin(), key_.begin() + static_cast<std::ptrdiff_t>(key_at_), key_.end(),
                     rotated_key_.begin());
    CheckedXor(out.data(), piece.size(), 0, static_cast<std::int64_t>(piece.size()), rotated_key_.data(),
               rotated_key_.size());
    key_at_ = (key_at_ + piece.size()) % key_.size();
  }
  return header + piece.size();
}

std::size_t Crypt::EnvelopeStream::Finish(std::span<std::uint8_t> out) {
  if (out.size() < Room(0)) {
    throw std::length_error("envelope: output room of " + std::to_string(out.size()) + " bytes for the end");
  }
  const std::size_t header = PutHeader(out);
  return header + (aes_ ? aes_->Finish(out.subspan(header)) : 0);
}

}  // namespace Brem

/*
 * Encrypts request text with AES-CBC behind a four-byte hash of the cipher text, and decrypts
 * replies that are cipher text alone. The two directions are therefore not mirror images: the
 * output of MarshalHttpData must lose its first four bytes before UnmarshalHttpData can read it.
 * Game configuration takes the reply path with the global key.
 */
#include "net/http_utils.hpp"

#include <exception>

#include "net/aes.hpp"
#include "net/crypt.hpp"
#include "platform/framework/log.hpp"

namespace Brem {

namespace {

// How the failure log names the data and key objects: their type, never their
// bytes.
constexpr std::string_view kBytesTypeName = "Byte[]";

}  // namespace

base::Bytes HttpUtils::MarshalHttpData(std::string_view inData, std::optional<base::ByteSpan> key) {
  // The snapshot stays in a local for the whole call because the span below is just a view of its
  // bytes.
  const base::SharedBytes net_key = key ? nullptr : Crypt::NetMsgKeyBytes();
  const base::ByteSpan used = key ? *key : base::ByteSpan(*net_key);
  const base::ByteSpan plain(reinterpret_cast<const std::uint8_t*>(inData.data()), inData.size());
  const base::Bytes cipher = Crypt::AesEncryptByMode(plain, used, static_cast<int>(AesMode::CBC));
  const auto hash = static_cast<std::uint32_t>(Crypt::BDKRHash32(cipher));
  base::Bytes out;
  out.reserve(4 + cipher.size());
  // Most significant byte first: a hash of 0x01020304 goes out as 01 02 03 04.
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(hash >> shift));
  }
  out.insert(out.end(), cipher.begin(), cipher.end());
  return out;
}

std::string HttpUtils::UnmarshalHttpData(base::ByteSpan data, std::optional<base::ByteSpan> key) {
  try {
    // A snapshot is taken for a missing or an empty key, so *key is read below just when it holds
    // bytes.
    const base::SharedBytes net_key = key && !key->empty() ? nullptr : Crypt::NetMsgKeyBytes();
    const base::ByteSpan used = net_key ? base::ByteSpan(*net_key) : *key;
    const base::Bytes plain = Crypt::AesDecryptByMode(data, used, static_cast<int>(AesMode::CBC));
    return std::string(plain.begin(), plain.end());
  } catch (const std::exception& error) {
    std::string line = "aes decrypt exception:";
    line += error.what();
    line += ",data:";
    line += kBytesTypeName;
    line += ",key";
    line += kBytesTypeName;
    framework::Log::Error(line);
    return {};
  }
}

std::string HttpUtils::UnmarshalGameCfg(base::ByteSpan data) {
  const base::SharedBytes global_key = Crypt::GlobalKey();
  return UnmarshalHttpData(data, base::ByteSpan(*global_key));
}

}  // namespace Brem

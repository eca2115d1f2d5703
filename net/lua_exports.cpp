/*
 * Publishes the crypto, HTTP and URL-escaping helpers to Lua as three static classes. The exports
 * are captureless lambdas that adapt script values to the C++ signatures and forward to Crypt,
 * HttpUtils or WebUtility. RegisterNetExports runs the two registration functions, and this unit
 * keeps no state of its own.
 */
#include "net/lua_exports.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/crypt.hpp"
#include "net/http_utils.hpp"
#include "net/web_utility.hpp"
#include "platform/scripting/class_builder.hpp"

namespace Brem {

namespace {

// Byte arrays reach scripts as Lua strings, so the text and byte forms of an
// operation are one export taking the string's bytes as they are. Operations
// that change an array in place hand the changed copy back.
Bytes Copy(const SharedBytes& bytes) {
  // A null pointer becomes an empty array. The script gets its own copy, so changing it leaves the
  // shared key bytes alone.
  return bytes ? *bytes : Bytes{};
}

// ABPassWord and GlobalKey are registered with a getter alone, while LuaHeadName, NetMsgKey and
// NetMsgKeyBytes also accept assignment. Exports that take Bytes by value give Crypt a private
// array to edit, so the caller's data is untouched. BDKRHash32 answers 0 for nil.
void RegisterCrypt() {
  scripting::StaticClass("Brem.Crypt")
      .StaticProperty(
          "LuaHeadName", [] { return Crypt::LuaHeadName(); },
          [](const std::string& header) { Crypt::LuaHeadName(header); })
      .StaticProperty("ABPassWord", [] { return Crypt::ABPassWord(); })
      .StaticProperty("GlobalKey", [] { return Copy(Crypt::GlobalKey()); })
      .StaticProperty(
          "NetMsgKey", [] { return Crypt::NetMsgKey(); },
          [](const std::string& key) { Crypt::NetMsgKey(key); })
      .StaticProperty(
          "NetMsgKeyBytes", [] { return Copy(Crypt::NetMsgKeyBytes()); },
          [](const Bytes& key) { Crypt::NetMsgKeyBytes(key); })
      .Static("AESEncrypt",
              [](const Bytes& data, const std::string& password) {
                // The password is text here, while the ByMode pair takes the key as raw bytes and
                // the mode as a plain integer, the same form HttpUtils produces when it casts
                // AesMode::CBC to int.
                return Crypt::AESEncrypt(ByteSpan(data), password);
              })
      .Static("AESDecrypt", [](const Bytes& data,
                               const std::string& password) { return Crypt::AESDecrypt(data, password); })
      .Static("AesEncryptByMode", [](const Bytes& data, const Bytes& key,
                                     int mode) { return Crypt::AesEncryptByMode(ByteSpan(data), key, mode); })
      .Static("AesDecryptByMode", [](const Bytes& data, const Bytes& key,
                                     int mode) { return Crypt::AesDecryptByMode(data, key, mode); })
      .Static("TextEncrypt2",
              [](Bytes data, const std::string& secretKey) { return Crypt::TextEncrypt2(data, secretKey); })
      .Static("TextDecrypt2",
              [](Bytes data, const std::string& secretKey) { return Crypt::TextDecrypt2(data, secretKey); })
      .Static("XorEncryptDecrypt",
              [](std::optional<Bytes> data, std::int64_t offset, std::int64_t size,
                 const Bytes& key) -> std::optional<Bytes> {
                // Data of nil comes back as nil instead of raising an error; offset, size and key
                // are then not looked at.
                if (!data) {
                  return std::nullopt;
                }
                return Crypt::XorEncryptDecrypt(*data, offset, size, key);
              })
      .Static("EnMD5", [](const std::string& text) { return Crypt::EnMD5(text); })
      .Static("BDKRHash32",
              [](const std::optional<Bytes>& data) { return data ? Crypt::BDKRHash32(ByteSpan(*data)) : 0; })
      .Static("EncryptLuaScripts", [](Bytes bytes) { return Crypt::EncryptLuaScripts(std::move(bytes)); })
      .Static("DecryptLuaScripts", [](Bytes bytes) { return Crypt::DecryptLuaScripts(std::move(bytes)); })
      .Static("EncryptLuaScripts2", [](Bytes bytes) { return Crypt::EncryptLuaScripts2(bytes); })
      .Static("DecryptLuaScripts2", [](Bytes bytes) { return Crypt::DecryptLuaScripts2(std::move(bytes)); })
      .Static("EncryptLuaScriptsStr", [](const std::string& str) { return Crypt::EncryptLuaScriptsStr(str); })
      .Static("DecryptLuaScriptsStr",
              [](const std::string& str) { return Crypt::DecryptLuaScriptsStr(str); });
}

// The key has a default, so a script may leave it out or pass nil; both reach the lambdas as an
// empty optional.
void RegisterHttp() {
  // A missing key (nil) means the network message key.
  scripting::StaticClass("Brem.HttpUtils")
      .Static(
          "MarshalHttpData",
          [](const std::string& inData, const std::optional<Bytes>& key) {
            // Only nil selects the one-argument call. An empty string is a present key: it is
            // passed on as an empty span and refused there.
            return key ? HttpUtils::MarshalHttpData(inData, ByteSpan(*key))
                       : HttpUtils::MarshalHttpData(inData);
          },
          scripting::Defaults(std::optional<Bytes>()))
      .Static(
          "UnmarshalHttpData",
          [](const Bytes& data, const std::optional<Bytes>& key) {
            // Here an empty string and nil end alike, since UnmarshalHttpData replaces an empty
            // key with the network message key bytes.
            return key ? HttpUtils::UnmarshalHttpData(data, ByteSpan(*key))
                       : HttpUtils::UnmarshalHttpData(data);
          },
          scripting::Defaults(std::optional<Bytes>()))
      .Static("UnmarshalGameCfg", [](const Bytes& data) { return HttpUtils::UnmarshalGameCfg(data); });
  // Both functions work on the bytes of the Lua string, so text that is not valid UTF-8 can be
  // escaped too.
  scripting::StaticClass("Brem.WebUtility")
      .Static("EscapeString", [](const std::string& text) { return WebUtility::EscapeString(text); })
      .Static("UnescapeString", [](const std::string& text) { return WebUtility::UnescapeString(text); });
}

}  // namespace

void RegisterNetExports() {
  RegisterCrypt();
  RegisterHttp();
}

}  // namespace Brem

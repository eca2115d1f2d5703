/*
 * Builds key settings from a JSON object, a key file or environment variables. Each loader takes a
 * base by value, overwrites the members it finds and validates the finished result, so sources can
 * be layered by passing one loader's result as the next one's base, the later source winning. A
 * key file is parsed and then handed to the JSON loader. The loaders just return a value; putting
 * it in force is a separate step.
 */
#include "net/crypt_settings.hpp"

#include <cstdlib>
#include <system_error>

#include <nlohmann/json.hpp>

#include "net/crypt_error.hpp"
#include "platform/base/files.hpp"
#include "platform/base/hex.hpp"
#include "platform/base/json_text.hpp"
#include "platform/base/text_encoding.hpp"

namespace Brem {

namespace {

// The ASCII test comes first so that size(), a byte count, is also the character count the second
// message reports. The three lengths are the key sizes of AES-128, AES-192 and AES-256.
void CheckKey(std::string_view name, const std::string& key) {
  if (!base::IsAscii(key)) {
    throw CryptError("crypt setting \"" + std::string(name) + "\" must be ASCII text");
  }
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
    throw CryptError("crypt setting \"" + std::string(name) +
                     "\" must be 16, 24 or 32 characters long, not " + std::to_string(key.size()));
  }
}

// A missing member yields the fallback, but a member present with another type, null included, is
// refused rather than treated as missing.
std::string TextMember(const nlohmann::ordered_json& section, const char* name, std::string fallback) {
  const auto found = section.find(name);
  if (found == section.end()) {
    return fallback;
  }
  if (!found->is_string()) {
    throw CryptError(std::string("crypt setting \"") + name + "\" must be a string");
  }
  return found->get<std::string>();
}

}  // namespace

void CryptSettings::Validate() const {
  CheckKey("globalKey", GlobalKey);
  CheckKey("netMsgKey", NetMsgKey);
}

AesIv CryptSettings::ParseIv(std::string_view hex) {
  AesIv iv{};
  if (hex.size() != iv.size() * 2) {
    throw CryptError("crypt setting \"iv\" must be 32 hexadecimal digits");
  }
  // The length check keeps 2 * i + 1 in range: the last pass, i = 15, reads digits 30 and 31.
  for (std::size_t i = 0; i < iv.size(); ++i) {
    const int high = base::HexDigitValue(hex[2 * i]);
    const int low = base::HexDigitValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) {
      throw CryptError("crypt setting \"iv\" must be 32 hexadecimal digits");
    }
    // The first digit is the high half: "1F" gives 1 * 16 + 15 = 31.
    iv[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return iv;
}

CryptSettings CryptSettings::FromJson(const nlohmann::ordered_json& section, CryptSettings base) {
  if (!section.is_object()) {
    throw CryptError("crypt settings must be a JSON object");
  }
  // The current key is moved in as the fallback and comes back as the result when the member is
  // missing, so the base value survives.
  base.GlobalKey = TextMember(section, "globalKey", std::move(base.GlobalKey));
  base.NetMsgKey = TextMember(section, "netMsgKey", std::move(base.NetMsgKey));
  // The stored vector is bytes, not text, and cannot serve as a fallback, so presence is tested
  // first.
  if (section.contains("iv")) {
    base.Iv = ParseIv(TextMember(section, "iv", {}));
  }
  base.Validate();
  return base;
}

CryptSettings CryptSettings::FromJson(const nlohmann::ordered_json& section) {
  return FromJson(section, CryptSettings{});
}

CryptSettings CryptSettings::FromKeyFile(const std::filesystem::path& path, CryptSettings base) {
  std::string text;
  try {
    text = base::ReadFileText(path);
  } catch (const std::system_error&) {
    throw CryptError("cannot read key file " + path.string());
  }
  nlohmann::ordered_json json;
  try {
    json = base::ParseOrderedJson(text);
  } catch (const base::JsonTextError& error) {
    // The message gives the place only, never the key bytes near it.
    throw CryptError("key file " + path.string() + ": " + error.what());
  }
  try {
    return FromJson(json, std::move(base));
  } catch (const CryptError& error) {
    throw CryptError("key file " + path.string() + ": " + error.what());
  }
}

CryptSettings CryptSettings::FromKeyFile(const std::filesystem::path& path) {
  return FromKeyFile(path, CryptSettings{});
}

CryptSettings CryptSettings::FromEnvironment(CryptSettings base) {
  // A variable set to empty text still counts as set: an empty key then fails Validate instead of
  // leaving the base key in place.
  if (const char* value = std::getenv(kGlobalKeyVariable)) {
    base.GlobalKey = value;
  }
  if (const char* value = std::getenv(kNetMsgKeyVariable)) {
    base.NetMsgKey = value;
  }
  if (const char* value = std::getenv(kIvVariable)) {
    base.Iv = ParseIv(value);
  }
  base.Validate();
  return base;
}

CryptSettings CryptSettings::FromEnvironment() {
  return FromEnvironment(CryptSettings{});
}

}  // namespace Brem

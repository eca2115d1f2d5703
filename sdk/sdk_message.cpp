#include "sdk/sdk_message.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/json_text.hpp"

namespace {

bool LooksLikeCredential(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::array<std::string_view, 5> kWords{"token", "secret", "password", "ticket", "session"};
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view word) { return key.find(word) != std::string::npos; });
}

// True when something was replaced.
bool Redact(nlohmann::ordered_json& value) {
  bool redacted = false;
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (LooksLikeCredential(key) && !member.is_null()) {
        member = "***";
        redacted = true;
      } else {
        redacted = Redact(member) || redacted;
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) {
      redacted = Redact(element) || redacted;
    }
  }
  return redacted;
}

}  // namespace

SdkMessage ReadSdkMessage(std::string_view msg) {
  const auto json = base::ParseOrderedJson(msg);
  if (!json.is_object()) {
    throw SdkMessageError("the message is not a JSON object");
  }
  const auto type = json.find("msgType");
  if (type == json.end()) {
    throw SdkMessageError("the message has no msgType");
  }
  SdkMessage message;
  if (type->is_number_integer()) {
    const std::optional<std::int32_t> value = base::JsonInt32(*type);
    if (!value) {
      throw SdkMessageError("msgType " + type->dump() + " is out of range");
    }
    message.msg_type = *value;
  } else if (type->is_string()) {
    const auto& text = type->get_ref<const std::string&>();
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, message.msg_type);
    if (text.empty() || error != std::errc() || stop != end) {
      throw SdkMessageError("msgType " + type->dump() + " is not a decimal integer");
    }
  } else {
    throw SdkMessageError("msgType " + type->dump() + " is not a decimal integer");
  }
  if (const auto name = json.find("name"); name != json.end() && name->is_string()) {
    message.name = name->get<std::string>();
  }
  return message;
}

std::string RedactSdkMessage(std::string_view msg) {
  nlohmann::ordered_json json;
  try {
    json = base::ParseOrderedJson(msg);
  } catch (const base::JsonTextError&) {
    return std::string(msg);
  }
  if (!Redact(json)) {
    return std::string(msg);
  }
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

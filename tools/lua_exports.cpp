#include "tools/lua_exports.hpp"

#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/callback.hpp"
#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/lua_value.hpp"
#include "platform/scripting/native_object.hpp"
#include "tools/lit_json_helper.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {

// The environment may be gone by the time a lookup completes; its callback is
// then dropped.
bool EnvironmentAlive(const scripting::LuaValue& function) {
  const auto* reference = function.Reference();
  return reference != nullptr && reference->anchor && reference->anchor->state != nullptr;
}

void GetIpAddressForScript(const std::string& host, const std::optional<scripting::LuaValue>& callback) {
  if (!callback || callback->IsNil()) {
    Tools::GetIpAddress(host);
    return;
  }
  if (!callback->IsFunction()) {
    throw std::invalid_argument("GetIpAddress: the callback must be a function or nil");
  }
  Tools::GetIpAddress(host, [function = *callback](std::optional<boost::asio::ip::address> address) {
    if (!EnvironmentAlive(function)) {
      return;
    }
    if (address) {
      function.Call(address->to_string());
    } else {
      function.Call(scripting::LuaValue());
    }
  });
}

// Addresses travel to scripts as their text.
std::vector<std::string> AddressTexts(const IPHostEntry& entry) {
  std::vector<std::string> texts;
  texts.reserve(entry.AddressList.size());
  for (const auto& address : entry.AddressList) {
    texts.push_back(address.to_string());
  }
  return texts;
}

void SetAddresses(IPHostEntry& entry, const std::vector<std::string>& texts) {
  std::vector<boost::asio::ip::address> addresses;
  addresses.reserve(texts.size());
  for (const auto& text : texts) {
    boost::system::error_code error;
    addresses.push_back(boost::asio::ip::make_address(text, error));
    if (error) {
      throw std::invalid_argument("\"" + text + "\" is not an IP address");
    }
  }
  entry.AddressList = std::move(addresses);
}

void RegisterHostEntry() {
  scripting::Class<IPHostEntry>("Brem.IPHostEntry")
      .Constructor<>()
      .Field("HostName", &IPHostEntry::HostName)
      .Field("Aliases", &IPHostEntry::Aliases)
      .Property("AddressList", &AddressTexts, &SetAddresses);
}

// The generic read: the type stands for the type argument, so it comes after
// the text, unlike the typed form that always refuses.
scripting::LuaValue ToObjectOfType(const std::string& json, const scripting::LuaValue& type) {
  if (type.As<const scripting::TypeInfo*>() == nullptr) {
    throw std::invalid_argument("ToObject: the type must be a class table");
  }
  scripting::LuaResults made = type.Call();
  if (made.None()) {
    throw std::invalid_argument("ToObject: the type's constructor returned nothing");
  }
  const auto record = made.As<scripting::NativeObject>();
  LitJsonHelper::Fill(*record.type, record.object, json);
  return made[0];
}

void RegisterJsonHelper() {
  scripting::StaticClass("Brem.LitJsonHelper")
      .Static("ToJson",
              [](const scripting::NativeObject& obj) { return LitJsonHelper::ToJson(*obj.type, obj.object); })
      .Static("ToObject", &ToObjectOfType)
      .Static("ToObject", [](const scripting::TypeInfo* objectType, const std::string& json) {
        LitJsonHelper::ToObject(objectType, json);
      });
}


// --- Time, number and text formatting, and scene helpers. Date-times cross
// as seconds since 1970.
void AddFormattingMembers(scripting::StaticClass& tools) {
  using DateTime = Tools::DateTime;
  const auto seconds = [](DateTime date) { return Tools::SecondsSince1970(date); };
  tools.Static("HumanizeTimeString", &Tools::HumanizeTimeString)
      .Static("HumanizeNumber", &Tools::HumanizeNumber)
      .Static(
          "NumberFormatTo3", [](std::int64_t num, const std::string& sp) { return Tools::NumberFormatTo3(num, sp); },
          scripting::Defaults(std::string(",")))
      .Static("GetUtcDay", &Tools::GetUtcDay)
      .Static("GetDeltaMinutes", [](double origin) { return Tools::GetDeltaMinutes(Tools::DateTimeFromSeconds(origin)); })
      .Static("GetDeltaHours", [](double origin) { return Tools::GetDeltaHours(Tools::DateTimeFromSeconds(origin)); })
      .Static("GetDeltaDay", [](double origin) { return Tools::GetDeltaDay(Tools::DateTimeFromSeconds(origin)); })
      .Static(
          "GetDateTimeByUtcMilliseconds",
          [seconds](std::int64_t utcTime, std::int32_t zone) {
            return seconds(Tools::GetDateTimeByUtcMilliseconds(utcTime, zone));
          },
          scripting::Defaults(std::int32_t{0}))
      .Static(
          "GetDateTimeByUtcSeconds",
          [seconds](double unixTimeStamp, std::int32_t zone) {
            return seconds(Tools::GetDateTimeByUtcSeconds(unixTimeStamp, zone));
          },
          scripting::Defaults(std::int32_t{0}))
      .Static("GetUtcMilliseconds", [] { return Tools::GetUtcMilliseconds(); })
      .Static("GetUtcMilliseconds",
              [](double date) { return Tools::GetUtcMilliseconds(Tools::DateTimeFromSeconds(date)); })
      .Static("GetUtcSeconds", [] { return Tools::GetUtcSeconds(); })
      .Static("GetUtcSeconds", [](double date) { return Tools::GetUtcSeconds(Tools::DateTimeFromSeconds(date)); })
      .Static("ToTitleCase", [](const std::string& word) { return Tools::ToTitleCase(word); })
      .Static("ToSentenceCase", [](const std::string& str) { return Tools::ToSentenceCase(str); })
      .Static("IsNumber",
              [](const std::optional<std::string>& str) {
                return Tools::IsNumber(str ? std::optional<std::string_view>(*str) : std::nullopt);
              })
      .Static("Match",
              [](const std::string& find, const std::string& pattern) { return Tools::Match(find, pattern); })
      .Static(
          "IsContains",
          [](const std::optional<std::string>& numberStr, const std::string& testValue, const std::string& sp) {
            if (sp.size() != 1) {
              throw std::invalid_argument("IsContains: the separator must be one character");
            }
            return Tools::IsContains(numberStr ? std::optional<std::string_view>(*numberStr) : std::nullopt,
                                     testValue, sp[0]);
          },
          scripting::Defaults(std::string(",")))
      .Static("FormatToAssetUrl", [](const std::string& filePath) { return Tools::FormatToAssetUrl(filePath); });
}
}  // namespace

void RegisterToolsExports() {
  scripting::RegisterOnce([] {
    RegisterHostEntry();
    RegisterJsonHelper();
    scripting::StaticClass tools("Brem.Tools");
    tools
        // A script's stream is its bytes: the whole string, from its start.
        .Static("MD5_Stream",
                [](const std::string& bytes) {
                  std::istringstream stream(bytes);
                  return Tools::MD5_Stream(stream);
                })
        .Static("MD5_File", &Tools::MD5_File)
        .Static("MD5_bytes", [](const std::string& str) { return Tools::MD5_bytes(str); })
        .Static("MD5_16bit", [](const std::string& str) { return Tools::MD5_16bit(str); })
        .Static("WalkDirectory",
                [](const std::string& dirpath, const std::string& suffix,
                   const engine::Callback<bool(const std::string&)>& action) {
                  Tools::WalkDirectory(dirpath, suffix,
                                       [&action](const std::string& path) { return action(path); });
                })
        .Static("HasWriteAccessToFolder", &Tools::HasWriteAccessToFolder)
        .Static("GetInternetAbility", &Tools::GetInternetAbility)
        .Static("IsInternetReachable", &Tools::IsInternetReachable)
        .Static("IsWifi", &Tools::IsWifi)
        .Static("GetIpAddressFromIpHostEntry",
                [](const IPHostEntry& entry) -> std::optional<std::string> {
                  const auto address = Tools::GetIpAddressFromIpHostEntry(entry);
                  return address ? std::optional<std::string>(address->to_string()) : std::nullopt;
                })
        .Static("GetIpAddress", &GetIpAddressForScript,
                scripting::Defaults(std::optional<scripting::LuaValue>()))
        .Static("FindType", [](const std::string& name) { return Tools::FindType(name); })
        .Static("FindShader", &Tools::FindShader)
        .Static("CreateArrayInstance", &Tools::CreateArrayInstance)
        .Static("HandheldVibrate", &Tools::HandheldVibrate);
    AddFormattingMembers(tools);
  });
}

}  // namespace Brem

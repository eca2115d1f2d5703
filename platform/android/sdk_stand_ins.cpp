#include "platform/android/sdk_stand_ins.hpp"

#include <chrono>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/android/message_routes.hpp"
#include "platform/engine/report.hpp"

namespace android {

namespace {

// Request codes the stand-in answers.
constexpr std::int32_t kGetInfo = 6;
constexpr std::int32_t kShowRewardAd = 31;
constexpr std::int32_t kIsRewardAdLoaded = 32;
constexpr std::int32_t kCanContinueRun = 39;

[[noreturn]] void WrongType(std::string_view member, std::string_view expected) {
  throw std::runtime_error("project member sdk." + std::string(member) + " must be " + std::string(expected));
}

std::string Text(const nlohmann::ordered_json& section, std::string_view member, std::string fallback) {
  const auto found = section.find(member);
  if (found == section.end()) {
    return fallback;
  }
  if (!found->is_string()) {
    WrongType(member, "text");
  }
  return found->get<std::string>();
}

// Each entry is a JSON object sent as its text, a text sent as it stands, or
// {"afterMs": N, "message": object or text}.
std::vector<ScriptedMessage> Messages(const nlohmann::ordered_json& section, std::string_view member) {
  const auto found = section.find(member);
  if (found == section.end()) {
    return {};
  }
  if (!found->is_array()) {
    WrongType(member, "a list of messages");
  }
  std::vector<ScriptedMessage> messages;
  for (const auto& entry : *found) {
    ScriptedMessage message;
    const nlohmann::ordered_json* body = &entry;
    if (entry.is_object() && entry.contains("message")) {
      if (const auto delay = entry.find("afterMs"); delay != entry.end()) {
        if (!delay->is_number_unsigned() || delay->get<std::uint64_t>() > 60000) {
          WrongType(std::string(member) + "[].afterMs", "milliseconds from 0 to 60000");
        }
        message.delay = std::chrono::milliseconds(delay->get<std::uint64_t>());
      }
      body = &entry["message"];
    }
    if (body->is_string()) {
      message.text = body->get<std::string>();
    } else if (body->is_object()) {
      message.text = body->dump();
    } else {
      WrongType(std::string(member) + "[]", "a JSON object or a text");
    }
    messages.push_back(std::move(message));
  }
  return messages;
}

}  // namespace

SdkSettings SdkSettings::FromJson(const nlohmann::ordered_json& section) {
  SdkSettings settings;
  if (section.is_null()) {
    return settings;
  }
  if (!section.is_object()) {
    throw std::runtime_error("project member sdk must be an object");
  }
  settings.sdk_type = Text(section, "sdkType", settings.sdk_type);
  settings.channel = Text(section, "channel", settings.channel);
  settings.sub_channel = Text(section, "subChannel", settings.sub_channel);
  settings.service_host = Text(section, "serviceHost", settings.service_host);
  settings.can_continue = Text(section, "canContinue", settings.can_continue);
  if (const auto found = section.find("rewardAdLoaded"); found != section.end()) {
    if (!found->is_boolean()) {
      WrongType("rewardAdLoaded", "true or false");
    }
    settings.reward_ad_loaded = found->get<bool>();
  }
  settings.messages = Messages(section, "messages");
  settings.reward_ad_messages = Messages(section, "rewardAdMessages");
  return settings;
}

DeviceToolSettings DeviceToolSettings::FromJson(const nlohmann::ordered_json& section) {
  DeviceToolSettings settings;
  if (section.is_null() || !section.contains("deviceTool")) {
    return settings;
  }
  const auto& tool = section["deviceTool"];
  if (!tool.is_object()) {
    WrongType("deviceTool", "an object");
  }
  settings.android_id = Text(tool, "androidId", settings.android_id);
  settings.country_code = Text(tool, "countryCode", settings.country_code);
  return settings;
}

std::string SdkBridgeStandIn::CallStatic(std::string_view method, const std::vector<Argument>& arguments) {
  if (method == "initEngineMethodName") {
    {
      std::lock_guard lock(mutex_);
      target_object_ = ArgumentAt<std::string>(method, arguments, 0);
      target_method_ = ArgumentAt<std::string>(method, arguments, 1);
    }
    Send(settings_.messages);
    return {};
  }
  if (method == "getSdkTypeStr") {
    return settings_.sdk_type;
  }
  if (method == "callSDKFun") {
    return Request(ArgumentAt<std::int32_t>(method, arguments, 0), ArgumentAt<std::string>(method, arguments, 1));
  }
  throw std::runtime_error("the SDK bridge has no method " + std::string(method));
}

std::string SdkBridgeStandIn::Request(std::int32_t request, const std::string& parameter) {
  switch (request) {
    case kGetInfo:
      if (parameter == "YOL_GAME_CHANNEL") {
        return settings_.channel;
      }
      if (parameter == "YOL_GAME_SUB_CHANNEL") {
        return settings_.sub_channel;
      }
      if (parameter == "YOL_GAME_AUTHURL") {
        return settings_.service_host;
      }
      return {};
    case kShowRewardAd:
      Send(settings_.reward_ad_messages);
      return "true";
    case kIsRewardAdLoaded:
      return settings_.reward_ad_loaded ? "true" : "false";
    case kCanContinueRun:
      return settings_.can_continue;
    default:
      return {};
  }
}

void SdkBridgeStandIn::Send(std::vector<ScriptedMessage> messages) {
  if (messages.empty()) {
    return;
  }
  std::string object;
  std::string method;
  {
    std::lock_guard lock(mutex_);
    object = target_object_;
    method = target_method_;
  }
  if (!MessageRoutes::Send(object, method, std::move(messages))) {
    engine::ReportWarning("the SDK has no message target " + object + "." + method + "; its messages are dropped");
  }
}

std::string DeviceToolStandIn::CallStatic(std::string_view method, const std::vector<Argument>& arguments) {
  if (method == "GetAndroidID") {
    return settings_.android_id;
  }
  if (method == "GetCountryCode") {
    return settings_.country_code;
  }
  if (method == "RestartApplication") {
    engine::ReportWarning("a desktop application does not restart itself (code " +
                          std::to_string(ArgumentAt<std::int32_t>(method, arguments, 0)) + ")");
    return {};
  }
  throw std::runtime_error("the device tool has no method " + std::string(method));
}

void RegisterDesktopStandIns(const SdkSettings& sdk, const DeviceToolSettings& device_tool) {
  if (!SdkBridgeClassName().empty()) {
    ClassBridge::RegisterClass(std::string(SdkBridgeClassName()), std::make_shared<SdkBridgeStandIn>(sdk));
  }
  if (!DeviceToolClassName().empty()) {
    ClassBridge::RegisterClass(std::string(DeviceToolClassName()),
                               std::make_shared<DeviceToolStandIn>(device_tool));
  }
}

}  // namespace android

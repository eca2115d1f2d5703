#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/android/class_bridge.hpp"
#include "platform/android/message_routes.hpp"

namespace android {

// The desktop SDK's answers: the project file's `sdk` section.
struct SdkSettings {
  std::string sdk_type = "editor";
  std::string channel;
  std::string sub_channel;
  std::string service_host;
  // The answer to "may the launch continue" (request 39).
  std::string can_continue = "true";
  // The answer to "is a rewarded advert loaded" (request 32).
  bool reward_ad_loaded = true;
  // Sent once the message target is known.
  std::vector<ScriptedMessage> messages;
  // Sent after each request to show a rewarded advert.
  std::vector<ScriptedMessage> reward_ad_messages;

  // Throws std::runtime_error naming the member that has the wrong type.
  static SdkSettings FromJson(const nlohmann::ordered_json& section);
};

// Desktop stand-in for the SDK's bridge class. Its scripted messages go out
// from a worker of the message target's route, as the SDK's do from its own
// thread.
class SdkBridgeStandIn final : public PlatformClass {
 public:
  explicit SdkBridgeStandIn(SdkSettings settings) : settings_(std::move(settings)) {}
  std::string CallStatic(std::string_view method, const std::vector<Argument>& arguments) override;

 private:
  std::string Request(std::int32_t request, const std::string& parameter);
  void Send(std::vector<ScriptedMessage> messages);

  const SdkSettings settings_;
  std::mutex mutex_;
  std::string target_object_;
  std::string target_method_;
};

// The desktop device tool's answers: the project file's `sdk.deviceTool`.
struct DeviceToolSettings {
  std::string android_id;
  std::string country_code = "unknown";

  static DeviceToolSettings FromJson(const nlohmann::ordered_json& section);
};

// Desktop stand-in for the maker's device tool class. A desktop application
// cannot restart itself, so "RestartApplication" only reports the request.
class DeviceToolStandIn final : public PlatformClass {
 public:
  explicit DeviceToolStandIn(DeviceToolSettings settings) : settings_(std::move(settings)) {}
  std::string CallStatic(std::string_view method, const std::vector<Argument>& arguments) override;

 private:
  const DeviceToolSettings settings_;
};

// Registers both stand-ins under their configured class names; a build that
// clears a name leaves that class absent.
void RegisterDesktopStandIns(const SdkSettings& sdk, const DeviceToolSettings& device_tool);

}  // namespace android

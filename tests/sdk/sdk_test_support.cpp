/*
 * Stands in for the platform side of the SDK and sets up the world that the helper runs in.
 * SdkFixture swaps its recording classes into the bridge's registrations and puts the former ones
 * back when it goes; in between, the helper's calls end in CallStatic, which records them and
 * answers from tables.
 */
#include "tests/sdk/sdk_test_support.hpp"

#include <algorithm>
#include <stdexcept>
#include <variant>

#include "platform/engine/game_object.hpp"
#include "sdk/lua_exports.hpp"

namespace sdk_test {

// Takes arguments that are either text or 32-bit integers; 6 and "KEY" for callSDKFun give
// "callSDKFun(6,KEY)". A method or request without an entry answers with an empty string.
std::string RecordingClass::CallStatic(std::string_view method, const std::vector<android::Argument>& arguments) {
  std::string call = std::string(method) + "(";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    call += (i == 0 ? "" : ",");
    call += std::holds_alternative<std::string>(arguments[i]) ? std::get<std::string>(arguments[i])
                                                              : std::to_string(std::get<std::int32_t>(arguments[i]));
  }
  call += ")";
  std::lock_guard lock(mutex_);
  // Recorded before the failure check, so a call that raises is listed too.
  calls_.push_back(call);
  if (std::find(failing_.begin(), failing_.end(), method) != failing_.end()) {
    throw std::runtime_error(std::string(method) + " failed");
  }
  if (method == "callSDKFun" && !arguments.empty()) {
    const auto found = requests_.find(std::get<std::int32_t>(arguments[0]));
    return found == requests_.end() ? std::string() : found->second;
  }
  const auto found = methods_.find(method);
  return found == methods_.end() ? std::string() : found->second;
}

std::vector<std::string> RecordingClass::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void RecordingClass::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void RecordingClass::Answer(std::int32_t request, std::string answer) {
  std::lock_guard lock(mutex_);
  requests_[request] = std::move(answer);
}

void RecordingClass::Answer(std::string method, std::string answer) {
  std::lock_guard lock(mutex_);
  methods_[std::move(method)] = std::move(answer);
}

void RecordingClass::Fail(std::string method) {
  std::lock_guard lock(mutex_);
  failing_.push_back(std::move(method));
}

SdkFixture::SdkFixture() {
  Brem::RegisterSdkExports();
  // A non-empty type by default, so that starting the helper logs no configuration warning.
  bridge->Answer("getSdkTypeStr", "editor");
  // saved_ took the earlier registrations in its member initialiser, which runs before this body
  // replaces them.
  android::ClassBridge::RegisterClass(std::string(android::SdkBridgeClassName()), bridge);
  android::ClassBridge::RegisterClass(std::string(android::DeviceToolClassName()), tool);
  game = &root.World().CreateGameObject("Game");
  // The framework's own start-up lines are not the test's.
  Step();
  log.Clear();
}

SdkFixture::~SdkFixture() {
  if (game != nullptr) {
    // The object goes first, so its components end while the recording classes are still
    // registered.
    root.World().DestroyImmediate(*game);
  }
  android::ClassBridge::Restore(std::move(saved_));
}

SDKHelper& SdkFixture::AddHelper() {
  return game->AddComponent<SDKHelper>();
}

SDKHelper& SdkFixture::StartHelper() {
  SDKHelper& helper = AddHelper();
  Step();
  return helper;
}

void SdkFixture::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    root.World().Step(0.016f);
  }
}

std::vector<std::string> SdkFixture::Lines(framework::LogLevel level) const {
  std::vector<std::string> lines;
  for (const auto& record : log.Records()) {
    if (record.level == level) {
      lines.push_back(record.message);
    }
  }
  return lines;
}

}  // namespace sdk_test

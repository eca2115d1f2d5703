#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/android/class_bridge.hpp"
#include "platform/engine/world.hpp"
#include "sdk/sdk_helper.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"

namespace sdk_test {

// A platform class that answers from tables and records every call as
// "method(arg,arg)".
class RecordingClass final : public android::PlatformClass {
 public:
  std::string CallStatic(std::string_view method, const std::vector<android::Argument>& arguments) override;

  std::vector<std::string> Calls() const;
  void ClearCalls();
  // The answer to "callSDKFun" with REQUEST, and to any other method by name.
  void Answer(std::int32_t request, std::string answer);
  void Answer(std::string method, std::string answer);
  // Makes METHOD raise.
  void Fail(std::string method);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::map<std::int32_t, std::string> requests_;
  std::map<std::string, std::string, std::less<>> methods_;
  std::vector<std::string> failing_;
};

// The framework on a fed-clock world, recording classes registered as the
// SDK bridge and the device tool, and an object "Game" that gets the
// SDKHelper when the test adds it. The bridge's registrations and the SDK's
// state come back when it goes.
class SdkFixture {
 public:
  SdkFixture();
  ~SdkFixture();

  // Adds the component (its creation runs now) without stepping.
  SDKHelper& AddHelper();
  // Adds the component and steps one frame, so the SDK is initialised.
  SDKHelper& StartHelper();
  void Step(int frames = 1);
  // Lines logged at LEVEL, in order.
  std::vector<std::string> Lines(framework::LogLevel level) const;

  std::shared_ptr<RecordingClass> bridge = std::make_shared<RecordingClass>();
  std::shared_ptr<RecordingClass> tool = std::make_shared<RecordingClass>();
  test_support::LogCapture log;
  test_support::FrameworkRoot root;
  engine::GameObject* game = nullptr;

 private:
  android::ClassBridge::Registration saved_ = android::ClassBridge::Current();
};

}  // namespace sdk_test

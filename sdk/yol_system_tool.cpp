#include "sdk/yol_system_tool.hpp"

#include "platform/android/class_bridge.hpp"
#include "platform/base/md5.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/report.hpp"

namespace {

// Raises when the tool class cannot be opened.
std::string CallTool(std::string_view method, std::vector<android::Argument> arguments = {}) {
  return android::ClassBridge::OpenClass(YolSystemTool::javaClassName())->CallStatic(method, arguments);
}

}  // namespace

std::string_view YolSystemTool::javaClassName() noexcept {
  return android::DeviceToolClassName();
}

std::string YolSystemTool::GetDeviceID() {
  std::string device_id = engine::Application::Facts()->device_id;
  const std::string android_id = CallTool("GetAndroidID");
  engine::ReportWarning("deviceUniqueIdentifier:" + device_id + ",md5(android_id):" + MD5(android_id) + ";" +
                        android_id);
  return device_id;
}

std::string YolSystemTool::GetCountryCode() {
  std::string phone = CallTool("GetCountryCode");
  std::string region = engine::Application::Facts()->region_code;
  engine::ReportWarning("engine countryCode:" + region + ",phone countryCode:" + phone);
  return phone.empty() || phone == "unknown" ? region : phone;
}

void YolSystemTool::RestartApplication() {
  CallTool("RestartApplication", {std::int32_t{10}});
}

std::string YolSystemTool::MD5(const std::string& text) {
  return base::Md5::Hex(text, base::HexCase::Lower);
}

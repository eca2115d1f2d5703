#pragma once

#include <string>
#include <string_view>

// Device questions and the application restart, answered by the maker's
// device tool class through the platform-class bridge.
class YolSystemTool {
 public:
  // The tool class's configured name (a build setting).
  static std::string_view javaClassName() noexcept;

  // The engine's device identifier; logs it beside the tool's Android id.
  static std::string GetDeviceID();
  // The phone's country code, or the system's region code when the phone
  // answers nothing or "unknown".
  static std::string GetCountryCode();
  static std::string GetIDFA() { return "unknown"; }
  static void RestartApplication();
  // 32 lower-case hexadecimal digits of the MD5 of TEXT's UTF-8 bytes.
  static std::string MD5(const std::string& text);
};

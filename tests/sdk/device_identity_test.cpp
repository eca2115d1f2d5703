/*
 * Checks what the SDK's system tool reports about the device and how it logs it, and how the
 * launch record formats date and time. The fixture puts a recording class in place of the Android
 * tool: a test sets its answers, calls the static functions and then reads the result, the
 * recorded calls and the warnings. Values of the engine, such as its device id and region, come
 * from Application::Facts().
 */
#include "sdk/yol_system_tool.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/application.hpp"
#include "sdk/ruz_data.hpp"
#include "tests/sdk/sdk_test_support.hpp"

namespace sdk_test {
namespace {

using framework::LogLevel;

TEST(YolSystemToolTest, DeviceIdIsTheEnginesAndTheLogShowsTheAndroidIdAndItsDigest) {
  struct Case {
    std::string android_id;
    std::string line_end;
  };
  for (const Case& c : std::vector<Case>{{"a1b2", ",md5(android_id):" + YolSystemTool::MD5("a1b2") + ";a1b2"},
                                         {"", ",md5(android_id):d41d8cd98f00b204e9800998ecf8427e;"}}) {
    // A new fixture for each case starts with an empty log, so the comparison can demand exactly
    // one warning.
    SdkFixture sdk;
    sdk.tool->Answer("GetAndroidID", c.android_id);
    const std::string engine_id = engine::Application::Facts()->device_id;
    // The Android id goes into the log line only; the id returned is the engine's.
    EXPECT_EQ(YolSystemTool::GetDeviceID(), engine_id);
    EXPECT_EQ(sdk.Lines(LogLevel::Warning),
              std::vector<std::string>{"deviceUniqueIdentifier:" + engine_id + c.line_end});
  }
}

TEST(YolSystemToolTest, CountryCodeFallsBackToTheRegionWhenThePhoneKnowsNone) {
  struct Case {
    std::string phone;
    bool falls_back;
  };
  // The comparison with "unknown" is case-sensitive: "Unknown" counts as a real answer and is
  // returned unchanged.
  for (const Case& c : std::vector<Case>{{"FR", false}, {"unknown", true}, {"", true}, {"Unknown", false}}) {
    SdkFixture sdk;
    sdk.tool->Answer("GetCountryCode", c.phone);
    const std::string region = engine::Application::Facts()->region_code;
    EXPECT_EQ(YolSystemTool::GetCountryCode(), c.falls_back ? region : c.phone) << c.phone;
    EXPECT_EQ(sdk.Lines(LogLevel::Warning),
              std::vector<std::string>{"engine countryCode:" + region + ",phone countryCode:" + c.phone});
  }
}

TEST(YolSystemToolTest, RestartAsksTheToolWithTenAndAMissingToolRaises) {
  SdkFixture sdk;
  YolSystemTool::RestartApplication();
  EXPECT_EQ(sdk.tool->Calls(), std::vector<std::string>{"RestartApplication(10)"});
  EXPECT_EQ(YolSystemTool::GetIDFA(), "unknown");
  // Takes the registered tool class away. Calls that need it now throw, while GetIDFA gives the
  // same fixed answer with and without it.
  android::ClassBridge::Clear();
  EXPECT_THROW(YolSystemTool::GetDeviceID(), std::runtime_error);
  EXPECT_THROW(YolSystemTool::RestartApplication(), std::runtime_error);
  EXPECT_EQ(YolSystemTool::GetIDFA(), "unknown");
}

// The last case has characters outside ASCII, so its digest depends on the bytes being UTF-8.
TEST(YolSystemToolTest, Md5IsLowerCaseHexOfUtf8) {
  const std::pair<std::string, std::string> cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                                                       {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                                                       {"中文", "a7bac2239fcdcb3a067903d8077c4a07"}};
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(YolSystemTool::MD5(text), digest) << text;
  }
}

TEST(RuzDataTest, DateAndTimeArePaddedLocalFields) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so tm_mon = 1 is February and has to appear
  // as "02".
  local.tm_year = 2024 - 1900;
  local.tm_mon = 1;
  local.tm_mday = 3;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 7;
  RuzData data;
  data.SetTime(local);
  EXPECT_EQ(data.now_date, "2024-02-03");
  EXPECT_EQ(data.now_time, "2024-02-03 09:05:07");
}

}  // namespace
}  // namespace sdk_test

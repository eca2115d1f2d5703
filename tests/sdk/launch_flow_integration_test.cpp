/*
 * Plays through the start of the client and checks the launch reports it posts to the SDK's
 * service host. RuzHelper's track functions queue form posts, the fixture steps the framework
 * until they are through, and a local test server records them and lists them on request. Each
 * report holds a step, an update state and whether this is the app's first start, which is
 * remembered in the settings. The tests compare the recorded reports, the saved setting, the log
 * and the calls to the native bridge.
 */
#include "sdk/ruz_helper.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/engine/application.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/web_request_component.hpp"
#include "platform/framework/web_transfer_settings.hpp"
#include "tests/platform/framework/web_server_support.hpp"
#include "tests/sdk/sdk_test_support.hpp"

namespace sdk_test {
namespace {

using framework::LogLevel;

// The condition is checked before each step, so one that already holds costs no step. Web requests
// advance only through Step(); after 20 seconds the result is false, so a lost reply fails the
// test instead of hanging it.
bool StepUntil(SdkFixture& sdk, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    sdk.Step();
  }
  return true;
}

// A launch of the client against the recording server: the SDK's service
// host is the server's /record folder.
class LaunchFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    framework::WebTransferSettings settings;
    settings.allow_plain_http = true;
    settings.timeout_seconds = 5;
    // One post at a time, so the server keeps the reports in the order sent.
    settings.parallel_transfers = 1;
    Web().SetSettings(settings);
    // The bridge's answer under 6 is the service host. The helper adds ruz/applaunch/flow to it,
    // which is why the server sees /record/ruz/applaunch/flow.
    sdk_.bridge->Answer(6, server_.Url("/record"));
    sdk_.StartHelper();
  }

  framework::EventComponent& Events() { return *framework::GameEntry::GetComponent<framework::EventComponent>(); }
  framework::WebRequestComponent& Web() { return *framework::GameEntry::GetComponent<framework::WebRequestComponent>(); }

  // Steps until COUNT posts succeeded, then the "json" field of each report
  // the server kept, parsed.
  std::vector<nlohmann::ordered_json> Reports(std::size_t count) {
    // Counts every successful request so far. The listing requested below counts as well, so
    // Reports is meant to be called once per test, after all its track calls.
    auto successes = [&] {
      std::size_t seen = 0;
      for (const auto& entry : events_.Entries()) {
        seen += entry.kind == "success" ? 1 : 0;
      }
      return seen;
    };
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(StepUntil(sdk_, [&] { return successes() >= count; }));
    const int listing = Web().AddWebRequest(server_.Url("/recorded"));
    EXPECT_TRUE(StepUntil(sdk_, [&] { return events_.Ended(listing); }));
    const auto* reply = events_.Last("success", listing);
    if (reply == nullptr) {
      ADD_FAILURE() << "no listing";
      return {};
    }
    std::vector<nlohmann::ordered_json> reports;
    for (const auto& request : nlohmann::ordered_json::parse(reply->text)) {
      EXPECT_EQ(request["method"], "POST");
      EXPECT_EQ(request["path"], "/record/ruz/applaunch/flow");
      EXPECT_EQ(request["contentType"], "application/x-www-form-urlencoded");
      const std::string body = request["body"];
      EXPECT_TRUE(body.starts_with("json=")) << body;
      // An ampersand inside the JSON would be percent-encoded, so a bare one could only separate a
      // second field.
      EXPECT_EQ(body.find('&'), std::string::npos) << "one field only: " << body;
      reports.push_back(nlohmann::ordered_json::parse(Decode(body.substr(5))));
    }
    return reports;
  }

  // Undoes form encoding: "+" becomes a space and "%7B" becomes the byte 0x7B, "{". A "%" without
  // two characters after it is copied as it stands; two characters that are not hex digits would
  // make std::stoi throw.
  static std::string Decode(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
      if (field[i] == '+') {
        text += ' ';
      } else if (field[i] == '%' && i + 2 < field.size()) {
        text += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
        // Skips the two digits; the loop's own increment passes the "%".
        i += 2;
      } else {
        text += field[i];
      }
    }
    return text;
  }

  // Reduces each report to its step and update state, the two numbers that tell the launch reports
  // apart.
  static std::vector<std::pair<int, int>> Steps(const std::vector<nlohmann::ordered_json>& reports) {
    std::vector<std::pair<int, int>> steps;
    for (const auto& report : reports) {
      steps.emplace_back(report["step"].get<int>(), report["resource_update_state"].get<int>());
    }
    return steps;
  }

  // Members are initialised in the order they are declared. events_ looks up its component through
  // GameEntry, so sdk_, which brings up the framework, has to come first.
  SdkFixture sdk_;
  framework_test::WebTestServer server_;
  framework_test::WebEventLog events_{Events()};
};

TEST_F(LaunchFlowTest, ALaunchWithoutAnUpdateSendsTwoCompleteReports) {
  RuzHelper::trackAppStart();
  RuzHelper::trackResouceUpdateStart(false);
  EXPECT_FALSE(RuzHelper::IsNeedUpdateResource());
  const auto reports = Reports(2);
  ASSERT_EQ(reports.size(), 2u);
  // The start is step 1 with state -1, and a launch that needs no update goes straight to step 2
  // with state 3.
  EXPECT_EQ(Steps(reports), (std::vector<std::pair<int, int>>{{1, -1}, {2, 3}}));
  const auto& first = reports[0];
  std::vector<std::string> names;
  for (const auto& [name, value] : first.items()) {
    names.push_back(name);
  }
  // ordered_json keeps the fields in the order they were sent, so this checks their order as well
  // as their names.
  EXPECT_EQ(names, (std::vector<std::string>{"country_code", "channel", "put_on_mark", "operation_system",
                                             "device_model", "device_id", "client_version", "sdk_uid", "now_date",
                                             "now_time", "step", "app_first_start", "resource_update_state"}));
  const auto facts = engine::Application::Facts();
  EXPECT_EQ(first["country_code"], "1");
  EXPECT_EQ(first["channel"], server_.Url("/record"));  // the bridge answers every key alike
  EXPECT_EQ(first["device_id"], facts->device_id);
  EXPECT_EQ(first["device_model"], facts->device_model);
  EXPECT_EQ(first["operation_system"], facts->operating_system);
  EXPECT_EQ(first["client_version"], facts->version);
  EXPECT_EQ(first["sdk_uid"], "");
  EXPECT_EQ(first["app_first_start"], 1);
  // Still 1 within the same launch, although the first start has been saved by now.
  EXPECT_EQ(reports[1]["app_first_start"], 1);
  // The lengths of "2024-02-03" and of "2024-02-03 09:05:07".
  EXPECT_EQ(first["now_date"].get<std::string>().size(), 10u);
  EXPECT_EQ(first["now_time"].get<std::string>().size(), 19u);
  const auto warnings = sdk_.Lines(LogLevel::Warning);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "app flow ruz host:" + server_.Url("/record")), 2);
}

TEST_F(LaunchFlowTest, ALaunchWithAnUpdateSendsThreeReports) {
  RuzHelper::trackAppStart();
  RuzHelper::trackResouceUpdateStart(true);
  EXPECT_TRUE(RuzHelper::IsNeedUpdateResource());
  RuzHelper::trackResouceUpdateComplete();
  // With an update, step 2 is sent twice: with state -1 when the update starts and with 1 when it
  // is complete.
  EXPECT_EQ(Steps(Reports(3)), (std::vector<std::pair<int, int>>{{1, -1}, {2, -1}, {2, 1}}));
}

TEST_F(LaunchFlowTest, TheFirstStartIsSavedAtOnceSoTheNextLaunchReportsTwo) {
  auto& settings = *framework::GameEntry::GetComponent<framework::SettingComponent>();
  // The language number is sent as country_code, as text: the last check expects "3".
  settings.SetInt("CurLang", 3);
  EXPECT_TRUE(RuzHelper::IsAppFirstStart());
  settings.Load();  // what a next process would read
  EXPECT_TRUE(settings.HasSetting("_yol_app_first_start_"));
  RuzHelper::trackAppStart();
  // Forgets what the helper remembers of this launch. Without it the first answer would be kept,
  // and the second report would say 1 again.
  RuzHelper::Reset();  // the next launch
  EXPECT_FALSE(RuzHelper::IsAppFirstStart());
  RuzHelper::trackAppStart();
  const auto reports = Reports(2);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]["app_first_start"], 1);
  EXPECT_EQ(reports[1]["app_first_start"], 2);
  EXPECT_EQ(reports[1]["country_code"], "3");
}

// The first start may be saved only once the device data is complete. If it were saved before the
// tool failed, the next attempt would report 2 although no report had ever gone out.
TEST_F(LaunchFlowTest, AFailingDeviceToolLeavesNoHalfRecord) {
  sdk_.tool->Fail("GetAndroidID");
  EXPECT_THROW(RuzHelper::trackAppStart(), std::runtime_error);
  auto& settings = *framework::GameEntry::GetComponent<framework::SettingComponent>();
  EXPECT_FALSE(settings.HasSetting("_yol_app_first_start_"));
  // Registers a working tool under the same class name in place of the failing one.
  android::ClassBridge::RegisterClass(std::string(android::DeviceToolClassName()),
                                      std::make_shared<RecordingClass>());
  RuzHelper::trackAppStart();
  const auto reports = Reports(1);
  // Posts go out one at a time in order, so a report from the failed attempt would have arrived
  // first and made two.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["device_id"], engine::Application::Facts()->device_id);
  EXPECT_EQ(reports[0]["app_first_start"], 1);
}

TEST(LaunchFlowNoHostTest, AnEmptyHostIsLoggedCachedAndSendsNothing) {
  SdkFixture sdk;
  sdk.StartHelper();
  // Drops the calls made while the helper started, so that the count below covers only the two
  // track calls.
  sdk.bridge->ClearCalls();
  sdk.log.Clear();
  RuzHelper::trackAppStart();
  RuzHelper::trackResouceUpdateStart(false);
  std::vector<std::string> host_lines;
  for (const auto& line : sdk.Lines(LogLevel::Warning)) {
    if (line.starts_with("app flow ruz host:")) {
      host_lines.push_back(line);
    }
  }
  EXPECT_EQ(host_lines, std::vector<std::string>(2, "app flow ruz host:"));
  const auto calls = sdk.bridge->Calls();
  // The host is logged for each report but asked for once: an empty answer is remembered like any
  // other.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "callSDKFun(6,YOL_GAME_AUTHURL)"), 1);
  const auto& web = *framework::GameEntry::GetComponent<framework::WebRequestComponent>();
  // Nothing has stepped the framework since the track calls, so a queued post would still be
  // counted here.
  EXPECT_EQ(web.WaitingTaskCount() + web.WorkingTaskCount(), 0);
}

}  // namespace
}  // namespace sdk_test

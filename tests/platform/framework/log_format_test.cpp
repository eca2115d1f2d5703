/*
 * Logs through the formatting calls and reads the messages back from a capture, for sound and
 * damaged format texts.
 */
#include <gtest/gtest.h>

#include "platform/framework/log.hpp"
#include "tests/support/log_capture.hpp"

namespace framework_test {
namespace {

using namespace framework;

TEST(LogFormat, ArgumentsFillTheFormatText) {
  test_support::LogCapture log;
  Log::Info("Init language settings complete, current language is '{0}'.", "Korean");
  // D3 pads to three digits, so 7 becomes 007.
  Log::Warning("{0} of {1:D3}", 1, 7);
  Log::Error("braces {{kept}} without arguments {0}");
  EXPECT_TRUE(
      log.Contains(LogLevel::Info, "Init language settings complete, current language is 'Korean'."));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "1 of 007"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "braces {{kept}} without arguments {0}"))
      << "a message without arguments is not a format text";
}

TEST(LogFormat, DamagedFormatTextIsLoggedAsItStands) {
  test_support::LogCapture log;
  // One argument fills only index 0, so {1} has no value.
  EXPECT_NO_THROW(Log::Warning("broken {1}", 5));
  ASSERT_EQ(log.Records().size(), 1u);
  // Finding the text at position 0 means that the message starts with it.
  EXPECT_EQ(log.Records().front().message.rfind("broken {1} [bad format text", 0), 0u);
}

}  // namespace
}  // namespace framework_test

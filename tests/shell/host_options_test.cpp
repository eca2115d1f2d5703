/*
 * Checks how HostOptions::Parse reads a command line: one list that sets many options at once, a
 * windowed one, and a table of lists that have to be refused with std::invalid_argument. Options
 * that are not given stay unset, so callers can tell them from given ones.
 */
#include "shell/host_options.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brem_test {
namespace {

using Brem::HostOptions;

TEST(HostOptionsTest, ReadsEveryOption) {
  const auto options =
      HostOptions::Parse({"games/x", "--frames", "12", "--seconds", "2.5", "--step", "0.016", "--log-level",
                          "debug", "--log-file", "x.log", "--device-id", "bot-7", "--snapshot", "ui.svg"});
  // The bare argument is the project folder; the others are named. The fractions are compared
  // exactly, which works because the text has to give the same double as the literal.
  EXPECT_EQ(options.project, std::filesystem::path("games/x"));
  EXPECT_EQ(options.frames, 12);
  EXPECT_EQ(options.seconds, 2.5);
  EXPECT_EQ(options.step, 0.016);
  EXPECT_EQ(options.log_level, "debug");
  EXPECT_EQ(options.log_file, std::filesystem::path("x.log"));
  EXPECT_EQ(options.device_id, "bot-7");
  EXPECT_EQ(options.snapshot, std::filesystem::path("ui.svg"));
  EXPECT_FALSE(HostOptions::Parse({}).project.has_value());
  // 0.001 is accepted and 0.0009 is refused in the test below, so the lower limit for --fps lies
  // between them or at 0.001 itself.
  EXPECT_EQ(HostOptions::Parse({"--fps", "0.001"}).fps, 0.001);

  // --screenshot-after takes two values, a number and a file, and keeps them as a pair.
  const auto windowed =
      HostOptions::Parse({"--window", "--window-scale", "1.5", "--screenshot-after", "30", "shot.png"});
  EXPECT_TRUE(windowed.window);
  EXPECT_EQ(windowed.window_scale, 1.5);
  // An assertion that stops the test, since the next lines dereference the optional.
  ASSERT_TRUE(windowed.screenshot_after.has_value());
  EXPECT_EQ(windowed.screenshot_after->first, 30);
  EXPECT_EQ(windowed.screenshot_after->second, std::filesystem::path("shot.png"));
  EXPECT_FALSE(HostOptions::Parse({}).window);
}

TEST(HostOptionsTest, RefusesBadCommandLines) {
  // Besides absent and out-of-range values the table holds combinations: two project folders,
  // --fps together with --step, and --screenshot-after without --window. "nan" and "inf" are
  // refused although they can be read as floating-point numbers.
  const std::vector<std::vector<std::string>> bad = {{"--frames"},        {"--frames", "0"},
                                                     {"--frames", "1.5"}, {"--seconds", "-1"},
                                                     {"--step", "nan"},   {"--fps", "abc"},
                                                     {"--bogus"},         {"a", "b"},
                                                     {"--device-id", ""}, {"--fps", "30", "--step", "0.1"},
                                                     {"--fps", "0.0009"}, {"--fps", "1e-300"},
                                                     {"--snapshot"},      {"--snapshot", ""},
                                                     {"--window", "--window-scale", "0"},
                                                     {"--window", "--window-scale", "inf"},
                                                     {"--window", "--screenshot-after", "0", "a.png"},
                                                     {"--window", "--screenshot-after", "3"},
                                                     {"--window", "--screenshot-after", "3", ""},
                                                     {"--screenshot-after", "3", "a.png"}};
  for (const auto& args : bad) {
    EXPECT_THROW(HostOptions::Parse(args), std::invalid_argument) << testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace brem_test

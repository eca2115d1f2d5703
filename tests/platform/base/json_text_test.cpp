/*
 * Holds ParseJson and ParseOrderedJson to the same outcome on the same text, good or bad. Arrays
 * and Objects generate nested input around the depth limit, while the other inputs are written out
 * with the exact message they must raise. MessageOf turns each expected JsonTextError into its
 * text, so the wording is under test as well as the type.
 */
#include "platform/base/json_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/error_message.hpp"

namespace base_test {
namespace {

using base::JsonTextError;
using test_support::MessageOf;

// Arrays(3) gives "[[[]]]", so the nesting equals depth.
std::string Arrays(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

// Objects(2) gives {"a":{"a":1}}; the innermost 1 is a plain value and adds no level.
std::string Objects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) {
    text += "{\"a\":";
  }
  return text + "1" + std::string(static_cast<std::size_t>(depth), '}');
}

TEST(JsonTextTest, NestingUpToTheLimitReadsAndBeyondItIsRefused) {
  for (const auto& nest : {Arrays, Objects}) {
    const nlohmann::json deepest = base::ParseJson(nest(base::kJsonDepthLimit));
    EXPECT_EQ(nlohmann::json::parse(deepest.dump()), deepest) << "the value can be written and compared";
    EXPECT_EQ(base::ParseOrderedJson(nest(base::kJsonDepthLimit)).dump(), deepest.dump());
    // One level past the limit pins the boundary, and 100000 shows that the depth is refused with
    // the same error however large it is. The expected text spells out 256, so it must change
    // together with kJsonDepthLimit.
    for (const int depth : {base::kJsonDepthLimit + 1, 100000}) {
      EXPECT_THAT(MessageOf<JsonTextError>([&] { (void)base::ParseJson(nest(depth)); }),
                  testing::HasSubstr("nested deeper than 256 levels"));
      EXPECT_THAT(MessageOf<JsonTextError>([&] { (void)base::ParseOrderedJson(nest(depth)); }),
                  testing::HasSubstr("nested deeper than 256 levels"));
    }
  }
}

TEST(JsonTextTest, SyntaxErrorsGiveTheirLineAndColumnButNotTheText) {
  // Columns count from 1. A misplaced token is reported at its last character: "iv" fills columns
  // 2 to 5, hence 5. Text that stops early is reported one past its end, so the five characters of
  // "[1, 2" give column 6.
  const struct {
    std::string text;
    std::string place;
  } cases[] = {
      {"{\"key\": \"hxangez#5733~m&l\"\n \"iv\": 1}", "line 2, column 5"},
      {"{\"key\": \"hxangez#5733~m&l\n\"}", "line 1, column 26"},
      {"{\"key\":\n  hxangez}", "line 2, column 3"},
      {"[1, 2", "line 1, column 6"},
      {"", "line 1, column 1"},
  };
  for (const auto& [text, place] : cases) {
    const std::string message = MessageOf<JsonTextError>([&] { (void)base::ParseJson(text); });
    // Comparing the whole message, not a part of it, is what proves that none of the input is
    // quoted.
    EXPECT_EQ(message, "not valid JSON at " + place) << text;
    EXPECT_EQ(MessageOf<JsonTextError>([&] { (void)base::ParseOrderedJson(text); }), message);
  }
}

TEST(JsonTextTest, NumbersBeyondADoubleAreRefusedWithoutQuotingThem) {
  for (const std::string text : {"{\"a\": 1e400}", "[-9e999]"}) {
    EXPECT_EQ(MessageOf<JsonTextError>([&] { (void)base::ParseJson(text); }), "a JSON number is out of range");
    EXPECT_EQ(MessageOf<JsonTextError>([&] { (void)base::ParseOrderedJson(text); }),
              "a JSON number is out of range");
  }
}

}  // namespace
}  // namespace base_test

/*
 * Gives the JSON helper 100000 nested arrays and expects a refusal naming the limit, then sends a
 * small document through reading and writing.
 */
#include "platform/framework/json_helper.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/json_text.hpp"
#include "tests/support/error_message.hpp"

namespace framework_test {
namespace {

TEST(JsonHelperTest, TextNestedBeyondTheLimitIsRefusedBeforeAnythingWalksIt) {
  const framework::JsonHelper helper;
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_THAT(test_support::MessageOf<base::JsonTextError>([&] { (void)helper.ToObject(deep); }),
              testing::HasSubstr("nested deeper than 256 levels"));
  // The keys must come back as read, b before a, which a sorted map would reverse.
  EXPECT_EQ(helper.ToJson(helper.ToObject(R"({"b": [1, {"a": null}], "a": true})")),
            R"({"b":[1,{"a":null}],"a":true})");
}

}  // namespace
}  // namespace framework_test

/*
 * Runs tables of header lines and values through the reply parsers and the form encoder, with
 * nullopt as the expected result for refused input. Further tests feed lines one by one to a
 * header collector, and add fields to a form, to check what is kept between calls.
 */
#include "platform/framework/http_reply_headers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/framework/web_form.hpp"

namespace {

using framework::ContentRange;
using framework::ParseContentRange;
using framework::ParseStatusLine;

TEST(HttpReplyHeaders, StatusLines) {
  // A status is exactly three digits and starts at 100: 099, 20 and 2000 are refused, 999 passes.
  // The reason text may be absent, and so may the minor version.
  const std::vector<std::pair<std::string, std::optional<int>>> cases{
      {"HTTP/1.1 200 OK\r\n", 200},
      {"HTTP/1.0 404 Not Found\r\n", 404},
      {"HTTP/2 206\r\n", 206},
      {"HTTP/1.1 416 \r\n", 416},
      {"HTTP/1.1 999\r\n", 999},
      {"HTTP/1.1 099 Low\r\n", std::nullopt},
      {"HTTP/1.1 2000 Long\r\n", std::nullopt},
      {"HTTP/1.1 20 Short\r\n", std::nullopt},
      {"HTTP/1.1 2x0 Letters\r\n", std::nullopt},
      {"HTTP/1.1 +20 Sign\r\n", std::nullopt},
      {"HTTP/1.1\r\n", std::nullopt},
      {"HTTP/ 200 OK", std::nullopt},
      {"ICY 200 OK\r\n", std::nullopt},
      {"Content-Range: bytes 0-1/2\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [line, status] : cases) {
    EXPECT_EQ(ParseStatusLine(line), status) << line;
  }
}

TEST(HttpReplyHeaders, ContentRanges) {
  struct Case {
    std::string value;
    std::optional<ContentRange> range;
  };
  // The last position is inclusive, so 0-99 fits a total of 100 and 0-100 does not. The long
  // numbers sit at the 64-bit edge: a total of 2^64-1 is read, one more overflows.
  const std::vector<Case> cases{
      {"bytes 0-99/100", ContentRange{0, 99, 100}},
      {" bytes 10-19/*\r\n", ContentRange{10, 19, std::nullopt}},
      {"BYTES 5-5/6", ContentRange{5, 5, 6}},
      {"bytes 18446744073709551614-18446744073709551614/18446744073709551615",
       ContentRange{18446744073709551614u, 18446744073709551614u, 18446744073709551615u}},
      {"bytes 0-99/18446744073709551616", std::nullopt},  // overflow
      {"bytes 10-9/100", std::nullopt},                   // first after last
      {"bytes 0-100/100", std::nullopt},                  // last past the end
      {"bytes */100", std::nullopt},                      // the form of a 416
      {"bytes 0-/100", std::nullopt},
      {"bytes -5/100", std::nullopt},
      {"bytes 1-2", std::nullopt},
      {"bytes 1-2/", std::nullopt},
      {"bytes 1-2/3x", std::nullopt},
      {"bytes -1-2/3", std::nullopt},
      {"items 0-1/2", std::nullopt},
      {"bytes0-1/2", std::nullopt},
      {"bytes 0-1/2/3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto range = ParseContentRange(c.value);
    // Stops the test on a mismatch, since the comparisons below read the expected range whenever a
    // parsed one exists.
    ASSERT_EQ(range.has_value(), c.range.has_value()) << c.value;
    if (range) {
      EXPECT_EQ(range->first, c.range->first) << c.value;
      EXPECT_EQ(range->last, c.range->last) << c.value;
      EXPECT_EQ(range->total, c.range->total) << c.value;
    }
  }
}

TEST(HttpReplyHeaders, EachStatusLineStartsOverSoARedirectsHeadersNeverMix) {
  framework::ReplyHeaders headers;
  // The redirect's range 0-9/10 has to be gone once the second status line arrives.
  for (const char* line : {"HTTP/1.1 302 Found\r\n", "Content-Range: bytes 0-9/10\r\n", "Location: /x\r\n",
                           "\r\n", "HTTP/1.1 200 OK\r\n", "Content-Length: 4\r\n", "\r\n"}) {
    headers.Add(line);
  }
  EXPECT_EQ(headers.Status(), 200);
  EXPECT_FALSE(headers.HasContentRange());
  // Header names match in any case, and the space after the colon is optional.
  headers.Add("content-range:bytes 4-7/8\r\n");
  ASSERT_TRUE(headers.Range().has_value());
  EXPECT_EQ(headers.Range()->first, 4u);
  // The later header replaces the earlier one. It counts as present although it cannot be read, so
  // callers can tell an unreadable range from an absent one.
  headers.Add("Content-Range: nonsense\r\n");
  EXPECT_TRUE(headers.HasContentRange());
  EXPECT_FALSE(headers.Range().has_value());
}

TEST(WebForm, EncodesNamesAndValuesWithSpaceAsPlusInTheOrderAdded) {
  // Bytes other than letters, digits and * - . _ are escaped, with space as the one exception. A
  // percent sign is escaped again, as input is taken as plain text. The string with the zero byte
  // needs its explicit length, or it would end at once.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"azAZ09*-._", "azAZ09*-._"},
      {" ", "+"},
      {"+", "%2B"},
      {"~", "%7E"},
      {"%20", "%2520"},
      {"&=?#/", "%26%3D%3F%23%2F"},
      {std::string("\0\x7f\x80\xff", 4), "%00%7F%80%FF"},
      {"汉", "%E6%B1%89"},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(framework::FormEncode(text), encoded) << text;
  }
  framework::WWWForm form;
  EXPECT_EQ(form.Encode(), "");
  form.AddField("b", "2");
  form.AddField("a b", "1 2");
  form.AddField("", "");
  // A repeated name adds a second field instead of replacing the first.
  form.AddField("b", "3");
  EXPECT_EQ(form.Encode(), "b=2&a+b=1+2&=&b=3");
}

}  // namespace

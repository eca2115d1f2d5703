/*
 * Checks URL escaping and unescaping by tables of text pairs. Escaping keeps letters, digits and
 * -._~ and writes each other byte as upper-case %XX, so a two-byte UTF-8 character gives two
 * escapes.
 */
#include "net/web_utility.hpp"

#include <gtest/gtest.h>

namespace brem_test {
namespace {

using namespace Brem;

TEST(WebUtilityTest, Escaping) {
  const std::pair<std::string, std::string> cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {":/?#[]@!$&'()*+,;=%", "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%25"},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", "%E4%BD%A0%E5%A5%BD"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
  };
  for (const auto& [plain, escaped] : cases) {
    EXPECT_EQ(WebUtility::EscapeString(plain), escaped) << plain;
    EXPECT_EQ(WebUtility::UnescapeString(escaped), plain) << escaped;
  }
}

TEST(WebUtilityTest, UnescapeKeepsWhatIsNotValid) {
  // An escape that cannot be decoded stays as written while its neighbours still decode: %41%FF%42
  // gives A, then %FF unchanged, then B. A plus sign is not turned into a space.
  const std::pair<std::string, std::string> cases[] = {
      {"100%", "100%"},       {"%4", "%4"},           {"%zz%41", "%zzA"}, {"%FF", "%FF"},  // not UTF-8
      {"%E4%BD", "%E4%BD"},                            // truncated sequence
      {"%E4%BDx", "%E4%BDx"}, {"%c3%a9", "\xC3\xA9"},  // lower-case digits decode
      {"a+b", "a+b"},         {"%41%FF%42", "A%FFB"},
  };
  for (const auto& [escaped, plain] : cases) {
    EXPECT_EQ(WebUtility::UnescapeString(escaped), plain) << escaped;
  }
}

}  // namespace
}  // namespace brem_test

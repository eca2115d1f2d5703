/*
 * Feeds malformed or out-of-range project files to ProjectFile and compares whole error messages.
 * Errors must tell the place of a fault without quoting the file, since its text can hold keys.
 */
#include "platform/framework/project_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/error_message.hpp"
#include "tests/support/temp_folder.hpp"

namespace framework_test {
namespace {

using framework::ProjectFile;

// Balanced brackets, so depth is the only thing wrong with the text.
std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(ProjectFileTest, FilesTheHostCannotReadAreRefusedNamingThePlaceButNeverTheText) {
  const std::string key = "hxangez#5733~m&l";
  // The sixteen-character key ends at column 34 of its line in the third case, so column 35 is the
  // raw line break inside the string. The two large formats are 2^32 + 1 and 2^64 + 1: cut to 32
  // or 64 bits, both would pass as the supported format 1.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {Nested(100000), "JSON nested deeper than 256 levels"},
      {R"({"name": "deep", "format": )" + Nested(100000) + "}", "JSON nested deeper than 256 levels"},
      {"{\n  \"crypt\": {\n    \"globalKey\": \"" + key + "\n  }\n}", "not valid JSON at line 3, column 35"},
      {"{\"crypt\": {\"globalKey\": \"" + key + "\" \"iv\": 1}}", "not valid JSON at line 1, column 47"},
      {R"({"format": 4294967297})", "unsupported \"format\" 4294967297 (this host reads format 1)"},
      {R"({"format": 18446744073709551617})", "unsupported \"format\" (this host reads format 1)"},
      {R"({"format": ")" + key + R"("})", "unsupported \"format\" (this host reads format 1)"},
  };
  const test_support::TempFolder folder;
  for (const auto& [text, error] : cases) {
    const auto file = folder.Write("project.json", text);
    const std::string message =
        test_support::MessageOf<std::runtime_error>([&] { ProjectFile::Load(folder.Path()); });
    // The shortened text keeps a failure report readable for the cases with 200000 brackets.
    EXPECT_EQ(message, "project file " + file.string() + ": " + error) << text.substr(0, 80);
    EXPECT_THAT(message, testing::Not(testing::HasSubstr(key)));
  }
  folder.Write("project.json", R"({"format": 1, "name": "fine"})");
  EXPECT_EQ(ProjectFile::Load(folder.Path()).GetString("application", "productName", "none"), "none");
}

TEST(ProjectFileTest, IntegersBeyondTheirRangeAreRefused) {
  // The big value is 2^64 - 1, beyond a signed 64-bit integer. Parsing accepts it; asking for it
  // throws rather than giving the default.
  const auto project = ProjectFile::FromText(R"({"a": {"big": 18446744073709551615, "fine": -3}})", "/game");
  EXPECT_EQ(project.GetInteger("a", "fine", 0), -3);
  EXPECT_EQ(test_support::MessageOf<std::runtime_error>([&] { project.GetInteger("a", "big", 0); }),
            "project member a.big is out of range");
}

}  // namespace
}  // namespace framework_test

/*
 * Compares the MD5 helpers for text, streams and files with known digests, and checks that a file
 * which cannot be read yields a message instead of a digest.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/hex.hpp"
#include "tools/tools.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

using namespace Brem;

TEST(ToolsHashTest, Md5OfUtf16Text) {
  // The text is hashed as UTF-16, so the digest of abc is not the familiar one of its three ASCII
  // bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},  // the MD5 of zero bytes
      {"abc", "CE1473CF80C6B3FDA8E3DFC006ADC315"},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", "BDA2556346D512A3D529D0E88725CFF5"},
  };
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(base::ToHex(Tools::MD5_bytes(text), base::HexCase::Upper), digest) << text;
    // The short form is the middle of the long one: 16 hex digits starting at index 8.
    EXPECT_EQ(Tools::MD5_16bit(text), digest.substr(8, 16)) << text;
  }
}

TEST(ToolsHashTest, Md5OfStreamFromItsPosition) {
  std::istringstream stream("skip:message digest");
  stream.seekg(5);
  EXPECT_EQ(Tools::MD5_Stream(stream), "F96B697D7CB7938D525A2F31AAF161D0");
}

TEST(ToolsHashTest, Md5OfFileAndItsFailures) {
  const test_support::TempFolder folder;
  const auto path = folder / "brem_tools_md5_test.txt";
  std::ofstream(path, std::ios::binary) << "abcdefghijklmnopqrstuvwxyz";
  EXPECT_EQ(Tools::MD5_File(path.string()), "C3FCD3D76192E4007DFB496CCA67E13B");
  std::filesystem::remove(path);

  // A failure comes back as text and not as an exception, so the length tells it from a digest,
  // which has 32 digits.
  const std::string missing = Tools::MD5_File(path.string());
  EXPECT_NE(missing.size(), 32u);
  EXPECT_NE(missing.find("brem_tools_md5_test.txt"), std::string::npos) << missing;
  EXPECT_NE(missing.find("system_error"), std::string::npos) << missing;

  const std::string of_folder = Tools::MD5_File(folder.Path().string());
  EXPECT_NE(of_folder.size(), 32u) << of_folder;
}

}  // namespace
}  // namespace brem_test

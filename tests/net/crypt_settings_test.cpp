/*
 * Checks where CryptSettings takes its keys and IV from: built-in defaults, JSON, a key file or
 * environment variables. Members not given keep their defaults. Bad input must raise CryptError
 * with a message that does not repeat key text, and Crypt::Configure must leave the active keys
 * alone when it refuses.
 */
#include "net/crypt_settings.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "net/crypt.hpp"
#include "net/crypt_error.hpp"
#include "tests/net/crypt_support.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/error_message.hpp"
#include "tests/support/process_settings.hpp"

namespace brem_test {
namespace {

using namespace Brem;

// Inherits the set-up that configures Crypt with the defaults and the tear-down that restores the
// earlier state.
class CryptSettingsTest : public CryptDefaults {};

TEST_F(CryptSettingsTest, DefaultsAreValid) {
  const CryptSettings settings;
  EXPECT_NO_THROW(settings.Validate());
  EXPECT_EQ(settings.GlobalKey, "hxangez#5733~m&l");
  EXPECT_EQ(settings.NetMsgKey, "p%tqix!7345~RWBN");
  EXPECT_EQ(settings.Iv, CryptSettings::ParseIv("1234567890ABCDEF1234567890abcdef"));
}

// The 24-character key shows that 16 is not the only accepted length. The IV's 32 hex digits
// become 16 bytes, the last pair "0f" giving Iv[15].
TEST_F(CryptSettingsTest, JsonReplacesOnlyGivenMembers) {
  const auto json = nlohmann::ordered_json::parse(
      R"({"netMsgKey": "0123456789abcdef01234567", "iv": "000102030405060708090a0b0c0d0e0f"})");
  const CryptSettings settings = CryptSettings::FromJson(json);
  EXPECT_EQ(settings.GlobalKey, "hxangez#5733~m&l");
  EXPECT_EQ(settings.NetMsgKey, "0123456789abcdef01234567");
  EXPECT_EQ(settings.Iv[15], 0x0F);
}

TEST_F(CryptSettingsTest, InvalidSettingsAreRefusedWithoutQuotingKeys) {
  const char* invalid[] = {
      R"({"globalKey": "short"})",
      R"({"netMsgKey": "seventeen-chars!!"})",
      R"({"globalKey": "0123456789abcde\u00e9"})",
      R"({"globalKey": 12})",
      R"({"iv": "00"})",
      R"({"iv": "zz0102030405060708090a0b0c0d0e0f"})",
      R"([])",
  };
  for (const char* text : invalid) {
    const std::string message =
        test_support::MessageOf<CryptError>([&] { CryptSettings::FromJson(nlohmann::ordered_json::parse(text)); });
    EXPECT_FALSE(message.empty()) << text;
    EXPECT_EQ(message.find("short"), std::string::npos);
    EXPECT_EQ(message.find("seventeen"), std::string::npos);
  }
}

TEST_F(CryptSettingsTest, KeyFileAndEnvironment) {
  const test_support::TempFolder folder;
  const auto path = folder / "keys.json";
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read.
  std::ofstream(path) << R"({"globalKey": "fedcba9876543210"})";
  EXPECT_EQ(CryptSettings::FromKeyFile(path).GlobalKey, "fedcba9876543210");
  // The closing brace is missing. JSON parser errors tend to quote the last token read, which here
  // would be the key.
  std::ofstream(path) << R"({"globalKey": "secret-secret-secret" )";
  const std::string message = test_support::MessageOf<CryptError>([&] { CryptSettings::FromKeyFile(path); });
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message.find("secret"), std::string::npos);
  std::filesystem::remove(path);
  EXPECT_THROW(CryptSettings::FromKeyFile(path), CryptError);

  test_support::ScopedProcessSettings environment;
  environment.SetEnvironment(CryptSettings::kGlobalKeyVariable, "ABCDEFGHIJKLMNOP");
  environment.SetEnvironment(CryptSettings::kIvVariable, "ffffffffffffffffffffffffffffffff");
  // Unset so that a value from the surrounding environment cannot stand in for the default
  // expected below.
  environment.UnsetEnvironment(CryptSettings::kNetMsgKeyVariable);
  const CryptSettings settings = CryptSettings::FromEnvironment();
  EXPECT_EQ(settings.GlobalKey, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(settings.NetMsgKey, "p%tqix!7345~RWBN");
  EXPECT_EQ(settings.Iv[0], 0xFF);
}

TEST_F(CryptSettingsTest, AKeyFileThatIsNotJsonIsRefusedByItsPlaceOnly) {
  const test_support::TempFolder folder;
  const std::string key = "fedcba9876543210";
  // The nested cases put the depth at the top level and below a known member. In the last, a raw
  // line break inside the string is the error: two spaces, a quote and 16 key characters fill
  // columns 1 to 19, so it sits at column 20.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {std::string(100000, '[') + std::string(100000, ']'), "JSON nested deeper than 256 levels"},
      {"{\"netMsgKey\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       "JSON nested deeper than 256 levels"},
      {"{\"globalKey\":\n  \"" + key + "\n\"}", "not valid JSON at line 2, column 20"},
  };
  for (const auto& [text, error] : cases) {
    const auto path = folder.Write("keys.json", text);
    const std::string message =
        test_support::MessageOf<CryptError>([&] { CryptSettings::FromKeyFile(path); });
    // Comparing the whole message proves that nothing from the file's content is added to it.
    EXPECT_EQ(message, "key file " + path.string() + ": " + error) << text.substr(0, 40);
  }
}

TEST_F(CryptSettingsTest, ConfigureRefusesInvalidSettingsAndKeepsCurrent) {
  CryptSettings settings;
  settings.NetMsgKey = "bad";
  EXPECT_THROW(Crypt::Configure(settings), CryptError);
  EXPECT_EQ(Crypt::NetMsgKey(), "p%tqix!7345~RWBN");
}

}  // namespace
}  // namespace brem_test

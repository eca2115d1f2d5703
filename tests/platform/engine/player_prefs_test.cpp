/*
 * Checks the preference store from typed values in memory to the JSON file on disk and back. Most
 * tests open a store on a file in their own temporary folder, change or read it, and often open a
 * second store on the same file to see what was really written. Others call Encode and Decode
 * directly to check the format without a file. A damaged file costs a warning and its entries when
 * opened through a store, while Decode reports bad entries by throwing.
 */
#include "platform/engine/player_prefs.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include <fstream>
#include <limits>

#include "platform/base/files.hpp"
#include "platform/engine/world.hpp"
#include "tests/platform/engine/engine_test_support.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/process_settings.hpp"

namespace engine_test {
namespace {

using namespace engine;

// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the file is complete on return.
void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(PlayerPrefsTest, TypedValuesPersistAcrossInstancesOnlyAfterSave) {
  test_support::TempFolder folder;
  // The subfolder does not exist yet, so saving has to create it.
  auto file = folder.Path() / "prefs" / "player_prefs.json";
  {
    PlayerPrefs prefs(file);
    prefs.SetInt("count", -7);
    prefs.SetFloat("_Tips_Interval", 0.1f);
    // Holds a multibyte character, quotes and a line break, which need care when written as JSON.
    prefs.SetString("name", "\xe4\xb8\xad \"quoted\"\n");
    EXPECT_TRUE(prefs.HasUnsavedChanges());
    EXPECT_FALSE(PlayerPrefs(file).HasKey("count"));  // nothing written before Save
    prefs.Save();
    EXPECT_FALSE(prefs.HasUnsavedChanges());
  }
  PlayerPrefs again(file);
  EXPECT_EQ(again.GetInt("count"), -7);
  // Compared exactly: a float must survive the trip through decimal text without losing a bit.
  EXPECT_EQ(again.GetFloat("_Tips_Interval", 2.5f), 0.1f);
  EXPECT_EQ(again.GetString("name"), "\xe4\xb8\xad \"quoted\"\n");
}

TEST(PlayerPrefsTest, MissingKeysAndOtherTypesGiveTheDefault) {
  test_support::TempFolder folder;
  PlayerPrefs prefs(folder.Path() / "p.json");
  EXPECT_EQ(prefs.GetFloat("_Tips_Interval", 2.5f), 2.5f);
  EXPECT_EQ(prefs.GetString("missing"), "");
  prefs.SetInt("key", 3);
  // Values are not converted between types: the stored int 3 is not read as 3.0, and the caller's
  // default comes back. The string set below replaces the int under the same key, so GetInt then
  // falls back too.
  EXPECT_EQ(prefs.GetFloat("key", 9.0f), 9.0f);
  EXPECT_EQ(prefs.GetString("key", "d"), "d");
  prefs.SetString("key", "now text");
  EXPECT_EQ(prefs.GetInt("key", -1), -1);
  prefs.DeleteKey("key");
  EXPECT_FALSE(prefs.HasKey("key"));
}

TEST(PlayerPrefsTest, DamagedFilesAreKeptAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* label;
    // A std::string rather than a C string, because the binary case begins with a zero byte.
    std::string text;
  };
  // Two cases look stranger than they are. Brackets nested 100,000 deep could exhaust the stack of
  // a parser that recurses once per level. The version 4294967297 is 2^32 + 1, which would pass as
  // version 1 if cut to 32 bits.
  const Case cases[] = {
      {"not json", "{\"format\": \"brem-player"},
      {"other format", R"({"format":"x","version":1,"entries":{},"crc32":"00000000"})"},
      {"newer version", R"({"format":"brem-player-prefs","version":2,"entries":{},"crc32":"00000000"})"},
      {"checksum",
       R"({"format":"brem-player-prefs","version":1,"entries":{"a":{"type":"int","value":1}},"crc32":"00000000"})"},
      {"binary", std::string("\0\xff\xfe", 3)},
      {"nested 100,000 deep",
       R"({"format":"brem-player-prefs","version":1,"crc32":"00000000","entries":{"a":)" +
           std::string(100000, '[') + std::string(100000, ']') + "}}"},
      {"version beyond 32 bits",
       R"({"format":"brem-player-prefs","version":4294967297,"entries":{},"crc32":"a3a6bf43"})"},
  };
  for (const Case& c : cases) {
    test_support::TempFolder folder;
    // Must exist before the store is opened, since the warning is raised while the file is being
    // read.
    ReportCapture reports;
    auto file = folder.Path() / "p.json";
    WriteText(file, c.text);
    PlayerPrefs prefs(file);
    EXPECT_FALSE(prefs.HasKey("a")) << c.label;
    EXPECT_TRUE(reports.Contains(Severity::Warning, "damaged")) << c.label;
    EXPECT_FALSE(std::filesystem::exists(file)) << c.label;
    // The damaged file is moved aside byte for byte, so its content can still be recovered and the
    // next save does not overwrite it.
    EXPECT_EQ(base::ReadFileText(folder.Path() / "p.json.damaged"), c.text) << c.label;
  }
}

// A checksum only shows that the text is unchanged, not that it makes sense. The numbers are
// picked for silent conversion: 4294967297 would wrap to 1 in 32 bits and 18446744073709551615 to
// -1.
TEST(PlayerPrefsTest, EntriesAreCheckedForTypeEvenUnderAValidChecksum) {
  // Entries whose checksum matches but whose values do not fit their type.
  for (const char* entries :
       {R"({"a":{"type":"int","value":"x"}})", R"({"a":{"type":"int","value":1e40}})",
        R"({"a":{"type":"blob","value":1}})", R"({"a":7})", R"({"a":{"type":"int","value":4294967297}})",
        R"({"a":{"type":"int","value":18446744073709551615}})"}) {
    std::string checksum(8, '0');
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entries), static_cast<uInt>(std::strlen(entries)));
    // Writes eight hex digits, padded with zeros, plus the terminator, which lands on the string's
    // own closing zero; hence size() + 1.
    std::snprintf(checksum.data(), checksum.size() + 1, "%08lx", crc);
    std::string text = std::string(R"({"format":"brem-player-prefs","version":1,"crc32":")") + checksum +
                       R"(","entries":)" + entries + "}";
    EXPECT_THROW(PlayerPrefs::Decode(text), std::runtime_error) << entries;
  }
}

TEST(PlayerPrefsTest, DocumentedExampleDecodes) {
  const char* text = R"({
  "crc32": "6c8c1e5b",
  "entries": {
    "_Tips_Interval": {"type": "float", "value": 2.5},
    "count": {"type": "int", "value": -3},
    "name": {"type": "string", "value": "\u4e2d"}
  },
  "format": "brem-player-prefs",
  "version": 1
})";
  PlayerPrefs::Values values = PlayerPrefs::Decode(text);
  EXPECT_EQ(values.size(), 3u);
  EXPECT_EQ(std::get<float>(values.at("_Tips_Interval")), 2.5f);
  EXPECT_EQ(std::get<int>(values.at("count")), -3);
}

TEST(PlayerPrefsTest, EncodeAndDecodeRoundTrip) {
  PlayerPrefs::Values values{{"i", -5}, {"f", 0.1f}, {"s", std::string("x\ty")}};
  // Compares each value's type as well as its content, so an int that came back as a float would
  // fail.
  EXPECT_EQ(PlayerPrefs::Decode(PlayerPrefs::Encode(values)), values);
}

TEST(PlayerPrefsTest, RefusesTextThatIsNotUtf8) {
  test_support::TempFolder folder;
  PlayerPrefs prefs(folder.Path() / "p.json");
  EXPECT_THROW(prefs.SetString("key", "\xff\xfe"), std::invalid_argument);
  // A lone lead byte is not valid UTF-8, so keys are held to the same rule as values. Infinity is
  // refused below because JSON has no number for it.
  EXPECT_THROW(prefs.SetInt("\xc3", 1), std::invalid_argument);
  EXPECT_THROW(prefs.SetFloat("key", std::numeric_limits<float>::infinity()), std::invalid_argument);
  // The checks come before any change, so a refused call leaves nothing to save.
  EXPECT_FALSE(prefs.HasUnsavedChanges());
}

TEST(PlayerPrefsTest, DefaultPreferencesAreSavedAtQuit) {
  test_support::TempFolder folder;
  // The default file is set for the whole process, so the guard is in place before it is changed.
  test_support::ScopedProcessSettings settings;
  auto file = folder.Path() / "default.json";
  PlayerPrefs::SetDefaultFile(file);
  {
    World world;
    PlayerPrefs::Default().SetString("k", "v");
    // Nothing calls Save here: asking to quit and taking one more step, with the world then going
    // out of scope, has to be enough to write the file.
    world.RequestQuit();
    world.Step(0.1f);
  }
  EXPECT_EQ(PlayerPrefs(file).GetString("k"), "v");
}

}  // namespace
}  // namespace engine_test

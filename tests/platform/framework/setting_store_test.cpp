/*
 * Exercises a setting store through real files in a temporary folder. Most tests set values in one
 * store, save, then load the same path into a second store, so only what reached the disk can
 * satisfy the checks. Small helpers read and write raw bytes and look for damaged files that were
 * set aside. Another builds file text whose checksum matches its settings, so that a case can be
 * refused for its content alone.
 */
#include "platform/framework/setting_store.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/framework/log.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/log_capture.hpp"

namespace framework_test {
namespace {

using namespace framework;

using test_support::TempFolder;

// Binary mode keeps the bytes exact, so texts can be compared across a move. A file that cannot be
// opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::filesystem::path& path, const std::string& text) {
  // The stream is a temporary, so the file is truncated, written and closed by the end of this
  // statement and a store can load it right after.
  std::ofstream(path, std::ios::binary) << text;
}

// Matches by prefix because the rest of the name is chosen by the store. Directory order is
// unspecified, so callers rely on the count and not on positions.
std::vector<std::filesystem::path> SetAside(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("settings.json.damaged-")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// A setting file holding SETTINGS (JSON text) under a valid checksum.
std::string SettingFile(const std::string& settings, const std::string& version = "1") {
  // The checksum covers the compact dump with sorted keys, not the text as passed in, so spacing
  // inside the argument does not affect it.
  const std::string compact = nlohmann::json::parse(settings).dump();
  const auto crc =
      crc32(0L, reinterpret_cast<const Bytef*>(compact.data()), static_cast<uInt>(compact.size()));
  // The version goes in as raw text, which lets a caller pass a number too large for an int.
  return R"({"crc32": )" + std::to_string(crc) + R"(, "format": "brem-settings", "settings": )" + settings +
         R"(, "version": )" + version + "}";
}

class SettingStoreTest : public testing::Test {
 protected:
  // Members are built in declaration order, so the folder has to stay above the path derived from
  // it.
  TempFolder folder;
  std::filesystem::path file = folder.Path() / "settings.json";
};

TEST_F(SettingStoreTest, MissingFileStartsEmpty) {
  // Capturing starts before Load, so a warning logged there would be counted. A missing file is a
  // normal start and not damage.
  test_support::LogCapture log;
  SettingStore store(file);
  store.Load();
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(SettingStoreTest, ValuesSurviveSaveAndLoad) {
  SettingStore store(file);
  store.SetString("Brem.Setting.Language", "Korean");
  store.SetBool("Brem.Setting.MusicMuted", true);
  store.SetFloat("Brem.Setting.MusicVolume", 0.3f);
  store.SetInt("Count", -12);
  store.SetString("Text", "line\n\"quoted\" 中文");
  store.Save();

  SettingStore reloaded(file);
  reloaded.Load();
  EXPECT_EQ(reloaded.Count(), 5u);
  EXPECT_EQ(reloaded.GetString("Brem.Setting.Language"), "Korean");
  EXPECT_TRUE(reloaded.GetBool("Brem.Setting.MusicMuted"));
  // Exact equality is intended: the text 0.3 parses back to the nearest float, which is the value
  // that was set.
  EXPECT_EQ(reloaded.GetFloat("Brem.Setting.MusicVolume"), 0.3f) << "the float reads back exactly";
  EXPECT_EQ(reloaded.GetInt("Count"), -12);
  EXPECT_EQ(reloaded.GetString("Text"), "line\n\"quoted\" 中文");
  // Widened to double, 0.3f would print as 0.30000001192092896. The newline in the search makes
  // sure the digits stop after 0.3.
  EXPECT_NE(ReadAll(file).find("0.3\n"), std::string::npos) << "floats are written as their short text";
  EXPECT_TRUE(SetAside(folder.Path()).empty());
}

// A first launch saves before anything made the persistent folder.
TEST_F(SettingStoreTest, SaveMakesTheFoldersOfItsFile) {
  const auto nested = folder.Path() / "Persistent/inner/settings.json";
  SettingStore store(nested);
  store.SetInt("Count", 1);
  store.Save();
  SettingStore reloaded(nested);
  reloaded.Load();
  EXPECT_EQ(reloaded.GetInt("Count"), 1);
}

TEST_F(SettingStoreTest, TypedReads) {
  SettingStore store(file);
  EXPECT_EQ(store.GetFloat("Brem.Setting.SoundVolume", 1.0f), 1.0f) << "fallback for a missing key";
  EXPECT_EQ(store.GetString("Missing", "default"), "default");
  store.SetInt("Whole", 2);
  EXPECT_EQ(store.GetFloat("Whole"), 2.0f) << "an int reads as a float";
  // The widening from int to float is the one conversion shown here; other mismatched types throw
  // and ignore any fallback idea.
  EXPECT_THROW(store.GetBool("Whole"), SettingError);
  EXPECT_THROW(store.GetString("Whole"), SettingError);
  EXPECT_THROW(store.SetBool("", true), SettingError);
  // JSON has no form for NaN, so it is refused when set and not later at save.
  EXPECT_THROW(store.SetFloat("Nan", std::numeric_limits<float>::quiet_NaN()), SettingError);
  EXPECT_TRUE(store.HasSetting("Whole"));
  EXPECT_TRUE(store.RemoveSetting("Whole"));
  EXPECT_FALSE(store.RemoveSetting("Whole"));
  EXPECT_FALSE(store.HasSetting("Whole"));
}

TEST_F(SettingStoreTest, DamagedFileIsReportedSetAsideAndTheStoreStartsEmpty) {
  // A valid file to damage in several ways.
  {
    SettingStore store(file);
    store.SetInt("Level", 3);
    store.Save();
  }
  const std::string good = ReadAll(file);
  std::string edited = good;
  edited.replace(edited.find("3"), 1, "4");  // content changed, checksum not
  std::string retyped = good;
  retyped.replace(retyped.find("\"int\""), 5, "\"bool\"");

  // The last two cases carry a valid checksum, so the number itself must be refused. 4294967297 is
  // 2^32 + 1 and would become version 1 if cut to 32 bits; 18446744073709551615 is 2^64 - 1 and
  // would become -1 as a signed 64-bit value. The garbage string gives its length of 10 because it
  // starts with a zero byte.
  const std::pair<const char*, std::string> damaged[] = {
      {"not JSON", "{\"format\": \"brem-sett"},
      {"binary garbage", std::string("\x00\xff\x13garbage", 10)},
      {"another document", "[1, 2, 3]"},
      {"checksum mismatch", edited},
      {"wrong type", retyped},
      {"empty", ""},
      {"nested 100,000 deep",
       R"({"crc32": 0, "format": "brem-settings", "version": 1, "settings": {"Level": )" +
           std::string(100000, '[') + std::string(100000, ']') + "}}"},
      {"version beyond 32 bits", SettingFile(R"({"Level": {"type": "int", "value": 3}})", "4294967297")},
      {"int beyond 64 bits", SettingFile(R"({"Level": {"type": "int", "value": 18446744073709551615}})")},
  };
  // Control case: the same builder with ordinary numbers must parse, or the two out-of-range cases
  // would prove nothing.
  ASSERT_EQ(SettingStore::Parse(SettingFile(R"({"Level": {"type": "int", "value": 3}})")).size(), 1u);
  for (const auto& [what, text] : damaged) {
    WriteAll(file, text);
    test_support::LogCapture log;
    SettingStore store(file);
    // A value already in memory must go as well, so the count of 0 below shows that Load clears
    // the store even when it fails.
    store.SetInt("Stale", 1);
    store.Load();
    EXPECT_EQ(store.Count(), 0u) << what;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is damaged")) << what;
    EXPECT_FALSE(std::filesystem::exists(file)) << what;
    const auto aside = SetAside(folder.Path());
    ASSERT_EQ(aside.size(), 1u) << what;
    EXPECT_EQ(ReadAll(aside.front()), text) << "the damaged file is kept as it was: " << what;
    // Removed so that the next round again finds exactly one file set aside.
    std::filesystem::remove(aside.front());

    // The store has to stay usable after damage, and the path is free again for a new file.
    store.SetInt("Fresh", 1);
    store.Save();
    SettingStore reloaded(file);
    reloaded.Load();
    EXPECT_EQ(reloaded.GetInt("Fresh"), 1) << what;
  }
}

TEST_F(SettingStoreTest, SaveReplacesTheFileWhole) {
  SettingStore store(file);
  // Fifty keys make the first file much longer than the second, so leftovers of the old text would
  // show up on reload.
  for (int i = 0; i < 50; ++i) {
    store.SetInt("Key" + std::to_string(i), i);
  }
  store.Save();
  store.RemoveAllSettings();
  store.SetInt("Only", 1);
  store.Save();
  SettingStore reloaded(file);
  reloaded.Load();
  EXPECT_EQ(reloaded.GetAllSettingNames(), std::vector<std::string>{"Only"});
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++files;
  }
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(SettingStoreTest, ReadsTheDocumentedExample) {
  // The crc32 value belongs to these settings, so changing any of them here needs a new checksum.
  WriteAll(file, R"({
  "crc32": 922345020,
  "format": "brem-settings",
  "settings": {
    "Brem.Setting.Language": { "type": "string", "value": "English" },
    "Brem.Setting.MusicMuted": { "type": "bool", "value": false },
    "Brem.Setting.MusicVolume": { "type": "float", "value": 0.3 }
  },
  "version": 1
})");
  SettingStore store(file);
  store.Load();
  EXPECT_EQ(store.GetString("Brem.Setting.Language"), "English");
  // The fallback is true, so a false result can only come from the file.
  EXPECT_FALSE(store.GetBool("Brem.Setting.MusicMuted", true));
  EXPECT_EQ(store.GetFloat("Brem.Setting.MusicVolume"), 0.3f);
}

TEST_F(SettingStoreTest, TextThatIsNotUtf8CannotBeSaved) {
  SettingStore store(file);
  // The byte 0xff never occurs in UTF-8. SetString accepts it, and the error comes from Save,
  // which must leave no file behind.
  store.SetString("Bytes", std::string("\xff\xfe", 2));
  EXPECT_THROW(store.Save(), SettingError);
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace framework_test

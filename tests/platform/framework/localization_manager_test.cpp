/*
 * Covers language names and locales, then a manager's dictionary of raw strings with the
 * formatting and parsing built on it. Entries arrive one at a time or through a parser, and
 * GetString fills their placeholders. Bad data is expected to show as a return value or a logged
 * warning, while choosing the Unspecified language throws.
 */
#include "platform/framework/localization_manager.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/framework/log.hpp"
#include "tests/support/log_capture.hpp"

namespace framework_test {
namespace {

using namespace framework;

TEST(Language, NamesBothWays) {
  // Each listed language has to survive the trip to its name and back, so a language without a
  // name of its own fails here.
  for (Language language : AllLanguages()) {
    EXPECT_EQ(ParseLanguage(LanguageName(language)), language);
  }
  EXPECT_EQ(LanguageName(Language::ChineseSimplified), "ChineseSimplified");
  EXPECT_EQ(ParseLanguage("Korean"), Language::Korean);
  // Names are matched with their exact case.
  EXPECT_EQ(ParseLanguage("korean"), std::nullopt);
  EXPECT_EQ(ParseLanguage(""), std::nullopt);
}

TEST(Language, FromLocale) {
  // The region decides where a language has variants: zh_TW and zh_HK are traditional, zh_CN is
  // simplified. The encoding after the dot plays no part, but the @latin modifier does.
  const std::pair<const char*, Language> cases[] = {
      {"en_US.UTF-8", Language::English},
      {"zh_CN.UTF-8", Language::ChineseSimplified},
      {"zh_TW", Language::ChineseTraditional},
      {"zh_HK.UTF-8", Language::ChineseTraditional},
      {"ko_KR.UTF-8", Language::Korean},
      {"ja_JP", Language::Japanese},
      {"pt_BR", Language::PortugueseBrazil},
      {"pt_PT", Language::PortuguesePortugal},
      {"es_MX", Language::SpanishLatinAmerica},
      {"sr_RS@latin", Language::SerbianLatin},
      {"de", Language::German},
      {"C", Language::Unspecified},
      {"POSIX", Language::Unspecified},
      {"", Language::Unspecified},
  };
  for (const auto& [locale, language] : cases) {
    EXPECT_EQ(LanguageFromLocale(locale), language) << locale;
  }
}

TEST(LocalizationManager, FirstCurrentLanguageIsTheSystemLanguage) {
  // The constructor's language serves as both system and current language; SetLanguage then moves
  // only the current one.
  LocalizationManager manager(Language::Korean);
  EXPECT_EQ(manager.GetLanguage(), Language::Korean);
  manager.SetLanguage(Language::English);
  EXPECT_EQ(manager.GetLanguage(), Language::English);
  EXPECT_EQ(manager.GetSystemLanguage(), Language::Korean);
  EXPECT_THROW(manager.SetLanguage(Language::Unspecified), LocalizationError);
}

TEST(LocalizationManager, RawStrings) {
  LocalizationManager manager(Language::English);
  EXPECT_TRUE(manager.AddRawString("Tips.1", "first"));
  EXPECT_FALSE(manager.AddRawString("Tips.1", "again")) << "duplicate key refused";
  EXPECT_FALSE(manager.AddRawString("", "empty")) << "invalid key refused";
  EXPECT_EQ(manager.GetRawString("Tips.1"), "first");
  EXPECT_EQ(manager.GetRawString("Tips.9"), "") << "a missing key gives the empty text";
  EXPECT_TRUE(manager.HasRawString("Tips.1"));
  EXPECT_EQ(manager.DictionaryCount(), 1u);
  EXPECT_TRUE(manager.RemoveRawString("Tips.1"));
  EXPECT_FALSE(manager.RemoveRawString("Tips.1"));
  EXPECT_FALSE(manager.HasRawString("Tips.1"));
}

TEST(LocalizationManager, FormattedLookup) {
  LocalizationManager manager(Language::English);
  manager.AddRawString("UpdateResource.Tips", "{0}/{1} {4:F2}");
  manager.AddRawString("Braces", "{{literal}}");
  // Index 4 picks the fifth argument, 0.5, and F2 prints it as 0.50. Arguments that no placeholder
  // names, here "a" and "b", are ignored.
  EXPECT_EQ(manager.GetString("UpdateResource.Tips", 3, 10, "a", "b", 0.5f), "3/10 0.50");
  EXPECT_EQ(manager.GetString("Braces"), "{{literal}}") << "no arguments: the stored value";
  EXPECT_EQ(manager.GetString("Missing", 1), "<NoKey>Missing");
}

TEST(LocalizationManager, DamagedFormatTextWarnsAndNeverThrows) {
  LocalizationManager manager(Language::English);
  // In order: a brace never closed, an index beyond the single argument, a closing brace alone,
  // and an integer format given a fraction.
  const char* damaged[] = {"{0", "{1} only one", "lone }", "{0:D4}"};
  int n = 0;
  for (const char* text : damaged) {
    manager.AddRawString("Key." + std::to_string(n++), text);
  }
  // Capturing starts after the strings are added, so the count of four is one warning for each
  // lookup.
  test_support::LogCapture log;
  // Starts the numbering over, so each text is looked up under the key it was stored with.
  n = 0;
  for (const char* text : damaged) {
    EXPECT_EQ(manager.GetString("Key." + std::to_string(n++), 1.5), text);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Key.0"));
}

TEST(LocalizationManager, DefaultParser) {
  LocalizationManager manager(Language::English);
  // Key and value are split at the tab, and comment lines, blank lines and the carriage return are
  // dropped. The doubled backslashes put a backslash and a letter into the data, which the parser
  // turns into a real newline or tab.
  EXPECT_TRUE(manager.ParseData("# comment\nA\tfirst line\\nsecond\r\n\nB\ttab\\there\n"));
  EXPECT_EQ(manager.GetRawString("A"), "first line\nsecond");
  EXPECT_EQ(manager.GetRawString("B"), "tab\there");

  test_support::LogCapture log;
  // A is still there from the first text, so parsing stops at it: C is already stored and D is
  // never reached.
  EXPECT_FALSE(manager.ParseData("C\tnew\nA\tduplicate\nD\tnever"));
  EXPECT_TRUE(manager.HasRawString("C")) << "entries before the refusal stay";
  EXPECT_FALSE(manager.HasRawString("D"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                            "Can not add raw string with key 'A' which may be invalid or duplicate."));
  EXPECT_FALSE(manager.ParseData("no tab here"));
}

TEST(LocalizationManager, PluggableParserGetsManagerTextAndUserData) {
  // Uses the text as key and the user data as value, so a single lookup shows that both arrived.
  struct Helper : LocalizationHelper {
    bool ParseData(LocalizationManager& manager, std::string_view text, const std::any& user_data) override {
      return manager.AddRawString(std::string(text), std::any_cast<std::string>(user_data));
    }
  };
  struct Throwing : LocalizationHelper {
    bool ParseData(LocalizationManager&, std::string_view, const std::any&) override {
      throw std::runtime_error("broken parser");
    }
  };
  LocalizationManager manager(Language::English);
  manager.SetHelper(std::make_shared<Helper>());
  // The user data has to be a std::string; a bare literal would be held as a char pointer and make
  // the any_cast throw.
  EXPECT_TRUE(manager.ParseData("key", std::string("value")));
  EXPECT_EQ(manager.GetRawString("key"), "value");

  test_support::LogCapture log;
  manager.SetHelper(std::make_shared<Throwing>());
  EXPECT_FALSE(manager.ParseData("anything"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "broken parser"));
}

}  // namespace
}  // namespace framework_test

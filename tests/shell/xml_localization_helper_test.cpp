/*
 * Feeds XML texts to a localization manager through the XML helper and checks the result, the
 * strings held and the warnings logged. The table gives input and outcome, and one loop runs it
 * with a new manager for each case. Strings are added as they are read and are not rolled back on
 * failure, so a refused text can still leave some behind.
 */
#include "shell/xml_localization_helper.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/log_capture.hpp"

namespace brem_test {
namespace {

using framework::Language;
using framework::LocalizationManager;
using framework::LogLevel;

// A failed parse may have strings as well as a warning. In the duplicate case A=1 is stored, the
// second A is refused and B is never reached, so one string and one warning remain.
struct Case {
  const char* name;
  const char* text;
  bool parsed;
  std::map<std::string, std::string> strings;  // what the manager holds after
  // Compared in full and in order, so changing the wording of a message breaks the case. An empty
  // list means that nothing may be logged.
  std::vector<std::string> warnings;
};

// Parsed with Korean current: the earlier strings stay when a later one fails.
const Case kCases[] = {
    {"only the current language",
     R"(<?xml version="1.0"?>
        <Dictionaries>
          <Dictionary Language="English"><String Key="Title" Value="Update"/></Dictionary>
          <Comment>skipped</Comment>
          <Dictionary Language="Korean">
            <String Key="Title" Value="&#xC5C5;&#xB370;&#xC774;&#xD2B8;"/>
            <Note Key="ignored" Value="x"/>
            <String Key="Tips.1" Value="a &amp; b {0}"/>
          </Dictionary>
        </Dictionaries>)",
     true,
     {{"Title", "\xEC\x97\x85\xEB\x8D\xB0\xEC\x9D\xB4\xED\x8A\xB8"}, {"Tips.1", "a & b {0}"}},
     {}},
    {"a duplicate key",
     R"(<Dictionaries><Dictionary Language="Korean">
          <String Key="A" Value="1"/><String Key="A" Value="2"/><String Key="B" Value="3"/>
        </Dictionary></Dictionaries>)",
     false,
     {{"A", "1"}},
     {"Can not add raw string with key 'A' which may be invalid or duplicate."}},
    {"an empty key",
     R"(<Dictionaries><Dictionary Language="Korean"><String Key="" Value="1"/></Dictionary></Dictionaries>)",
     false,
     {},
     {"Can not add raw string with key '' which may be invalid or duplicate."}},
    {"malformed parts of other languages are never read",
     R"(<Dictionaries>
          <Dictionary Language="English"><String Key="NoValue"/></Dictionary>
          <Dictionary Language="Korean"><String Key="K" Value="v"/></Dictionary>
        </Dictionaries>)",
     true,
     {{"K", "v"}},
     {}},
    {"a string without a value",
     R"(<Dictionaries><Dictionary Language="Korean">
          <String Key="K" Value="v"/><String Key="NoValue"/>
        </Dictionary></Dictionaries>)",
     false,
     {{"K", "v"}},
     {"Can not parse dictionary data with exception 'element \"String\" has no attribute \"Value\"'."}},
    {"a dictionary without a language",
     "<Dictionaries><Dictionary><String Key=\"K\" Value=\"v\"/></Dictionary></Dictionaries>",
     false,
     {},
     {"Can not parse dictionary data with exception 'element \"Dictionary\" has no attribute "
      "\"Language\"'."}},
    {"empty text",
     "",
     false,
     {},
     {"Can not parse dictionary data with exception 'No document element found at offset 0'."}},
    {"another root",
     "<Strings/>",
     false,
     {},
     {"Can not parse dictionary data with exception 'the root element is not \"Dictionaries\"'."}},
    {"not XML",
     "<Dictionaries><Dictionary Language=\"Korean\">",
     false,
     {},
     {"Can not parse dictionary data with exception 'Start-end tags mismatch at offset 43'."}},
};

TEST(XmlLocalizationHelperTest, ParsesTheCurrentLanguagesStringsAndRefusesWithAWarning) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so records from an earlier one do not count.
    test_support::LogCapture log;
    LocalizationManager manager(Language::English);
    // The manager starts in English and is switched before parsing, so the helper has to go by the
    // current language and not the one given at construction.
    manager.SetLanguage(Language::Korean);
    manager.SetHelper(std::make_shared<Brem::XmlLocalizationHelper>());
    EXPECT_EQ(manager.ParseData(c.text), c.parsed);
    std::map<std::string, std::string> held;
    // Lists the keys used in the Korean dictionaries, along with those that must never be stored:
    // the one without a value, the one on a Note element and the empty one.
    for (const std::string key : {"Title", "Tips.1", "A", "B", "K", "NoValue", "ignored", ""}) {
      if (manager.HasRawString(key)) {
        held[key] = manager.GetRawString(key);
      }
    }
    EXPECT_EQ(held, c.strings);
    // The probe above can find only the keys it lists. The count catches a string stored under
    // some other key, such as one from a new case whose key was not added to the list.
    EXPECT_EQ(manager.DictionaryCount(), c.strings.size());
    std::vector<std::string> warnings;
    for (const auto& record : log.Records()) {
      // Every record must be a warning, so a refused text may not be reported as an error.
      EXPECT_EQ(record.level, LogLevel::Warning) << record.message;
      warnings.push_back(record.message);
    }
    EXPECT_EQ(warnings, c.warnings);
  }
}

}  // namespace
}  // namespace brem_test

/*
 * Translates between Language values, their names and locale strings. kLanguages feeds the name
 * lookups in both directions and the list of all languages. LanguageFromLocale splits a locale
 * into its parts and decides by language code, using territory or modifier for the four languages
 * that have variants; MachineLanguage passes it a locale from the environment. The tables are
 * compile-time constants, so nothing has to be set up before a call.
 */
#include "platform/framework/language.hpp"

#include <array>
#include <cstdlib>

namespace framework {

namespace {

// The name views a string literal, so what LanguageName returns stays valid for the whole run.
struct Entry {
  Language language;
  std::string_view name;
};

// A language left out here would be named "Unspecified", could not be parsed and would be absent
// from AllLanguages. The array size is deduced, so a new line is enough.
constexpr std::array kLanguages = {
    Entry{Language::Unspecified, "Unspecified"},
    Entry{Language::Afrikaans, "Afrikaans"},
    Entry{Language::Albanian, "Albanian"},
    Entry{Language::Arabic, "Arabic"},
    Entry{Language::Basque, "Basque"},
    Entry{Language::Belarusian, "Belarusian"},
    Entry{Language::Bulgarian, "Bulgarian"},
    Entry{Language::Catalan, "Catalan"},
    Entry{Language::ChineseSimplified, "ChineseSimplified"},
    Entry{Language::ChineseTraditional, "ChineseTraditional"},
    Entry{Language::Croatian, "Croatian"},
    Entry{Language::Czech, "Czech"},
    Entry{Language::Danish, "Danish"},
    Entry{Language::Dutch, "Dutch"},
    Entry{Language::English, "English"},
    Entry{Language::Estonian, "Estonian"},
    Entry{Language::Faroese, "Faroese"},
    Entry{Language::Finnish, "Finnish"},
    Entry{Language::French, "French"},
    Entry{Language::Georgian, "Georgian"},
    Entry{Language::German, "German"},
    Entry{Language::Greek, "Greek"},
    Entry{Language::Hebrew, "Hebrew"},
    Entry{Language::Hungarian, "Hungarian"},
    Entry{Language::Icelandic, "Icelandic"},
    Entry{Language::Indonesian, "Indonesian"},
    Entry{Language::Italian, "Italian"},
    Entry{Language::Japanese, "Japanese"},
    Entry{Language::Korean, "Korean"},
    Entry{Language::Latvian, "Latvian"},
    Entry{Language::Lithuanian, "Lithuanian"},
    Entry{Language::Macedonian, "Macedonian"},
    Entry{Language::Malayalam, "Malayalam"},
    Entry{Language::Norwegian, "Norwegian"},
    Entry{Language::Persian, "Persian"},
    Entry{Language::Polish, "Polish"},
    Entry{Language::PortugueseBrazil, "PortugueseBrazil"},
    Entry{Language::PortuguesePortugal, "PortuguesePortugal"},
    Entry{Language::Romanian, "Romanian"},
    Entry{Language::Russian, "Russian"},
    Entry{Language::SerboCroatian, "SerboCroatian"},
    Entry{Language::SerbianCyrillic, "SerbianCyrillic"},
    Entry{Language::SerbianLatin, "SerbianLatin"},
    Entry{Language::Slovak, "Slovak"},
    Entry{Language::Slovenian, "Slovenian"},
    Entry{Language::Spanish, "Spanish"},
    Entry{Language::SpanishLatinAmerica, "SpanishLatinAmerica"},
    Entry{Language::Swedish, "Swedish"},
    Entry{Language::Thai, "Thai"},
    Entry{Language::Turkish, "Turkish"},
    Entry{Language::Ukrainian, "Ukrainian"},
    Entry{Language::Vietnamese, "Vietnamese"},
};

// Derived from kLanguages at compile time, so the two cannot drift apart. It includes Unspecified
// as its first element, which callers of AllLanguages will also see.
constexpr std::array kAll = [] {
  std::array<Language, kLanguages.size()> all{};
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    all[i] = kLanguages[i].language;
  }
  return all;
}();

// ISO 639 codes of the languages whose code alone decides.
struct Code {
  std::string_view code;
  Language language;
};

// Chinese, Portuguese, Spanish and Serbian are absent because LanguageFromLocale settles them
// before it searches here. Several codes may share a language: nb, nn and no all give Norwegian.
constexpr std::array kCodes = {
    Code{"af", Language::Afrikaans},  Code{"sq", Language::Albanian},      Code{"ar", Language::Arabic},
    Code{"eu", Language::Basque},     Code{"be", Language::Belarusian},    Code{"bg", Language::Bulgarian},
    Code{"ca", Language::Catalan},    Code{"hr", Language::Croatian},      Code{"cs", Language::Czech},
    Code{"da", Language::Danish},     Code{"nl", Language::Dutch},         Code{"en", Language::English},
    Code{"et", Language::Estonian},   Code{"fo", Language::Faroese},       Code{"fi", Language::Finnish},
    Code{"fr", Language::French},     Code{"ka", Language::Georgian},      Code{"de", Language::German},
    Code{"el", Language::Greek},      Code{"he", Language::Hebrew},        Code{"hu", Language::Hungarian},
    Code{"is", Language::Icelandic},  Code{"id", Language::Indonesian},    Code{"it", Language::Italian},
    Code{"ja", Language::Japanese},   Code{"ko", Language::Korean},        Code{"lv", Language::Latvian},
    Code{"lt", Language::Lithuanian}, Code{"mk", Language::Macedonian},    Code{"ml", Language::Malayalam},
    Code{"nb", Language::Norwegian},  Code{"nn", Language::Norwegian},     Code{"no", Language::Norwegian},
    Code{"fa", Language::Persian},    Code{"pl", Language::Polish},        Code{"ro", Language::Romanian},
    Code{"ru", Language::Russian},    Code{"sh", Language::SerboCroatian}, Code{"sk", Language::Slovak},
    Code{"sl", Language::Slovenian},  Code{"sv", Language::Swedish},       Code{"th", Language::Thai},
    Code{"tr", Language::Turkish},    Code{"uk", Language::Ukrainian},     Code{"vi", Language::Vietnamese},
};

}  // namespace

std::string_view LanguageName(Language language) noexcept {
  for (const auto& entry : kLanguages) {
    if (entry.language == language) {
      return entry.name;
    }
  }
  return "Unspecified";
}

// Exact and case-sensitive: "German" is found, "german" is not. "Unspecified" is itself a valid
// name and yields that value, not nullopt.
std::optional<Language> ParseLanguage(std::string_view name) noexcept {
  for (const auto& entry : kLanguages) {
    if (entry.name == name) {
      return entry.language;
    }
  }
  return std::nullopt;
}

std::span<const Language> AllLanguages() noexcept {
  return kAll;
}

// Takes "sr_RS.UTF-8@latin" apart as code "sr", territory "RS" and modifier "latin", which gives
// SerbianLatin. The codeset plays no part in the choice.
Language LanguageFromLocale(std::string_view locale) noexcept {
  // language[_territory][.codeset][@modifier]
  const auto end = locale.find_first_of(".@");
  // With neither mark present, end is npos and substr takes the whole string.
  const std::string_view base = locale.substr(0, end);
  // Both notations are accepted, so pt_BR and pt-BR read alike.
  const auto separator = base.find_first_of("_-");
  const std::string_view code = base.substr(0, separator);
  // The npos test matters: npos + 1 wraps to 0, which would make plain "es" its own territory and
  // turn it into SpanishLatinAmerica. Otherwise separator + 1 is at most the length, so substr
  // cannot throw out of this noexcept function.
  const std::string_view territory = separator == std::string_view::npos ? "" : base.substr(separator + 1);
  // Searched in the whole locale, since base has already been cut off before the '@'.
  const std::string_view modifier =
      locale.find('@') == std::string_view::npos ? "" : locale.substr(locale.find('@') + 1);

  if (code == "zh") {
    // The part after the code may be a script as well as a territory: zh_TW and zh-Hant are both
    // traditional, while zh and zh_CN are simplified.
    const bool traditional =
        territory == "TW" || territory == "HK" || territory == "MO" || territory == "Hant";
    return traditional ? Language::ChineseTraditional : Language::ChineseSimplified;
  }
  if (code == "pt") {
    // Only BR selects the Brazilian variant; plain pt and pt_AO both give PortuguesePortugal.
    return territory == "BR" ? Language::PortugueseBrazil : Language::PortuguesePortugal;
  }
  if (code == "es") {
    // Plain es and es_ES give Spanish; another territory, as in es_MX, gives SpanishLatinAmerica.
    return territory.empty() || territory == "ES" ? Language::Spanish : Language::SpanishLatinAmerica;
  }
  if (code == "sr") {
    // Latin script is recognised as a modifier, sr_RS@latin, or as a script tag, sr-Latn;
    // otherwise Serbian is taken as Cyrillic.
    return modifier == "latin" || territory == "Latn" ? Language::SerbianLatin : Language::SerbianCyrillic;
  }
  // Codes are compared in lower case only. The "C" and "POSIX" locales match nothing and end as
  // Unspecified.
  for (const auto& entry : kCodes) {
    if (entry.code == code) {
      return entry.language;
    }
  }
  return Language::Unspecified;
}

Language MachineLanguage() noexcept {
  // Follows the POSIX precedence. The first variable with a value decides, even when its language
  // is not recognised: LC_ALL=C with LANG=de_DE.UTF-8 gives Unspecified, not German.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, so the search goes on to the next one.
    if (value != nullptr && *value != '\0') {
      return LanguageFromLocale(value);
    }
  }
  return Language::Unspecified;
}

}  // namespace framework

#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace framework {

// The languages the localization manager knows. Stored settings and
// dictionaries name them by these names ("English", "ChineseSimplified").
enum class Language {
  Unspecified,
  Afrikaans,
  Albanian,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  ChineseSimplified,
  ChineseTraditional,
  Croatian,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  Georgian,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Macedonian,
  Malayalam,
  Norwegian,
  Persian,
  Polish,
  PortugueseBrazil,
  PortuguesePortugal,
  Romanian,
  Russian,
  SerboCroatian,
  SerbianCyrillic,
  SerbianLatin,
  Slovak,
  Slovenian,
  Spanish,
  SpanishLatinAmerica,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
};

std::string_view LanguageName(Language language) noexcept;
// The language of an exact name; none for any other text.
std::optional<Language> ParseLanguage(std::string_view name) noexcept;
// Every language, Unspecified first.
std::span<const Language> AllLanguages() noexcept;

// The language of a POSIX locale name ("zh_CN.UTF-8", "pt_BR", "en"):
// Unspecified when it names none of ours or is "C"/"POSIX".
Language LanguageFromLocale(std::string_view locale) noexcept;
// The machine's language from LC_ALL, LC_MESSAGES or LANG, in that order.
Language MachineLanguage() noexcept;

}  // namespace framework

/*
 * Keeps dictionary texts in a map by key and formats them on lookup. ParseData passes a text to
 * the current helper, which calls back into AddRawString for each entry, so a parse fills the same
 * map that the lookups read. The built-in helper stops at the first line it cannot take. Failures
 * in parsing and formatting end as logged warnings, while SetLanguage throws for Unspecified.
 */
#include "platform/framework/localization_manager.hpp"

#include <exception>

#include "platform/framework/log.hpp"

namespace framework {

namespace {

// Consumes a backslash together with the character after it, so an escaped backslash followed by n
// comes out as a backslash and an n, not as a newline. An unknown pair such as \d keeps both
// characters, and a lone backslash at the very end is kept too.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char next = text[++i];
    switch (next) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case '\\':
        out.push_back('\\');
        break;
      default:
        out.push_back('\\');
        out.push_back(next);
    }
  }
  return out;
}

}  // namespace

bool DefaultLocalizationHelper::ParseData(LocalizationManager& manager, std::string_view dictionary,
                                          const std::any& /*user_data*/) {
  std::size_t line_number = 0;
  while (!dictionary.empty()) {
    // Counts skipped lines too, so the number in the warning matches the line in the text.
    ++line_number;
    const auto end = dictionary.find('\n');
    std::string_view line = dictionary.substr(0, end);
    dictionary = end == std::string_view::npos ? std::string_view() : dictionary.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty() || line.front() == '#') {
      continue;
    }
    // Only the first tab separates, so later tabs belong to the value: a, tab, b, tab, c gives the
    // key a and the rest as its value.
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) {
      Log::Warning(Format("Can not parse dictionary line {0}: no tab between key and value.", line_number));
      return false;
    }
    const std::string_view key = line.substr(0, tab);
    if (!manager.AddRawString(key, Unescape(line.substr(tab + 1)))) {
      Log::Warning(Format("Can not add raw string with key '{0}' which may be invalid or duplicate.", key));
      return false;
    }
  }
  return true;
}

LocalizationManager::LocalizationManager(Language system_language)
    : system_language_(system_language), helper_(std::make_shared<DefaultLocalizationHelper>()) {}

void LocalizationManager::SetLanguage(Language language) {
  if (language == Language::Unspecified) {
    throw LocalizationError("the current language cannot be Unspecified");
  }
  language_ = language;
}

bool LocalizationManager::AddRawString(std::string_view key, std::string value) {
  if (key.empty()) {
    return false;
  }
  // emplace leaves an existing entry untouched, so the first value of a duplicate key wins.
  return strings_.emplace(std::string(key), std::move(value)).second;
}

bool LocalizationManager::HasRawString(std::string_view key) const {
  return strings_.find(key) != strings_.end();
}

std::string LocalizationManager::GetRawString(std::string_view key) const {
  const auto found = strings_.find(key);
  return found == strings_.end() ? std::string() : found->second;
}

bool LocalizationManager::RemoveRawString(std::string_view key) {
  const auto found = strings_.find(key);
  if (found == strings_.end()) {
    return false;
  }
  strings_.erase(found);
  return true;
}

std::string LocalizationManager::GetStringList(std::string_view key, std::span<const FormatArg> args) const {
  const auto found = strings_.find(key);
  if (found == strings_.end()) {
    return "<NoKey>" + std::string(key);
  }
  if (args.empty()) {
    return found->second;
  }
  try {
    return FormatList(found->second, args);
  } catch (const std::exception& error) {
    Log::Warning(Format("Can not format string with key '{0}' and value '{1}': {2}", key, found->second,
                        error.what()));
    return found->second;
  }
}

void LocalizationManager::SetHelper(std::shared_ptr<LocalizationHelper> helper) {
  // Null brings back the built-in helper, so ParseData can call through helper_ without a check.
  helper_ = helper ? std::move(helper) : std::make_shared<DefaultLocalizationHelper>();
}

bool LocalizationManager::ParseData(std::string_view dictionary, const std::any& user_data) {
  try {
    return helper_->ParseData(*this, dictionary, user_data);
  } catch (const std::exception& error) {
    Log::Warning(Format("Can not parse dictionary data with exception '{0}'.", error.what()));
    return false;
  }
}

}  // namespace framework

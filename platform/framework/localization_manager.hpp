#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/framework/language.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

class LocalizationManager;

// Turns a dictionary text into raw strings of the manager. Never throws:
// reports a damaged text or a refused entry by returning false (after a
// warning); entries added before stay in the manager.
class LocalizationHelper {
 public:
  virtual ~LocalizationHelper() = default;
  virtual bool ParseData(LocalizationManager& manager, std::string_view dictionary,
                         const std::any& user_data) = 0;
};

// The built-in dictionary text: one entry per line, key, a tab, then the
// value, in which "\n", "\t" and "\\" stand for a newline, a tab and a
// backslash. Empty lines and lines starting with "#" are skipped.
class DefaultLocalizationHelper : public LocalizationHelper {
 public:
  bool ParseData(LocalizationManager& manager, std::string_view dictionary,
                 const std::any& user_data) override;
};

class LocalizationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The current language and the raw strings of the loaded dictionaries.
// Main thread only.
class LocalizationManager {
 public:
  explicit LocalizationManager(Language system_language = MachineLanguage());

  // The device's language, and the current one, which is the system language
  // until a language is set.
  Language GetSystemLanguage() const noexcept { return system_language_; }
  void SetSystemLanguage(Language language) noexcept { system_language_ = language; }
  Language GetLanguage() const noexcept { return language_.value_or(system_language_); }
  // Throws LocalizationError for Unspecified.
  void SetLanguage(Language language);

  // False, adding nothing, for an empty key or a key already present.
  bool AddRawString(std::string_view key, std::string value);
  bool HasRawString(std::string_view key) const;
  // The stored text, or the empty text for a key that is not there.
  std::string GetRawString(std::string_view key) const;
  bool RemoveRawString(std::string_view key);
  void RemoveAllRawStrings() noexcept { strings_.clear(); }
  std::size_t DictionaryCount() const noexcept { return strings_.size(); }

  // The string of the key formatted with the arguments ("{0}" items). A value
  // that is no valid format text for them (a damaged downloaded dictionary)
  // is logged as a warning and returned unformatted. Without arguments the
  // value is returned as stored. A missing key gives "<NoKey>" and the key.
  std::string GetStringList(std::string_view key, std::span<const FormatArg> args) const;
  template <class... Args>
  std::string GetString(std::string_view key, const Args&... args) const {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return GetStringList(key, list);
  }

  // The parser of dictionary texts; the default helper until one is set.
  void SetHelper(std::shared_ptr<LocalizationHelper> helper);
  const std::shared_ptr<LocalizationHelper>& GetHelper() const noexcept { return helper_; }
  // Parses a dictionary text with the helper; false when it refuses the text.
  bool ParseData(std::string_view dictionary, const std::any& user_data = {});

 private:
  Language system_language_;
  std::optional<Language> language_;
  std::map<std::string, std::string, std::less<>> strings_;
  std::shared_ptr<LocalizationHelper> helper_;
};

}  // namespace framework

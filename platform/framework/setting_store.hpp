#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace framework {

// A value the store refuses: an empty key, a non-finite float, or a stored
// value read as a type it cannot be.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Typed settings by key, kept in memory and written to one file by an
// explicit Save. The file (format in docs/formats.md, "Setting file") is
// replaced atomically, so processes sharing a folder never see a mixed file.
// Main thread only.
class SettingStore {
 public:
  using Value = std::variant<bool, int, float, std::string>;

  using Values = std::map<std::string, Value, std::less<>>;

  explicit SettingStore(std::filesystem::path file);

  // The values of a setting file's text; throws SettingError naming what is
  // damaged.
  static Values Parse(std::string_view text);

  const std::filesystem::path& FilePath() const noexcept { return file_; }

  // Replaces the values by those of the file. A missing file gives an empty
  // store; a damaged one is renamed aside ("<name>.damaged-<time>") with a
  // warning and the store starts empty. Never throws for the file's content.
  void Load();
  // Writes every value. Throws std::system_error when the file cannot be
  // written, SettingError for a string that is not UTF-8.
  void Save() const;

  bool HasSetting(std::string_view key) const;
  bool RemoveSetting(std::string_view key);
  void RemoveAllSettings() noexcept { values_.clear(); }
  std::size_t Count() const noexcept { return values_.size(); }
  std::vector<std::string> GetAllSettingNames() const;

  // The stored value, or the fallback when the key holds none. Reading a
  // value of another type throws SettingError, except that an int reads as a
  // float.
  bool GetBool(std::string_view key, bool fallback = false) const;
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;

  // Throw SettingError for an empty key (and a float that is not finite).
  void SetBool(std::string_view key, bool value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string value);

 private:
  void Set(std::string_view key, Value value);
  const Value* Find(std::string_view key) const;
  void SetAside(const std::string& reason);

  std::filesystem::path file_;
  Values values_;
};

}  // namespace framework

#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// Typed preferences (int, float, string) by key, kept in one file. Changes
// stay in memory until Save, which replaces the file atomically, so a crash
// or a second host process on the same folder never leaves a mixed file. A
// damaged file is reported, moved aside to "<file>.damaged", and the
// preferences start empty. Thread-safe.
class PlayerPrefs {
 public:
  using Value = std::variant<int, float, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  // The file format (docs/engine.md). Decode throws std::runtime_error naming
  // what is damaged.
  static Values Decode(std::string_view text);
  static std::string Encode(const Values& values);

  explicit PlayerPrefs(std::filesystem::path file);

  // A key holds one type at a time; reading it as another type, or reading a
  // missing key, gives the default.
  void SetInt(std::string_view key, int value);
  int GetInt(std::string_view key, int default_value = 0) const;
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float default_value = 0.0f) const;
  void SetString(std::string_view key, std::string value);
  std::string GetString(std::string_view key, std::string_view default_value = {}) const;
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Throws std::system_error when the file cannot be written.
  void Save();
  bool HasUnsavedChanges() const;
  const std::filesystem::path& File() const noexcept { return file_; }

  // The process's preferences: "player_prefs.json" in the application's
  // persistent folder, loaded on first use.
  static PlayerPrefs& Default();
  // Points Default at another file (tests, hosts with their own layout); the
  // current default is dropped unsaved.
  static void SetDefaultFile(std::filesystem::path file);
  // The file SetDefaultFile gave; empty: the persistent folder's.
  static std::filesystem::path DefaultFileSetting();
  // Saves Default when it was loaded and changed; the world calls it at quit.
  static void SaveIfChanged();

 private:
  void Load();
  void Set(std::string_view key, Value value);
  template <class T>
  T Get(std::string_view key, T default_value) const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  Values values_;
  bool changed_ = false;
};

}  // namespace engine

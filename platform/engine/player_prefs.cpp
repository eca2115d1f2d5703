/*
 * Keeps typed settings in a map and stores them as one JSON file with a format name, a version and
 * a checksum. Construction loads the file through Decode; setters change only the map and raise
 * changed_, and Save writes through Encode and lowers it. A shared default instance is made on
 * first use under its own mutex. SaveIfChanged takes that mutex before the instance's, and the
 * order must stay so to avoid a deadlock.
 */
#include "platform/engine/player_prefs.hpp"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/base/json_text.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/report.hpp"

namespace engine {

namespace {

constexpr std::string_view kFormat = "brem-player-prefs";
// Decode accepts this number alone, so raising it makes Load set existing files aside and start
// empty unless Decode learns to read them.
constexpr int kVersion = 1;

std::string Checksum(const std::string& text) {
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  // Eight digits and the terminator. The mask keeps the value to 32 bits where uLong is wider, and
  // padding keeps leading zeros: 0x1a becomes "0000001a".
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", crc & 0xffffffffUL);
  return hex;
}

// Relies on dump(), which by default throws type_error for a string that is not valid UTF-8.
bool IsUtf8(std::string_view text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

class Damaged : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::mutex& DefaultMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<PlayerPrefs>& DefaultInstance() {
  static std::unique_ptr<PlayerPrefs> instance;
  return instance;
}

// Empty means that no file was chosen, and Default() then uses the persistent data folder.
std::filesystem::path& DefaultFile() {
  static std::filesystem::path file;
  return file;
}

}  // namespace

// All or nothing: one bad entry rejects the whole text, so the caller never gets part of the
// values.
PlayerPrefs::Values PlayerPrefs::Decode(std::string_view text) {
  nlohmann::json document;
  try {
    document = base::ParseJson(text);
  } catch (const base::JsonTextError& error) {
    throw Damaged(error.what());
  }
  if (!document.is_object() || !document.contains("format") || document["format"] != kFormat) {
    throw Damaged("not a player preferences file");
  }
  if (!document.contains("version") || base::JsonInt32(document["version"]) != kVersion) {
    throw Damaged("unknown version");
  }
  // The checksum covers the entries as dumped again in compact form, not the bytes of the file, so
  // different indentation does not count as damage.
  if (!document.contains("entries") || !document["entries"].is_object() || !document.contains("crc32") ||
      document["crc32"] != Checksum(document["entries"].dump())) {
    throw Damaged("checksum mismatch");
  }
  Values values;
  for (const auto& [key, entry] : document["entries"].items()) {
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) {
      throw Damaged("bad entry \"" + key + "\"");
    }
    const nlohmann::json& type = entry["type"];
    const nlohmann::json& value = entry["value"];
    if (const auto number = base::JsonInt32(value); type == "int" && number) {
      values[key] = *number;
    } else if (type == "float" && value.is_number() && std::isfinite(value.get<float>())) {
      values[key] = value.get<float>();
    } else if (type == "string" && value.is_string()) {
      values[key] = value.get<std::string>();
    } else {
      throw Damaged("bad entry \"" + key + "\"");
    }
  }
  return values;
}

std::string PlayerPrefs::Encode(const Values& values) {
  nlohmann::json entries = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    nlohmann::json entry;
    std::visit(
        [&entry](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The type is written beside the value so that Decode restores the same alternative and
          // need not infer it from how the number looks.
          entry["type"] = std::is_same_v<T, int> ? "int" : std::is_same_v<T, float> ? "float" : "string";
          entry["value"] = v;
        },
        value);
    entries[key] = std::move(entry);
  }
  nlohmann::json document;
  document["format"] = kFormat;
  document["version"] = kVersion;
  // Must come before entries is moved into the document, and must use the same compact dump() that
  // Decode checks.
  document["crc32"] = Checksum(entries.dump());
  document["entries"] = std::move(entries);
  return document.dump(2) + "\n";
}

PlayerPrefs::PlayerPrefs(std::filesystem::path file) : file_(std::move(file)) {
  Load();
}

// Takes no lock, as it runs from the constructor, before another thread can hold the object.
void PlayerPrefs::Load() {
  std::string text;
  try {
    text = base::ReadFileText(file_);
  } catch (const std::system_error&) {
    return;  // no file yet: empty preferences
  }
  try {
    values_ = Decode(text);
  } catch (const std::exception& error) {
    values_.clear();
    std::filesystem::path aside = file_;
    aside += ".damaged";
    std::error_code code;
    // Moving the file aside keeps the next Save from overwriting what might be recovered by hand.
    // The error_code form does not throw, so a failed rename only changes the warning.
    std::filesystem::rename(file_, aside, code);
    ReportWarning("Player preferences file " + file_.string() + " is damaged (" + error.what() +
                  "); starting empty" +
                  (code ? ", and it could not be moved aside" : ", kept as " + aside.string()));
  }
}

void PlayerPrefs::Set(std::string_view key, Value value) {
  // The file is JSON text: refuse now what could never be saved.
  const std::string* text = std::get_if<std::string>(&value);
  // Checked before the lock and before any change, so a refused call leaves the map and changed_
  // as they were.
  if (!IsUtf8(key) || (text != nullptr && !IsUtf8(*text))) {
    throw std::invalid_argument("player preference keys and texts must be UTF-8");
  }
  std::lock_guard lock(mutex_);
  auto found = values_.find(key);
  if (found == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    found->second = std::move(value);
  }
  // Raised even when the new value equals the old one.
  changed_ = true;
}

template <class T>
T PlayerPrefs::Get(std::string_view key, T default_value) const {
  // Types are not converted: a key stored as int 3 and read with GetFloat gives the default, just
  // like a missing key.
  std::lock_guard lock(mutex_);
  auto found = values_.find(key);
  if (found == values_.end()) {
    return default_value;
  }
  const T* value = std::get_if<T>(&found->second);
  return value != nullptr ? *value : default_value;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  Set(key, value);
}
int PlayerPrefs::GetInt(std::string_view key, int default_value) const {
  return Get<int>(key, default_value);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
  // JSON has no infinities or NaN; such a value would damage the whole file.
  if (!std::isfinite(value)) {
    throw std::invalid_argument("player preference \"" + std::string(key) + "\" must be a finite number");
  }
  Set(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float default_value) const {
  return Get<float>(key, default_value);
}
void PlayerPrefs::SetString(std::string_view key, std::string value) {
  Set(key, std::move(value));
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view default_value) const {
  return Get<std::string>(key, std::string(default_value));
}

// True whatever the stored type, so a getter of another type may still return its default.
bool PlayerPrefs::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto found = values_.find(key); found != values_.end()) {
    values_.erase(found);
    // Raised only when something was removed, so deleting a missing key does not cause a write in
    // SaveIfChanged.
    changed_ = true;
  }
}

void PlayerPrefs::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (!values_.empty()) {
    values_.clear();
    changed_ = true;
  }
}

bool PlayerPrefs::HasUnsavedChanges() const {
  std::lock_guard lock(mutex_);
  return changed_;
}

void PlayerPrefs::Save() {
  std::lock_guard lock(mutex_);
  // A bare file name has an empty parent path, for which there is no directory to create.
  if (file_.has_parent_path()) {
    std::filesystem::create_directories(file_.parent_path());
  }
  base::WriteFileAtomically(file_, Encode(values_));
  // Reached only if the write did not throw; after a failure the changes still count as unsaved
  // and a later save tries again.
  changed_ = false;
}

// The reference stays valid until SetDefaultFile, which destroys the instance.
PlayerPrefs& PlayerPrefs::Default() {
  std::lock_guard lock(DefaultMutex());
  auto& instance = DefaultInstance();
  if (!instance) {
    std::filesystem::path file = DefaultFile();
    if (file.empty()) {
      file = Application::Facts()->persistent_data_path / "player_prefs.json";
    }
    instance = std::make_unique<PlayerPrefs>(std::move(file));
  }
  return *instance;
}

std::filesystem::path PlayerPrefs::DefaultFileSetting() {
  std::lock_guard lock(DefaultMutex());
  return DefaultFile();
}

void PlayerPrefs::SetDefaultFile(std::filesystem::path file) {
  std::lock_guard lock(DefaultMutex());
  DefaultFile() = std::move(file);
  // Discards the instance without saving it, so call SaveIfChanged first to keep pending changes,
  // and fetch Default() again afterwards.
  DefaultInstance().reset();
}

void PlayerPrefs::SaveIfChanged() {
  std::lock_guard lock(DefaultMutex());
  // Does not create the instance: if nobody has used the default preferences, there is nothing to
  // save.
  if (auto& instance = DefaultInstance(); instance && instance->HasUnsavedChanges()) {
    instance->Save();
  }
}

}  // namespace engine

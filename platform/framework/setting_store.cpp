#include "platform/framework/setting_store.hpp"

#include <zlib.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/base/json_text.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

namespace {

constexpr std::string_view kFormat = "brem-settings";
constexpr int kVersion = 1;

using Json = nlohmann::json;

std::uint32_t Crc32(const std::string& text) {
  return static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// The float's shortest text read as a double, so the file shows 0.3 rather
// than the binary expansion of 0.3f.
double ReadableFloat(float value) {
  // The shortest text of a float is far below 32 characters, so the conversion cannot run out of
  // room.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  double result = 0;
  std::from_chars(buffer, end, result);
  return result;
}

// The type name is stored beside the value because a JSON number alone does not tell an int
// setting from a float one. Decode must know every name written here.
Json Encode(const SettingStore::Value& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return {{"type", "bool"}, {"value", v}};
        } else if constexpr (std::is_same_v<T, int>) {
          return {{"type", "int"}, {"value", v}};
        } else if constexpr (std::is_same_v<T, float>) {
          return {{"type", "float"}, {"value", ReadableFloat(v)}};
        } else {
          return {{"type", "string"}, {"value", v}};
        }
      },
      value);
}

// Throws std::runtime_error naming what is wrong with the entry.
SettingStore::Value Decode(const std::string& key, const Json& entry) {
  if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") ||
      !entry["type"].is_string()) {
    throw std::runtime_error("entry '" + key + "' is not a typed value");
  }
  const std::string type = entry["type"].get<std::string>();
  const Json& value = entry["value"];
  if (type == "bool" && value.is_boolean()) {
    return value.get<bool>();
  }
  if (const auto number = base::JsonInt32(value); type == "int" && number) {
    return *number;
  }
  if (type == "float" && value.is_number()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max()) {
      return static_cast<float>(number);
    }
  }
  if (type == "string" && value.is_string()) {
    return value.get<std::string>();
  }
  throw std::runtime_error("entry '" + key + "' does not hold a valid " + type + " value");
}

std::string TimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return std::to_string(ms);
}

// Parse rejects a whole file over one empty key, so such a key must not get into the map.
void RequireKey(std::string_view key) {
  if (key.empty()) {
    throw SettingError("a setting needs a non-empty key");
  }
}

}  // namespace

SettingStore::SettingStore(std::filesystem::path file) : file_(std::move(file)) {}

void SettingStore::Load() {
  values_.clear();
  std::error_code error;
  if (!std::filesystem::exists(file_, error)) {
    return;
  }
  std::string text;
  try {
    text = base::ReadFileText(file_);
  } catch (const std::system_error&) {
    Log::Warning(Format("Setting file '{0}' cannot be read; the settings start empty.", file_.string()));
    return;
  }

  try {
    values_ = Parse(text);
  } catch (const SettingError& damage) {
    SetAside(damage.what());
  }
}

SettingStore::Values SettingStore::Parse(std::string_view text) {
  Values loaded;
  try {
    const Json document = base::ParseJson(text);
    if (!document.is_object() || document.value("format", std::string()) != kFormat) {
      throw std::runtime_error("not a setting file");
    }
    if (!document.contains("version") || base::JsonInt32(document["version"]) != kVersion) {
      throw std::runtime_error("unsupported version");
    }
    if (!document.contains("settings") || !document["settings"].is_object() || !document.contains("crc32") ||
        !document["crc32"].is_number_unsigned()) {
      throw std::runtime_error("settings or checksum missing");
    }
    const Json& settings = document["settings"];
    if (document["crc32"].get<std::uint64_t>() != Crc32(settings.dump())) {
      throw std::runtime_error("checksum mismatch");
    }
    for (const auto& [key, entry] : settings.items()) {
      if (key.empty()) {
        throw std::runtime_error("an entry has an empty key");
      }
      loaded.emplace(key, Decode(key, entry));
    }
  } catch (const std::exception& damage) {
    throw SettingError(damage.what());
  }
  return loaded;
}

// Renaming keeps the damaged content, which the next Save would otherwise overwrite. If the rename
// fails, the file stays where it is and that Save does replace it.
void SettingStore::SetAside(const std::string& reason) {
  std::filesystem::path aside = file_;
  aside += ".damaged-" + TimeStamp();
  std::error_code error;
  std::filesystem::rename(file_, aside, error);
  if (error) {
    Log::Warning(
        Format("Setting file '{0}' is damaged ({1}) and could not be moved aside ({2}); the settings "
               "start empty.",
               file_.string(), reason, error.message()));
    return;
  }
  Log::Warning(
      Format("Setting file '{0}' is damaged ({1}); it was moved to '{2}' and the settings start empty.",
             file_.string(), reason, aside.string()));
}

void SettingStore::Save() const {
  std::string text;
  try {
    Json settings = Json::object();
    for (const auto& [key, value] : values_) {
      settings[key] = Encode(value);
    }
    Json document = Json::object();
    document["format"] = kFormat;
    document["version"] = kVersion;
    document["crc32"] = Crc32(settings.dump());
    document["settings"] = std::move(settings);
    text = document.dump(2) + "\n";
  } catch (const Json::exception& error) {
    // Text that is not UTF-8 cannot be written as JSON.
    throw SettingError(Format("settings cannot be saved to '{0}': {1}", file_.string(), error.what()));
  }
  // A first launch saves before anything else made the persistent folder.
  if (file_.has_parent_path()) {
    std::filesystem::create_directories(file_.parent_path());
  }
  base::WriteFileAtomically(file_, text);
}

bool SettingStore::HasSetting(std::string_view key) const {
  return values_.find(key) != values_.end();
}

bool SettingStore::RemoveSetting(std::string_view key) {
  const auto found = values_.find(key);
  if (found == values_.end()) {
    return false;
  }
  values_.erase(found);
  return true;
}

std::vector<std::string> SettingStore::GetAllSettingNames() const {
  std::vector<std::string> names;
  names.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    names.push_back(key);
  }
  return names;
}

// The pointer leads into the map and holds until that entry is removed or the map is cleared or
// reloaded.
const SettingStore::Value* SettingStore::Find(std::string_view key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

namespace {

// Accepts only the exact stored type and never converts: an int 1 read as a bool throws.
template <class T>
const T& Expect(const SettingStore::Value& value, std::string_view key, std::string_view type) {
  const T* typed = std::get_if<T>(&value);
  if (typed == nullptr) {
    throw SettingError(Format("setting '{0}' is not a {1}", key, type));
  }
  return *typed;
}

}  // namespace

bool SettingStore::GetBool(std::string_view key, bool fallback) const {
  const Value* value = Find(key);
  return value == nullptr ? fallback : Expect<bool>(*value, key, "bool");
}

int SettingStore::GetInt(std::string_view key, int fallback) const {
  const Value* value = Find(key);
  return value == nullptr ? fallback : Expect<int>(*value, key, "int");
}

float SettingStore::GetFloat(std::string_view key, float fallback) const {
  const Value* value = Find(key);
  if (value == nullptr) {
    return fallback;
  }
  // Large ints lose precision on the way: 16777217 reads as 16777216.
  if (const int* whole = std::get_if<int>(value)) {
    return static_cast<float>(*whole);
  }
  return Expect<float>(*value, key, "float");
}

std::string SettingStore::GetString(std::string_view key, std::string_view fallback) const {
  const Value* value = Find(key);
  return value == nullptr ? std::string(fallback) : Expect<std::string>(*value, key, "string");
}

// Overwriting replaces the type along with the value, so a key that held a string can become an
// int. The key is copied into a string only when it is new.
void SettingStore::Set(std::string_view key, Value value) {
  RequireKey(key);
  const auto found = values_.find(key);
  if (found != values_.end()) {
    found->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

void SettingStore::SetBool(std::string_view key, bool value) {
  Set(key, value);
}

void SettingStore::SetInt(std::string_view key, int value) {
  Set(key, value);
}

void SettingStore::SetFloat(std::string_view key, float value) {
  // JSON has no form for infinity or NaN. A saved one would come back as an invalid entry and make
  // the next Load reject the whole file.
  if (!std::isfinite(value)) {
    throw SettingError(Format("setting '{0}' cannot hold the float {1}", key, value));
  }
  Set(key, value);
}

void SettingStore::SetString(std::string_view key, std::string value) {
  Set(key, std::move(value));
}

}  // namespace framework

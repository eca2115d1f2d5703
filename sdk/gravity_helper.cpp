/*
 * Turns the scripts' tracking calls into log lines and answers their questions about the device
 * and stored strings. The tracking functions go through ToProperties and drop the object it
 * returns, so the log is their result. The device getters read the application's facts, and the
 * string pair works on the default player preferences.
 */
#include "sdk/gravity_helper.hpp"

#include "platform/base/json_text.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/player_prefs.hpp"
#include "platform/engine/report.hpp"

namespace Quorvin {

namespace {

// Strings are taken without the quotes that dump would add. The replace handler substitutes
// invalid UTF-8, where the default one would throw, and the caller's loop is outside its try
// block.
std::string ValueText(const nlohmann::ordered_json& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

nlohmann::ordered_json GravityHelper::ToProperties(const std::string& jsonProps, const std::string& eventName) {
  auto properties = nlohmann::ordered_json::object();
  if (!jsonProps.empty()) {
    try {
      // Bounded depth: writing and copying the value recurse once per level.
      auto parsed = base::ParseOrderedJson(jsonProps);
      if (!parsed.is_object()) {
        // Caught just below, so an array or a bare number is reported like a syntax error.
        throw std::invalid_argument("the properties are not a JSON object");
      }
      // Assigned after the check, so on failure properties is still the empty object and the event
      // line is logged without pairs.
      properties = std::move(parsed);
    } catch (const std::exception& error) {
      engine::ReportError(std::string("gravity json parse error:") + error.what() + ",json string:" + jsonProps);
    }
  }
  std::string line = "gravity track event:" + eventName + ",props:";
  // The comma leads every pair, the first included: event buy with {"a":1,"b":"x"} logs "gravity
  // track event:buy,props:,a:1,b:x".
  for (const auto& [key, value] : properties.items()) {
    line += "," + key + ":" + ValueText(value);
  }
  engine::ReportInfo(line);
  return properties;
}

void GravityHelper::TrackEvent(const std::string& eventName, const std::string& jsonProps) {
  ToProperties(jsonProps, eventName);
}

void GravityHelper::TackAdShow(const std::string& adType, const std::string& adUnitId, const std::string& jsonProps) {
  ToProperties(jsonProps, "AdType:" + adType + ",AdUnitId:" + adUnitId);
}

void GravityHelper::UserSet(const std::string& jsonProps) {
  ToProperties(jsonProps, "UserSet");
}

void GravityHelper::UserSetOnce(const std::string& jsonProps) {
  ToProperties(jsonProps, "UserSetOnce");
}

void GravityHelper::UserAdd(const std::string& jsonProps) {
  ToProperties(jsonProps, "UserAdd");
}

std::string GravityHelper::GetDeviceID() {
  return engine::Application::Facts()->device_id;
}

std::string GravityHelper::GetDeviceModel() {
  return engine::Application::Facts()->device_model;
}

std::string GravityHelper::GetOperatingSystem() {
  return engine::Application::Facts()->operating_system;
}

std::string GravityHelper::GetCountryCode() {
  return engine::Application::Facts()->region_code;
}

std::string GravityHelper::GetString(const std::string& key) {
  return engine::PlayerPrefs::Default().GetString(key, "");
}

void GravityHelper::SetString(const std::string& key, const std::string& val) {
  // An empty value does not clear a key: the string stored before stays.
  if (key.empty() || val.empty()) {
    return;
  }
  auto& prefs = engine::PlayerPrefs::Default();
  prefs.SetString(key, val);
  prefs.Save();
}

}  // namespace Quorvin

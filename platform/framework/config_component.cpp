/*
 * Keeps named settings as text and converts them when they are read. ParseData splits lines into
 * name and value and stores them through AddConfig, which refuses empty and duplicate names. The
 * typed getters look the text up with Find and return the caller's fallback when the name is
 * missing or the text does not convert.
 */
#include "platform/framework/config_component.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/framework/data_lines.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

namespace {

// The whole text must be the number: "12" gives 12, while "12px", " 12", "+12" and out-of-range
// values give nothing.
template <class T>
std::optional<T> ReadNumber(const std::string& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char can hold, hence the
           // casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool ConfigComponent::AddConfig(std::string_view name, std::string value) {
  if (name.empty()) {
    return false;
  }
  // emplace leaves an existing entry alone, so the first value wins and a duplicate returns false.
  return values_.emplace(std::string(name), std::move(value)).second;
}

bool ConfigComponent::ParseData(std::string_view text) {
  return ForEachDataLine(text, [this](std::string_view line, std::size_t line_number) {
    const auto tab = line.find('\t');
    // The first tab ends the name; later tabs belong to the value. Accepted lines are stored at
    // once, and a later bad line does not undo them here.
    if (tab == std::string_view::npos || !AddConfig(line.substr(0, tab), std::string(line.substr(tab + 1)))) {
      Log::Warning(
          Format("Can not parse config line {0}: no name and tab, or a duplicate name.", line_number));
      return false;
    }
    return true;
  });
}

bool ConfigComponent::HasConfig(std::string_view name) const {
  return Find(name) != nullptr;
}

bool ConfigComponent::RemoveConfig(std::string_view name) {
  const auto found = values_.find(name);
  if (found == values_.end()) {
    return false;
  }
  values_.erase(found);
  return true;
}

const std::string* ConfigComponent::Find(std::string_view name) const {
  const auto found = values_.find(name);
  // Points into values_, so it must not be used after that entry is removed.
  return found == values_.end() ? nullptr : &found->second;
}

bool ConfigComponent::GetBool(std::string_view name, bool fallback) const {
  const std::string* text = Find(name);
  if (text != nullptr && EqualsIgnoringCase(*text, "true")) {
    return true;
  }
  if (text != nullptr && EqualsIgnoringCase(*text, "false")) {
    return false;
  }
  // Other texts, such as "1" or "yes", also end here.
  return fallback;
}

int ConfigComponent::GetInt(std::string_view name, int fallback) const {
  const std::string* text = Find(name);
  return text == nullptr ? fallback : ReadNumber<int>(*text).value_or(fallback);
}

float ConfigComponent::GetFloat(std::string_view name, float fallback) const {
  const std::string* text = Find(name);
  if (text == nullptr) {
    return fallback;
  }
  const auto value = ReadNumber<float>(*text);
  // from_chars accepts "inf" and "nan", so these are filtered out here.
  return value && std::isfinite(*value) ? *value : fallback;
}

std::string ConfigComponent::GetString(std::string_view name, std::string_view fallback) const {
  const std::string* text = Find(name);
  return text == nullptr ? std::string(fallback) : *text;
}

}  // namespace framework

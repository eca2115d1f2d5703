#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/framework/framework_component.hpp"

namespace framework {

// Read-only configuration by name: each value is kept as text and read as
// bool, int, float or string. Values come from AddConfig or from a config
// text: one "name<TAB>value" per line, empty lines and "#" lines skipped.
class ConfigComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "ConfigComponent"; }

  // False, adding nothing, for an empty name or one already present.
  bool AddConfig(std::string_view name, std::string value);
  // Adds every line; false (after a warning) at the first damaged or refused
  // line, keeping those before it.
  bool ParseData(std::string_view text);
  bool HasConfig(std::string_view name) const;
  bool RemoveConfig(std::string_view name);
  void RemoveAllConfigs() noexcept { values_.clear(); }
  std::size_t Count() const noexcept { return values_.size(); }

  // The value, or the fallback when the name has none or its text does not
  // read as the type ("true"/"false" for bool, any case).
  bool GetBool(std::string_view name, bool fallback = false) const;
  int GetInt(std::string_view name, int fallback = 0) const;
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  std::string GetString(std::string_view name, std::string_view fallback = {}) const;

 protected:
  void OnShutdown() override { values_.clear(); }

 private:
  const std::string* Find(std::string_view name) const;

  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace framework

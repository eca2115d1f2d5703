/*
 * Saves process-wide settings on construction and puts them back on destruction. Facts and the
 * preferences file are saved at once, environment variables when first changed through the guard.
 */
#include "tests/support/process_settings.hpp"

#include <stdlib.h>

#include "platform/engine/player_prefs.hpp"

namespace test_support {

ScopedProcessSettings::ScopedProcessSettings()
    : facts_(engine::Application::SavedFacts()), preferences_file_(engine::PlayerPrefs::DefaultFileSetting()) {}

ScopedProcessSettings::~ScopedProcessSettings() {
  for (const auto& [name, value] : environment_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  engine::Application::RestoreFacts(std::move(facts_));
  engine::PlayerPrefs::SetDefaultFile(std::move(preferences_file_));
}

void ScopedProcessSettings::Remember(const std::string& name) {
  // Only the first call for a name saves its value. A variable that was unset, then set to "a" and
  // to "b", is still remembered as unset.
  if (!environment_.contains(name)) {
    const char* value = std::getenv(name.c_str());
    // Copied into a string, because a later setenv may invalidate the pointer from getenv.
    environment_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
}

void ScopedProcessSettings::SetEnvironment(const std::string& name, const std::string& value) {
  Remember(name);
  ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedProcessSettings::UnsetEnvironment(const std::string& name) {
  Remember(name);
  ::unsetenv(name.c_str());
}

}  // namespace test_support

#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/application.hpp"

namespace test_support {

// Puts back, when it goes, the process-wide settings a test changes: the
// application facts and the preferences file as they were when it was made,
// and every environment variable set through it (one that was not set before
// is unset again).
class ScopedProcessSettings {
 public:
  ScopedProcessSettings();
  ~ScopedProcessSettings();
  ScopedProcessSettings(const ScopedProcessSettings&) = delete;
  ScopedProcessSettings& operator=(const ScopedProcessSettings&) = delete;

  void SetEnvironment(const std::string& name, const std::string& value);
  void UnsetEnvironment(const std::string& name);

 private:
  void Remember(const std::string& name);

  std::shared_ptr<const engine::ApplicationFacts> facts_;
  std::filesystem::path preferences_file_;
  std::map<std::string, std::optional<std::string>> environment_;
};

}  // namespace test_support

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/framework/project_file.hpp"

namespace framework {

struct UIGroupSetting {
  std::string name;
  int depth = 0;
};

// The UI manager's settings (the project file's `ui` section).
struct UISettings {
  // Closed form instances kept for later opens of the same asset, and how
  // long (unscaled seconds) an unused one is kept.
  std::size_t instance_capacity = 16;
  float instance_expire_time = 60.0f;
  std::vector<UIGroupSetting> groups;
};

// Throws std::runtime_error naming the member for a wrong type, a negative
// capacity or expiry, a group without a name or two groups of one name.
UISettings ReadUISettings(const ProjectFile& project);

}  // namespace framework

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/framework/project_file.hpp"

namespace framework {

struct EntityGroupSetting {
  std::string name;
  // Hidden instances kept for later shows, and how long (unscaled seconds)
  // an unused one is kept.
  std::size_t instance_capacity = 16;
  float instance_expire_time = 60.0f;
};

// The entity manager's settings (the project file's `entity` section).
struct EntitySettings {
  std::vector<EntityGroupSetting> groups;
};

// Throws std::runtime_error naming the member for a wrong type, a negative
// capacity or expiry, a group without a name or two groups of one name.
EntitySettings ReadEntitySettings(const ProjectFile& project);

}  // namespace framework

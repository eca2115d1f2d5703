#include "platform/framework/entity_settings.hpp"

#include <stdexcept>

namespace framework {

namespace {

[[noreturn]] void Refuse(const std::string& member, const std::string& why) {
  throw std::runtime_error("project file member entity." + member + " " + why);
}

}  // namespace

EntitySettings ReadEntitySettings(const ProjectFile& project) {
  EntitySettings settings;
  const auto& section = project.Section("entity");
  const auto groups = section.find("groups");
  if (groups == section.end()) {
    return settings;
  }
  if (!groups->is_array()) {
    Refuse("groups", "is not an array");
  }
  for (std::size_t i = 0; i < groups->size(); ++i) {
    const auto& group = (*groups)[i];
    const std::string member = "groups[" + std::to_string(i) + "]";
    if (!group.is_object() || !group.contains("name") || !group["name"].is_string() ||
        group["name"].get<std::string>().empty()) {
      Refuse(member, "has no name");
    }
    EntityGroupSetting setting;
    setting.name = group["name"].get<std::string>();
    if (const auto capacity = group.find("instanceCapacity"); capacity != group.end()) {
      if (!capacity->is_number_unsigned()) {
        Refuse(member + ".instanceCapacity", "is not a non-negative integer");
      }
      setting.instance_capacity = capacity->get<std::size_t>();
    }
    if (const auto expire = group.find("instanceExpireTime"); expire != group.end()) {
      if (!expire->is_number() || !(expire->get<double>() >= 0.0)) {
        Refuse(member + ".instanceExpireTime", "is not a non-negative number of seconds");
      }
      setting.instance_expire_time = expire->get<float>();
    }
    for (const auto& earlier : settings.groups) {
      if (earlier.name == setting.name) {
        Refuse(member, "repeats the group name '" + setting.name + "'");
      }
    }
    settings.groups.push_back(std::move(setting));
  }
  return settings;
}

}  // namespace framework

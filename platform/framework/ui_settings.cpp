#include "platform/framework/ui_settings.hpp"

#include <stdexcept>

namespace framework {

namespace {

// Depths times the sorting numbers per group stay within a 32-bit number.
constexpr std::int64_t kMinDepth = -100000;
constexpr std::int64_t kMaxDepth = 100000;

[[noreturn]] void Refuse(const std::string& member, const std::string& why) {
  throw std::runtime_error("project file member ui." + member + " " + why);
}

}  // namespace

UISettings ReadUISettings(const ProjectFile& project) {
  UISettings settings;
  const std::int64_t capacity =
      project.GetInteger("ui", "instanceCapacity", static_cast<std::int64_t>(settings.instance_capacity));
  if (capacity < 0) {
    Refuse("instanceCapacity", "is negative");
  }
  settings.instance_capacity = static_cast<std::size_t>(capacity);
  const double expire = project.GetNumber("ui", "instanceExpireTime", settings.instance_expire_time);
  if (!(expire >= 0.0)) {
    Refuse("instanceExpireTime", "is not a non-negative number of seconds");
  }
  settings.instance_expire_time = static_cast<float>(expire);
  const auto& section = project.Section("ui");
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
    const auto depth = group.find("depth");
    if (depth != group.end() && (!depth->is_number_integer() || depth->get<std::int64_t>() < kMinDepth ||
                                 depth->get<std::int64_t>() > kMaxDepth)) {
      Refuse(member + ".depth", "is not an integer within -100000..100000");
    }
    UIGroupSetting setting{group["name"].get<std::string>(),
                           depth == group.end() ? 0 : depth->get<int>()};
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

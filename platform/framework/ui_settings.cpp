#include "platform/framework/ui_settings.hpp"

#include "platform/framework/named_group_settings.hpp"

namespace framework {

namespace {

// Depths times the sorting numbers per group stay within a 32-bit number.
constexpr std::int64_t kMinDepth = -100000;
constexpr std::int64_t kMaxDepth = 100000;

}  // namespace

UISettings ReadUISettings(const ProjectFile& project) {
  UISettings settings;
  const std::int64_t capacity =
      project.GetInteger("ui", "instanceCapacity", static_cast<std::int64_t>(settings.instance_capacity));
  if (capacity < 0) {
    RefuseProjectMember("ui", "instanceCapacity", "is negative");
  }
  settings.instance_capacity = static_cast<std::size_t>(capacity);
  const double expire = project.GetNumber("ui", "instanceExpireTime", settings.instance_expire_time);
  if (!(expire >= 0.0)) {
    RefuseProjectMember("ui", "instanceExpireTime", "is not a non-negative number of seconds");
  }
  settings.instance_expire_time = static_cast<float>(expire);
  ReadNamedGroups(
      project, "ui",
      [&settings](const nlohmann::ordered_json& group, const std::string& member, const std::string& name) {
        const auto depth = group.find("depth");
        if (depth != group.end() && (!depth->is_number_integer() || depth->get<std::int64_t>() < kMinDepth ||
                                     depth->get<std::int64_t>() > kMaxDepth)) {
          RefuseProjectMember("ui", member + ".depth", "is not an integer within -100000..100000");
        }
        settings.groups.push_back(UIGroupSetting{name, depth == group.end() ? 0 : depth->get<int>()});
      });
  return settings;
}

}  // namespace framework

/*
 * Turns each named group of the project's entity section into a setting, adding it after both
 * optional members were checked. An absent member keeps the struct's default: a group giving only
 * a capacity of 4 gets 4 and 60 seconds.
 */
#include "platform/framework/entity_settings.hpp"

#include "platform/framework/named_group_settings.hpp"

namespace framework {

EntitySettings ReadEntitySettings(const ProjectFile& project) {
  EntitySettings settings;
  ReadNamedGroups(
      project, "entity",
      [&settings](const nlohmann::ordered_json& group, const std::string& member, const std::string& name) {
        EntityGroupSetting setting;
        setting.name = name;
        if (const auto capacity = group.find("instanceCapacity"); capacity != group.end()) {
          // The JSON library reads 4.0 as a float, so it is refused just as -1 is.
          if (!capacity->is_number_unsigned()) {
            RefuseProjectMember("entity", member + ".instanceCapacity", "is not a non-negative integer");
          }
          setting.instance_capacity = capacity->get<std::size_t>();
        }
        if (const auto expire = group.find("instanceExpireTime"); expire != group.end()) {
          // Written as a negated >= so that NaN is refused too.
          if (!expire->is_number() || !(expire->get<double>() >= 0.0)) {
            RefuseProjectMember("entity", member + ".instanceExpireTime",
                                "is not a non-negative number of seconds");
          }
          setting.instance_expire_time = expire->get<float>();
        }
        settings.groups.push_back(std::move(setting));
      });
  return settings;
}

}  // namespace framework

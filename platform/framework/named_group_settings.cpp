/*
 * Walks the optional "groups" array of a project section, hands each well-formed entry to a
 * callback and turns a malformed one into an exception naming its path. The first bad entry ends
 * the walk, so the callback may already have taken earlier groups.
 */
#include "platform/framework/named_group_settings.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace framework {

void RefuseProjectMember(const std::string& section, const std::string& member, const std::string& why) {
  throw std::runtime_error("project file member " + section + "." + member + " " + why);
}

void ReadNamedGroups(const ProjectFile& project, const std::string& section, const NamedGroupReader& read) {
  const auto& members = project.Section(section);
  const auto groups = members.find("groups");
  if (groups == members.end()) {
    return;
  }
  if (!groups->is_array()) {
    RefuseProjectMember(section, "groups", "is not an array");
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i < groups->size(); ++i) {
    const auto& group = (*groups)[i];
    const std::string member = "groups[" + std::to_string(i) + "]";
    // The tests keep this order because indexing a const nlohmann::json object by a missing key is
    // undefined.
    if (!group.is_object() || !group.contains("name") || !group["name"].is_string() ||
        group["name"].get<std::string>().empty()) {
      RefuseProjectMember(section, member, "has no name");
    }
    const std::string name = group["name"].get<std::string>();
    // The group's own members are judged before a repeated name.
    read(group, member, name);
    // With the names a, b, a the callback runs three times before groups[2] is refused.
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      RefuseProjectMember(section, member, "repeats the group name '" + name + "'");
    }
    names.push_back(name);
  }
}

}  // namespace framework

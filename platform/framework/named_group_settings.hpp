#pragma once

#include <functional>
#include <string>

#include "platform/framework/project_file.hpp"

namespace framework {

// Throws "project file member SECTION.MEMBER WHY".
[[noreturn]] void RefuseProjectMember(const std::string& section, const std::string& member,
                                      const std::string& why);

// Hands each entry of SECTION.groups (optional, an array) to READ with its
// member path ("groups[2]") and its name; an entry that is no object with a
// non-empty string name, or repeats an earlier name after READ took it, is
// refused.
using NamedGroupReader = std::function<void(const nlohmann::ordered_json& group, const std::string& member,
                                            const std::string& name)>;
void ReadNamedGroups(const ProjectFile& project, const std::string& section, const NamedGroupReader& read);

}  // namespace framework

#pragma once

#include "platform/framework/resource_component.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

// The resource manager's versions, packs and updates, added to its exported
// class where that is registered.
void AddResourceUpdateMembers(scripting::Class<framework::ResourceComponent>& type);

}  // namespace exports

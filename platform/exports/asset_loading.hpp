#pragma once

#include "platform/framework/resource_component.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

// The loading members of Framework.ResourceComponent, added where the class
// is registered.
void AddAssetLoadingMembers(scripting::Class<framework::ResourceComponent>& resources);

}  // namespace exports

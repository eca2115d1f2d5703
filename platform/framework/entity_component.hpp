#pragma once

#include "platform/framework/framework_component.hpp"

namespace framework {

// The entity manager; entity groups and entities come with the entity issue.
class EntityComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "EntityComponent"; }
};

}  // namespace framework

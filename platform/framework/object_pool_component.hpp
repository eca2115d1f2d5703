#pragma once

#include "platform/framework/framework_component.hpp"

namespace framework {

// The object-pool manager; pools come with the UI item pool issue.
class ObjectPoolComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "ObjectPoolComponent"; }
};

}  // namespace framework

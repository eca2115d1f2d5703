#pragma once

#include "platform/framework/framework_component.hpp"

namespace framework {

// The UI manager; its transform is the parent of the boot forms. UI groups and forms come with the UI issue.
class UIComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "UIComponent"; }
};

}  // namespace framework

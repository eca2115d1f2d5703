#pragma once

#include "platform/framework/framework_component.hpp"

namespace framework {

// The in-game debugger; its windows come with the debugger issue.
class DebuggerComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "DebuggerComponent"; }
};

}  // namespace framework

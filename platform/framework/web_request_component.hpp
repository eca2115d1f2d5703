#pragma once

#include "platform/framework/framework_component.hpp"

namespace framework {

// The web request manager; requests come with the web request issue.
class WebRequestComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "WebRequestComponent"; }
};

}  // namespace framework

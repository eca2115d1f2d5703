#pragma once

#include "platform/framework/framework_component.hpp"

namespace framework {

// The network channel manager; channels come with the network issue.
class NetworkComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "NetworkComponent"; }
};

}  // namespace framework

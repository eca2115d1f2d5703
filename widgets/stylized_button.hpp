#pragma once

#include <string_view>

#include "platform/engine/selectable.hpp"

namespace Brem {

// A button whose transition scripts can apply again on demand.
class StylizedButton : public engine::Cloneable<StylizedButton, engine::Button> {
 public:
  std::string_view TypeName() const noexcept override { return "StylizedButton"; }

  // Applies the transition of the current state again, animated.
  void UpdateTransition();
};

}  // namespace Brem

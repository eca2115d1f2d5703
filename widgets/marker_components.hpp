#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/material.hpp"

namespace Brem {

// A list of materials templates set and scripts read or replace; it does
// nothing itself.
class ReplaceMaterial : public engine::Component {
 public:
  std::string_view TypeName() const noexcept override { return "ReplaceMaterial"; }

  std::vector<std::shared_ptr<engine::Material>> _HideMat;
};

// Marks an object whose sprite atlases load with it; no behaviour.
class SpriteAtlasLoader : public engine::Component {
 public:
  std::string_view TypeName() const noexcept override { return "SpriteAtlasLoader"; }
};

}  // namespace Brem

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/component.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/object.hpp"

namespace Brem {

// Greys an image through a float parameter of its material. The image gets a
// copy of its material first, so images that shared it stay as they were.
class UIGraySwitch : public engine::Cloneable<UIGraySwitch> {
 public:
  UIGraySwitch() = default;
  // A clone makes a material copy of its own (for its own image, when the
  // image is part of the copied tree).
  UIGraySwitch(const UIGraySwitch& other) : Cloneable(other), mImage(other.mImage), mGray(other.mGray) {}
  std::string_view TypeName() const noexcept override { return "UIGraySwitch"; }

  // VALUE clamped to [0, 1]: 0 normal colours, 1 fully grey.
  void SetGray(float value);

  engine::Handle<engine::Image> mImage;
  std::string mGray = "_GrayEnable";
  std::shared_ptr<engine::Material> mMaterial;

 protected:
  void Start() override { Init(); }
  void RemapReferences(const engine::CloneMap& copies) override;

 private:
  void Init();
};

}  // namespace Brem

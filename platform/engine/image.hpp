#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/graphic.hpp"
#include "platform/engine/texture.hpp"

namespace engine {

// A sprite (or a plain colour without one) stretched over the rectangle.
class Image : public Cloneable<Image, MaskableGraphic> {
 public:
  std::string_view TypeName() const noexcept override { return "Image"; }

  const std::shared_ptr<Sprite>& GetSprite() const noexcept { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  // Drawn in place of the sprite while set (a selectable's sprite swap).
  const std::shared_ptr<Sprite>& OverrideSprite() const noexcept { return override_sprite_; }
  void SetOverrideSprite(std::shared_ptr<Sprite> sprite);
  // The sprite in force.
  const std::shared_ptr<Sprite>& ActiveSprite() const noexcept {
    return override_sprite_ ? override_sprite_ : sprite_;
  }
  // Sizes the rectangle to the sprite's pixels.
  void SetNativeSize();

 protected:
  void OnPopulateMesh(VertexHelper& geometry) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Sprite> override_sprite_;
};

}  // namespace engine

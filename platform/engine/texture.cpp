/*
 * Holds image data and the objects that refer to it. A sprite shares ownership of its texture and
 * derives texture coordinates from the texture's size, an atlas shares ownership of sprites it
 * looks up by name, and a font reduces to a single advance factor. Bad input is refused by
 * exceptions, except in SetAdvance, which substitutes the default.
 */
#include "platform/engine/texture.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

Texture2D::Texture2D(std::string name, int width, int height)
    : Object(std::move(name)), width_(width), height_(height) {
  if (width < 0 || height < 0) {
    throw std::invalid_argument("a texture cannot have a negative size");
  }
}

void Texture2D::SetPixels(std::vector<Color32> pixels) {
  if (!pixels.empty() &&
      pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    throw std::invalid_argument("texture \"" + GetName() + "\" needs " + std::to_string(width_) + " x " +
                                std::to_string(height_) + " pixels");
  }
  pixels_ = std::move(pixels);
  // Dropping the pixels counts as a change too; a refused call does not.
  ++pixels_revision_;
}

Color32 Texture2D::GetPixel(int x, int y) const {
  if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("no pixel at that place of texture \"" + GetName() + "\"");
  }
  // In a texture 4 wide, pixel (2, 1) is at index 1 * 4 + 2 = 6.
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

Sprite::Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot)
    : Object(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot) {}

std::shared_ptr<Sprite> Sprite::Create(std::string name, std::shared_ptr<Texture2D> texture) {
  if (!texture) {
    throw std::invalid_argument("a sprite needs a texture");
  }
  // Measured before the texture pointer is moved away below. A 64 x 32 texture gets the pivot (32,
  // 16).
  Rect whole(0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
  return std::make_shared<Sprite>(std::move(name), std::move(texture), whole, whole.Size() * 0.5f);
}

Rect Sprite::TextureCoordinates() const noexcept {
  if (!texture_ || texture_->Width() == 0 || texture_->Height() == 0) {
    return {0.0f, 0.0f, 1.0f, 1.0f};
  }
  float width = static_cast<float>(texture_->Width());
  float height = static_cast<float>(texture_->Height());
  // A 32 x 64 rectangle at (32, 0) of a 128 x 64 texture gives (0.25, 0, 0.25, 1).
  return {rect_.x / width, rect_.y / height, rect_.width / width, rect_.height / height};
}

void SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
  if (!sprite) {
    throw std::invalid_argument("a sprite atlas holds no null sprites");
  }
  // A replacement takes over the old sprite's place, so the order of the list holds. Names are
  // compared only here, so renaming a held sprite can create duplicates, of which GetSprite
  // returns the first.
  auto same = std::find_if(sprites_.begin(), sprites_.end(),
                           [&sprite](const auto& held) { return held->GetName() == sprite->GetName(); });
  if (same != sprites_.end()) {
    *same = std::move(sprite);
  } else {
    sprites_.push_back(std::move(sprite));
  }
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  for (const auto& sprite : sprites_) {
    if (sprite->GetName() == name) {
      return sprite;
    }
  }
  return nullptr;
}

Font::Font(std::string name, float advance) : Object(std::move(name)) {
  SetAdvance(advance);
}

void Font::SetAdvance(float advance) noexcept {
  advance_ = std::isfinite(advance) && advance > 0.0f ? advance : kDefaultAdvance;
}

}  // namespace engine

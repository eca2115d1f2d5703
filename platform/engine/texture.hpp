#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/color.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/rect.hpp"
#include "platform/engine/vector2.hpp"

namespace engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

// An image's size and, when it has them, its pixels (row by row from the
// bottom). Rendering is data here: nothing is uploaded anywhere.
class Texture2D : public Object {
 public:
  // Throws std::invalid_argument for a negative size.
  Texture2D(std::string name, int width, int height);
  std::string_view TypeName() const noexcept override { return "Texture2D"; }

  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }
  FilterMode GetFilterMode() const noexcept { return filter_mode_; }
  void SetFilterMode(FilterMode mode) noexcept { filter_mode_ = mode; }

  bool HasPixels() const noexcept { return !pixels_.empty(); }
  const std::vector<Color32>& Pixels() const noexcept { return pixels_; }
  // Throws std::invalid_argument unless there are width * height pixels (or
  // none, which drops them).
  void SetPixels(std::vector<Color32> pixels);
  // Counts the calls of SetPixels, so that a copy made elsewhere (a window's
  // texture) knows when it is out of date.
  std::uint64_t PixelsRevision() const noexcept { return pixels_revision_; }
  // Throws std::out_of_range outside the image or without pixels.
  Color32 GetPixel(int x, int y) const;

 private:
  int width_;
  int height_;
  FilterMode filter_mode_ = FilterMode::Bilinear;
  std::vector<Color32> pixels_;
  std::uint64_t pixels_revision_ = 0;
};

// A part of a texture: a rectangle in pixels and a pivot in pixels from the
// rectangle's bottom-left corner.
class Sprite : public Object {
 public:
  Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot);
  // A sprite over a whole texture with a centred pivot; throws
  // std::invalid_argument for a null texture.
  static std::shared_ptr<Sprite> Create(std::string name, std::shared_ptr<Texture2D> texture);
  std::string_view TypeName() const noexcept override { return "Sprite"; }

  const std::shared_ptr<Texture2D>& Texture() const noexcept { return texture_; }
  Rect GetRect() const noexcept { return rect_; }
  Vector2 Pivot() const noexcept { return pivot_; }
  // The rectangle in texture coordinates (0..1); the unit square without a
  // texture or with an empty one.
  Rect TextureCoordinates() const noexcept;

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
};

// Sprites by name; a second sprite of a name replaces the first.
class SpriteAtlas : public Object {
 public:
  explicit SpriteAtlas(std::string name) : Object(std::move(name)) {}
  std::string_view TypeName() const noexcept override { return "SpriteAtlas"; }

  // Throws std::invalid_argument for a null sprite.
  void Add(std::shared_ptr<Sprite> sprite);
  std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
  int SpriteCount() const noexcept { return static_cast<int>(sprites_.size()); }
  const std::vector<std::shared_ptr<Sprite>>& Sprites() const noexcept { return sprites_; }

 private:
  std::vector<std::shared_ptr<Sprite>> sprites_;
};

// A font as the fixed-advance glyph model sees it (docs/engine.md, "Text"):
// its name and the advance of a glyph as a fraction of the font size.
class Font : public Object {
 public:
  static constexpr float kDefaultAdvance = 0.5f;
  explicit Font(std::string name, float advance = kDefaultAdvance);
  std::string_view TypeName() const noexcept override { return "Font"; }

  float Advance() const noexcept { return advance_; }
  // Values that are not above 0 (or not finite) fall back to the default.
  void SetAdvance(float advance) noexcept;

 private:
  float advance_ = kDefaultAdvance;
};

}  // namespace engine

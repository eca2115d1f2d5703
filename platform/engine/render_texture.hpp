#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/material.hpp"
#include "platform/engine/texture.hpp"

namespace engine {

// The pixel formats a render texture can be asked for. Pixels are kept as
// Color32 whatever the format: the format names the texture for pools and
// effects, it does not change how pixels are stored.
enum class RenderTextureFormat { ARGB32 = 0, Default = 7, ARGBHalf = 2, RGB565 = 4, R8 = 16 };

// A texture that rendering writes into. It always holds its pixels, cleared
// to transparent black when made.
class RenderTexture : public Texture2D {
 public:
  // The largest width and height: pixels are allocated at once, so a
  // script's size must not take the host's memory.
  static constexpr int kMaxSize = 8192;
  // The pixels released temporaries may hold together (some eight full-HD
  // frames); past it the oldest released are dropped.
  static constexpr long long kMostPooledPixels = 4096LL * 4096;

  // Throws std::invalid_argument for a negative size or one over kMaxSize.
  RenderTexture(std::string name, int width, int height,
                RenderTextureFormat format = RenderTextureFormat::Default);
  std::string_view TypeName() const noexcept override { return "RenderTexture"; }

  RenderTextureFormat Format() const noexcept { return format_; }
  // Whether it came from GetTemporary and has not been released since.
  bool IsTemporaryInUse() const noexcept { return temporary_in_use_; }

  // A texture of that size and format: a released temporary one of the same
  // size and format when there is one (its pixels as they were left), else a
  // new one. Throws std::invalid_argument for a negative size or one over
  // kMaxSize.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height,
                                                     RenderTextureFormat format = RenderTextureFormat::Default);
  // Hands a temporary texture back to the pool, dropping the oldest released
  // ones past kMostPooledPixels; false (nothing done) for null, a texture
  // that is not temporary or one already released.
  static bool ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  // Released textures waiting in the pool.
  static int PooledCount() noexcept;
  // Empties the pool (textures in use stay theirs).
  static void ClearPool() noexcept;

 private:
  RenderTextureFormat format_;
  bool temporary_ = false;
  bool temporary_in_use_ = false;
};

class Graphics {
 public:
  // Writes destination from source through the material's pass: the shader's
  // CPU pass at that index when it has one, else (and without a material) a
  // copy sampled at the nearest pixel when the sizes differ. A source without
  // pixels reads as transparent black. Throws std::invalid_argument for a
  // destination (or a source without pixels) over RenderTexture::kMaxSize,
  // whose pixels it would have to allocate.
  static void Blit(const Texture2D& source, Texture2D& destination, const Material* material = nullptr,
                   int pass = 0);
};

}  // namespace engine

/*
 * Makes pixel-backed textures, recycles temporary ones and copies or processes images on the CPU.
 * GetTemporary takes a match out of a shared pool or makes a new texture, and ReleaseTemporary
 * puts it back and trims the pool. Blit runs a shader pass when the material has one at the index
 * and otherwise resamples the source. Size limits are checked before pixel buffers are built here.
 */
#include "platform/engine/render_texture.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

namespace {

std::vector<std::shared_ptr<RenderTexture>>& Pool() {
  // Allocated once and not deleted, so the pool outlives static destructors that might still
  // release a texture.
  static auto* pool = new std::vector<std::shared_ptr<RenderTexture>>();
  return *pool;
}

// Each side is tested by itself, so 8192 x 8192 is still allowed.
void RequireAllocatable(const char* what, int width, int height) {
  if (width > RenderTexture::kMaxSize || height > RenderTexture::kMaxSize) {
    const std::string limit = std::to_string(RenderTexture::kMaxSize);
    throw std::invalid_argument(std::string(what) + " of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels is over the " + limit + " x " + limit +
                                " limit");
  }
}

std::vector<Color32> Cleared(int width, int height) {
  // Both sides are widened before multiplying, so the pixel count is not computed in int.
  return std::vector<Color32>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

// The source's pixels resampled to the destination's size, nearest pixel.
std::vector<Color32> Copied(const Texture2D& source, int width, int height) {
  std::vector<Color32> pixels = Cleared(width, height);
  if (!source.HasPixels() || source.Width() == 0 || source.Height() == 0) {
    return pixels;
  }
  for (int y = 0; y < height; ++y) {
    // Scales the row index and rounds down: 4 source rows to 2 give rows 0 and 2, and 2 rows to 4
    // give 0, 0, 1, 1. The result stays below the source height because y is below height.
    int from_y = static_cast<int>(static_cast<long long>(y) * source.Height() / height);
    for (int x = 0; x < width; ++x) {
      int from_x = static_cast<int>(static_cast<long long>(x) * source.Width() / width);
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          source.GetPixel(from_x, from_y);
    }
  }
  return pixels;
}

}  // namespace

RenderTexture::RenderTexture(std::string name, int width, int height, RenderTextureFormat format)
    : Texture2D(std::move(name), width, height), format_(format) {
  RequireAllocatable("a render texture", width, height);
  SetPixels(Cleared(width, height));
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, RenderTextureFormat format) {
  auto& pool = Pool();
  auto found = std::find_if(pool.begin(), pool.end(), [&](const std::shared_ptr<RenderTexture>& texture) {
    return texture->Width() == width && texture->Height() == height && texture->format_ == format;
  });
  std::shared_ptr<RenderTexture> texture;
  if (found != pool.end()) {
    texture = *found;
    // Leaving the pool is what keeps one texture from being handed to two users at once.
    pool.erase(found);
  } else {
    texture = std::make_shared<RenderTexture>("TempBuffer", width, height, format);
    texture->temporary_ = true;
  }
  texture->temporary_in_use_ = true;
  return texture;
}

bool RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  // The in-use flag stops a second release from putting the same texture in the pool twice.
  if (!texture || !texture->temporary_ || !texture->temporary_in_use_) {
    return false;
  }
  texture->temporary_in_use_ = false;
  auto& pool = Pool();
  pool.push_back(texture);
  // The oldest released ones go first once the pool holds too many pixels.
  auto pixels = [](const std::shared_ptr<RenderTexture>& pooled) {
    return static_cast<long long>(pooled->Width()) * pooled->Height();
  };
  long long held = 0;
  for (const auto& pooled : pool) {
    held += pixels(pooled);
  }
  // The texture just released is last, so the size test keeps it even when it alone is over the
  // budget. Releasing an 8192 x 8192 one (67,108,864 pixels against 16,777,216) drops all the
  // others and leaves it pooled.
  while (held > RenderTexture::kMostPooledPixels && pool.size() > 1) {
    held -= pixels(pool.front());
    pool.erase(pool.begin());
  }
  return true;
}

int RenderTexture::PooledCount() noexcept {
  return static_cast<int>(Pool().size());
}

void RenderTexture::ClearPool() noexcept {
  Pool().clear();
}

void Graphics::Blit(const Texture2D& source, Texture2D& destination, const Material* material, int pass) {
  RequireAllocatable("a blit destination", destination.Width(), destination.Height());
  const ShaderPass* run = material != nullptr ? material->GetShader()->FindPass(pass) : nullptr;
  if (run == nullptr) {
    // Copied builds a separate buffer before SetPixels replaces the old one, so source and
    // destination may be the same texture here.
    destination.SetPixels(Copied(source, destination.Width(), destination.Height()));
    return;
  }
  // A shader pass writes into existing pixels, so a destination without them gets a cleared buffer
  // first.
  if (!destination.HasPixels()) {
    destination.SetPixels(Cleared(destination.Width(), destination.Height()));
  }
  if (&source == &destination || !source.HasPixels()) {
    // The pass reads a copy: it may write its destination in any order.
    if (!source.HasPixels()) {
      // Only this path allocates at the source's size, hence the extra check; the copy path above
      // allocates only the destination's.
      RequireAllocatable("a blit source without pixels", source.Width(), source.Height());
    }
    Texture2D blank(source.GetName(), source.Width(), source.Height());
    blank.SetPixels(source.HasPixels() ? source.Pixels() : Cleared(source.Width(), source.Height()));
    (*run)(blank, destination, *material);
    return;
  }
  (*run)(source, destination, *material);
}

}  // namespace engine

#pragma once

// Inside platform/window only: the one header that brings SDL in.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/window/asset_reader.hpp"

namespace engine {
class Font;
class Image;
class Text;
class Texture2D;
struct UIDrawItem;
}  // namespace engine

namespace window::detail {

struct TextureDeleter {
  void operator()(SDL_Texture* texture) const noexcept { SDL_DestroyTexture(texture); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const noexcept { SDL_FreeSurface(surface); }
};
struct FontDeleter {
  void operator()(TTF_Font* font) const noexcept { TTF_CloseFont(font); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// The SDL_ttf library, initialised while one of these lives.
class TtfSession {
 public:
  TtfSession();  // throws WindowError
  ~TtfSession();
  TtfSession(const TtfSession&) = delete;
  TtfSession& operator=(const TtfSession&) = delete;
};

// Draws the UI draw list with an SDL renderer it does not own. Textures and
// glyphs are made once and kept while their engine objects live (a texture
// is made again when its pixels are set).
class SdlPainter {
 public:
  SdlPainter(SDL_Renderer* renderer, AssetReader read);
  ~SdlPainter();
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

  // Clears to black and draws every graphic of the world's UI; the screen
  // is the application's screen size in the renderer's logical pixels.
  void Draw(const engine::World& world);
  // The renderer's output as an RGBA picture; throws WindowError.
  SurfacePtr ReadBack() const;

 private:
  // A sprite's pixels scaled once to the size it is drawn at: the software
  // renderer's scaled blended copies cost far more than plain ones.
  struct ScaledCopy {
    TexturePtr texture;
    bool partly_transparent = false;  // some pixels are neither clear nor opaque
  };
  // The source rectangle's x, y, width, height and the drawn width, height.
  using ScaledKey = std::tuple<int, int, int, int, int, int>;
  struct CachedTexture {
    std::weak_ptr<const engine::Texture2D> owner;
    std::uint64_t revision = 0;  // of the owner's pixels when it was made
    TexturePtr texture;          // null: it could not be made, draw the colour
    SurfacePtr pixels;           // the texture's pixels in its own format, for scaled copies
    std::map<ScaledKey, ScaledCopy> scaled;
  };
  struct CachedFont {
    std::weak_ptr<const engine::Font> owner;  // expired for the default font
    std::vector<std::uint8_t> bytes;          // TTF_OpenFontRW reads them lazily
    std::map<int, FontPtr> sizes;             // null: the font cannot be opened
  };

  void DrawImage(const engine::Image& image, const engine::UIDrawItem& item, SDL_Color color);
  void DrawText(const engine::Text& text, const engine::UIDrawItem& item, SDL_Color color,
                float screen_height);
  void FillRect(const SDL_FRect& box, SDL_Color color);
  bool DrawScaledCopy(CachedTexture& cached, const SDL_Rect& source, const SDL_FRect& box, SDL_Color color);
  const ScaledCopy* ScaledCopyOf(CachedTexture& cached, const SDL_Rect& source, int width, int height);
  CachedTexture* TextureOf(const std::shared_ptr<engine::Texture2D>& texture);
  void DropScaledCopies(CachedTexture& cached);
  TTF_Font* FontOf(const std::shared_ptr<engine::Font>& font, int size);
  SDL_Texture* GlyphOf(TTF_Font* font, int size, char32_t code);
  TexturePtr Upload(SDL_Surface* surface) const;
  void ForgetExpired();

  SDL_Renderer* renderer_;
  AssetReader read_;
  TtfSession ttf_;
  std::map<const engine::Texture2D*, CachedTexture> textures_;
  std::size_t scaled_pixels_ = 0;                    // in all scaled copies
  std::map<const engine::Font*, CachedFont> fonts_;  // null key: the default font
  std::map<std::tuple<const TTF_Font*, int, char32_t>, TexturePtr> glyphs_;
};

// Writes an RGBA picture as PNG; throws WindowError.
void SavePng(SDL_Surface* picture, const std::filesystem::path& path);

}  // namespace window::detail

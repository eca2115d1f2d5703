/*
 * Paints the world's UI with an SDL renderer and reads the picture back for PNG files. Draw walks
 * the draw list in order and hands texts, images and other graphics to DrawText, DrawImage and
 * FillRect. Textures, fonts, glyphs and scaled sprite copies are cached on first use. Textures and
 * fonts are found by address, with a weak reference to tell a live object from a new one at an old
 * address. Glyph keys hold font pointers, so closing fonts empties the glyph cache. The count
 * scaled_pixels_ must match the scaled copies held by all cached textures together.
 */
#include "platform/window/sdl_painter.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/application.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/text.hpp"
#include "platform/engine/texture.hpp"
#include "platform/engine/ui_draw_list.hpp"
#include "platform/framework/log.hpp"
#include "platform/window/window_error.hpp"

namespace window::detail {

namespace {

// Debian's fonts-dejavu-core: the font of texts whose own font is no asset.
constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// SDL_ttf refuses sizes of 0; larger sizes than this only cost memory.
constexpr int kLargestFontSize = 512;
// A font size tweened over many values, or texts of many characters, would
// grow the caches without end: past these they start again.
constexpr std::size_t kMostGlyphs = 8192;
// Reaching this closes the open sizes of that one font, and empties the glyph cache with them.
constexpr std::size_t kMostSizesOfAFont = 64;
// Scaled copies of sprites, in pixels of all of them (64 MB).
constexpr std::size_t kMostScaledPixels = std::size_t{16} << 20;

// SDL reads memory of int sizes.
SDL_RWops* StreamOf(const std::vector<std::uint8_t>& bytes) {
  // The stream reads the vector's memory without copying it, so the bytes must outlive the stream
  // and anything that still reads from it.
  return bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
             ? nullptr
             : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

// Rounds to the nearest step: 0.5 gives 127.5 and so 128. Values outside 0 to 1 are clamped, and
// NaN or infinity gives 0.
std::uint8_t Channel(float value) {
  return static_cast<std::uint8_t>(
      std::lround(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f) * 255.0f));
}

// Colour, tint and inherited alpha multiply: an alpha of 0.5 under an inherited 0.5 is 0.25, which
// becomes 64 of 255.
SDL_Color ColorOf(const engine::Graphic& graphic) {
  const engine::Color color = graphic.GetColor() * graphic.TintColor();
  const float alpha = color.a * graphic.InheritedAlpha();
  return {Channel(color.r), Channel(color.g), Channel(color.b), Channel(alpha)};
}

SDL_FRect ToSdl(const engine::Rect& box) {
  return {box.x, box.y, box.width, box.height};
}

// A texture's pixels (rows from the bottom) as a top-down RGBA surface.
SurfacePtr SurfaceOfPixels(const engine::Texture2D& texture) {
  SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, texture.Width(), texture.Height(), 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) {
    return nullptr;
  }
  const auto& pixels = texture.Pixels();
  auto* rows = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = 0; y < texture.Height(); ++y) {
    // The engine's row 0 is the bottom one: in a texture 4 high it goes to surface row 3. Rows are
    // stepped by the pitch, since SDL may pad them.
    std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(texture.Height() - 1 - y) * surface->pitch;
    for (int x = 0; x < texture.Width(); ++x) {
      const engine::Color32 pixel = pixels[static_cast<std::size_t>(y) * texture.Width() + x];
      row[4 * x] = pixel.r;
      row[4 * x + 1] = pixel.g;
      row[4 * x + 2] = pixel.b;
      row[4 * x + 3] = pixel.a;
    }
  }
  return surface;
}

// The cells share one advance; a glyph keeps its own proportions, as tall as
// its cell and centred in it (never wider), so narrow letters stay narrow.
SDL_FRect GlyphBox(SDL_Texture* glyph, const SDL_FRect& cell) {
  int width = 0;
  int height = 0;
  if (SDL_QueryTexture(glyph, nullptr, nullptr, &width, &height) != 0 || width <= 0 || height <= 0) {
    return cell;
  }
  // For a glyph of 8 x 32 in a cell of 10 x 20 the width is 20 * 8 / 32 = 5, and it starts 2.5
  // from the cell's left edge.
  const float drawn = std::min(cell.w, cell.h * static_cast<float>(width) / static_cast<float>(height));
  return {cell.x + (cell.w - drawn) / 2.0f, cell.y, drawn, cell.h};
}

SurfacePtr SurfaceOfBytes(const std::vector<std::uint8_t>& bytes) {
  SDL_RWops* stream = StreamOf(bytes);
  // The 1 makes SDL_image close the stream, whether or not it can decode the picture.
  return stream == nullptr ? nullptr : SurfacePtr(IMG_Load_RW(stream, 1));
}

// The surface in the texture's own format and without alpha blending, to
// scale from; null where the texture's pixels are not 32-bit with alpha.
SurfacePtr PixelsOf(SDL_Texture* texture, SDL_Surface* surface) {
  Uint32 format = 0;
  // ScaledCopyOf reads the pixels as 32-bit words and looks at their alpha, so other formats get
  // no scaled copies.
  if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0 || SDL_BITSPERPIXEL(format) != 32 ||
      !SDL_ISPIXELFORMAT_ALPHA(format)) {
    return nullptr;
  }
  SurfacePtr pixels(SDL_ConvertSurfaceFormat(surface, format, 0));
  if (pixels) {
    // Surfaces with alpha blend by default. Scaling has to copy the alpha as it is, not mix the
    // sprite into the empty target.
    SDL_SetSurfaceBlendMode(pixels.get(), SDL_BLENDMODE_NONE);
  }
  return pixels;
}

}  // namespace

TtfSession::TtfSession() {
  if (TTF_Init() != 0) {
    throw WindowError(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  }
}

TtfSession::~TtfSession() {
  TTF_Quit();
}

SdlPainter::SdlPainter(SDL_Renderer* renderer, AssetReader read)
    : renderer_(renderer), read_(std::move(read)) {}

// The glyphs go before the fonts they were rendered from.
SdlPainter::~SdlPainter() {
  glyphs_.clear();
  fonts_.clear();
}

void SdlPainter::Draw(const engine::World& world) {
  ForgetExpired();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const float height = static_cast<float>(engine::Application::Facts()->screen_height);
  for (const engine::UIDrawItem& item : engine::CollectUIDrawList(world)) {
    const SDL_Color color = ColorOf(*item.graphic);
    // Tested after rounding, so an alpha under about 0.002 counts as invisible too.
    if (color.a == 0) {
      continue;
    }
    if (const auto* text = dynamic_cast<const engine::Text*>(item.graphic)) {
      DrawText(*text, item, color, height);
    } else if (const auto* image = dynamic_cast<const engine::Image*>(item.graphic)) {
      DrawImage(*image, item, color);
    } else {
      FillRect(ToSdl(item.box), color);
    }
  }
}

void SdlPainter::FillRect(const SDL_FRect& box, SDL_Color color) {
  // Draw sets the mode to none for clearing, so a fill has to turn blending on itself.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderFillRectF(renderer_, &box);
}

void SdlPainter::DrawImage(const engine::Image& image, const engine::UIDrawItem& item, SDL_Color color) {
  const auto& sprite = image.ActiveSprite();
  CachedTexture* cached = sprite && sprite->Texture() ? TextureOf(sprite->Texture()) : nullptr;
  const SDL_FRect box = ToSdl(item.box);
  // An image without a sprite, or whose texture could not be read, decoded or uploaded, shows as a
  // plain box in its colour.
  if (cached == nullptr || !cached->texture) {
    FillRect(box, color);
    return;
  }
  // Sprite rectangles count from the texture's bottom-left corner.
  const engine::Rect rect = sprite->GetRect();
  const int texture_height = sprite->Texture()->Height();
  // SDL counts from the top: in a texture 256 high, a sprite at y 32 with height 64 starts at 256
  // - 32 - 64 = 160.
  const SDL_Rect source{
      static_cast<int>(std::lround(rect.x)),
      static_cast<int>(std::lround(static_cast<float>(texture_height) - rect.y - rect.height)),
      static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height))};
  if (DrawScaledCopy(*cached, source, box, color)) {
    return;
  }
  SDL_Texture* texture = cached->texture.get();
  // The tint stays on the cached texture, which other images may share, so it is set before each
  // copy.
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, color.a);
  SDL_RenderCopyF(renderer_, texture, &source, &box);
}

// Draws what SDL_RenderCopyF would with a copy scaled beforehand, where the
// pixels come out the same; false where they might not, or nothing is gained.
bool SdlPainter::DrawScaledCopy(CachedTexture& cached, const SDL_Rect& source, const SDL_FRect& box,
                                SDL_Color color) {
  float scale_x = 0.0f;
  float scale_y = 0.0f;
  SDL_RenderGetScale(renderer_, &scale_x, &scale_y);
  // At a render scale other than 1 the box is not in target pixels, and a copy made to its size
  // would be scaled again. Values that are not finite cannot be turned into ints below.
  if (cached.pixels == nullptr || scale_x != 1.0f || scale_y != 1.0f || !std::isfinite(box.x) ||
      !std::isfinite(box.y) || !std::isfinite(box.w) || !std::isfinite(box.h)) {
    return false;
  }
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer_, &viewport);
  const SDL_FRect view{0.0f, 0.0f, static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
  const SDL_Rect whole{0, 0, cached.pixels->w, cached.pixels->h};
  SDL_Rect clipped{};
  // The source is cut to the texture but the box keeps its size, as SDL_RenderCopyF does it. With
  // nothing to show, the decision is left to SDL.
  if (!SDL_HasIntersectionF(&box, &view) || !SDL_IntersectRect(&source, &whole, &clipped)) {
    return false;
  }
  // The software renderer truncates the place it copies to.
  constexpr float kLargest = 1 << 24;
  // Keeps the casts below within the range of int.
  if (std::max({std::abs(box.x), std::abs(box.y), box.w, box.h}) > kLargest) {
    return false;
  }
  // A box at x 10.7 with width 49.9 covers 49 pixels from 10.
  const SDL_Rect place{static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.w),
                       static_cast<int>(box.h)};
  // A box under one pixel has no copy to make, and one of the source's own size needs no scaling.
  if (place.w <= 0 || place.h <= 0 || (place.w == clipped.w && place.h == clipped.h)) {
    return false;
  }
  const ScaledCopy* copy = ScaledCopyOf(cached, clipped, place.w, place.h);
  if (copy == nullptr) {
    return false;
  }
  // Inside the target SDL blends scaled copies with its exact arithmetic and
  // plain ones with a faster rounding, unless a tint or fade is applied; at
  // its edges it scales first itself.
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  // The place counts from the viewport's corner, so the viewport's offset is added before
  // comparing with the whole output.
  const bool inside = viewport.x + place.x >= 0 && viewport.y + place.y >= 0 &&
                      viewport.x + place.x + place.w <= width && viewport.y + place.y + place.h <= height;
  const bool untinted = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
  // The two roundings can differ only where alpha lies between 0 and 255. Such a copy stays in the
  // cache, so later frames reach this answer without scaling again.
  if (inside && untinted && copy->partly_transparent) {
    return false;
  }
  SDL_SetTextureColorMod(copy->texture.get(), color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(copy->texture.get(), color.a);
  SDL_RenderCopy(renderer_, copy->texture.get(), nullptr, &place);
  return true;
}

// Finds or makes the copy of one source rectangle at one size. The pointer leads into the cache,
// so it must be used before a later call can empty that.
const SdlPainter::ScaledCopy* SdlPainter::ScaledCopyOf(CachedTexture& cached, const SDL_Rect& source,
                                                       int width, int height) {
  const ScaledKey key{source.x, source.y, source.w, source.h, width, height};
  if (const auto found = cached.scaled.find(key); found != cached.scaled.end()) {
    // An entry without a texture is an earlier failure.
    return found->second.texture ? &found->second : nullptr;
  }
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // A copy of 4096 x 4096 just fits the limit; a larger one is never cached, as it would not fit
  // even into an empty cache.
  if (pixels > kMostScaledPixels) {
    return nullptr;
  }
  // When the sum would pass the limit, the copies of all textures go, not just this one's. This
  // has to happen before the reference to the new entry is taken, since it empties that map too.
  if (scaled_pixels_ + pixels > kMostScaledPixels) {
    for (auto& entry : textures_) {
      entry.second.scaled.clear();
    }
    scaled_pixels_ = 0;
  }
  ScaledCopy& copy = cached.scaled[key];  // kept when it fails too, not to retry each frame
  // Counted even if the copy fails below, because DropScaledCopies subtracts the size of each
  // entry without looking at its texture.
  scaled_pixels_ += pixels;
  SDL_Surface* from = cached.pixels.get();
  SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, from->format->format));
  SDL_Rect all{0, 0, width, height};
  if (!scaled || SDL_BlitScaled(from, &source, scaled.get(), &all) != 0) {
    return nullptr;
  }
  const Uint32 alpha_mask = scaled->format->Amask;
  const int alpha_shift = scaled->format->Ashift;
  // One pixel that is neither clear nor opaque settles it, so both loops stop there.
  for (int y = 0; y < height && !copy.partly_transparent; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(scaled->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * scaled->pitch);
    for (int x = 0; x < width; ++x) {
      const Uint32 alpha = (row[x] & alpha_mask) >> alpha_shift;
      if (alpha != 0 && alpha != 255) {
        copy.partly_transparent = true;
        break;
      }
    }
  }
  copy.texture = Upload(scaled.get());
  return copy.texture ? &copy : nullptr;
}

void SdlPainter::DrawText(const engine::Text& text, const engine::UIDrawItem& item, SDL_Color color,
                          float screen_height) {
  const int size = std::clamp(text.FontSize(), 1, kLargestFontSize);
  // A font size of 0 or less draws nothing. One above the limit is rendered at 512 and stretched
  // to its cells.
  TTF_Font* font = text.FontSize() > 0 ? FontOf(text.GetFont(), size) : nullptr;
  if (font == nullptr) {
    return;
  }
  // Each glyph fills the cell the UI core laid out, so what the pointer hits
  // and what outlines trace is what is seen.
  for (const engine::GlyphCell& cell : text.LayOutGlyphs()) {
    if (!cell.visible) {
      continue;
    }
    SDL_Texture* glyph = GlyphOf(font, size, cell.code);
    if (glyph == nullptr) {
      continue;
    }
    const engine::Vector2 top_left = engine::ScreenPointTopLeft(
        text, *item.canvas, {cell.rect.XMin(), cell.rect.YMax(), 0.0f}, screen_height);
    const engine::Vector2 bottom_right = engine::ScreenPointTopLeft(
        text, *item.canvas, {cell.rect.XMax(), cell.rect.YMin(), 0.0f}, screen_height);
    // The converted corners may come out swapped; min and abs still give a box with a positive
    // size.
    const SDL_FRect cell_box{std::min(top_left.x, bottom_right.x), std::min(top_left.y, bottom_right.y),
                             std::abs(bottom_right.x - top_left.x), std::abs(bottom_right.y - top_left.y)};
    const SDL_FRect box = GlyphBox(glyph, cell_box);
    SDL_SetTextureColorMod(glyph, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(glyph, color.a);
    SDL_RenderCopyF(renderer_, glyph, nullptr, &box);
  }
}

// Passes a null surface on as a null texture, so callers can hand over a failed load without
// testing it first.
TexturePtr SdlPainter::Upload(SDL_Surface* surface) const {
  if (surface == nullptr) {
    return nullptr;
  }
  TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, surface));
  if (texture) {
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  }
  return texture;
}

// An entry holds while the address, the owner and the pixel revision all match. The result is
// never null, but its texture is when loading failed; that failure is kept as well, so the asset
// is not read again each frame.
SdlPainter::CachedTexture* SdlPainter::TextureOf(const std::shared_ptr<engine::Texture2D>& texture) {
  if (const auto found = textures_.find(texture.get()); found != textures_.end() &&
                                                        found->second.owner.lock() == texture &&
                                                        found->second.revision == texture->PixelsRevision()) {
    return &found->second;
  }
  SurfacePtr surface;
  if (texture->HasPixels()) {
    surface = SurfaceOfPixels(*texture);
  } else if (const framework::AssetBytes read = read_(texture->GetName());
             read.status == framework::LoadResourceStatus::Success) {
    surface = SurfaceOfBytes(read.bytes);
    if (!surface) {
      framework::Log::Warning("window: the texture \"" + texture->GetName() +
                              "\" cannot be decoded: " + IMG_GetError());
    }
  }
  CachedTexture& cached = textures_[texture.get()];
  // The old copies show the old pixels, and their sizes must leave the count before the entry is
  // filled anew.
  DropScaledCopies(cached);
  cached.owner = texture;
  cached.revision = texture->PixelsRevision();
  cached.texture = Upload(surface.get());
  // Kept in the texture's own format so that a copy scaled from it holds the same values as the
  // texture.
  cached.pixels = cached.texture ? PixelsOf(cached.texture.get(), surface.get()) : nullptr;
  return &cached;
}

void SdlPainter::DropScaledCopies(CachedTexture& cached) {
  for (const auto& [key, copy] : cached.scaled) {
    // Elements 4 and 5 of the key are the copy's width and height: a copy of 100 x 50 gives back
    // the 5000 pixels that ScaledCopyOf added.
    scaled_pixels_ -= static_cast<std::size_t>(std::get<4>(key)) * static_cast<std::size_t>(std::get<5>(key));
  }
  cached.scaled.clear();
}

TTF_Font* SdlPainter::FontOf(const std::shared_ptr<engine::Font>& font, int size) {
  const auto found = fonts_.find(font.get());
  CachedFont* cached = found != fonts_.end() ? &found->second : nullptr;
  // A null font stands for the default one. Its entry has no owner to compare, so once made it is
  // always taken as it is.
  if (cached == nullptr || (font && cached->owner.lock() != font)) {
    cached = &fonts_[font.get()];
    if (!cached->sizes.empty()) {
      glyphs_.clear();  // keyed by the fonts about to close
    }
    // Open fonts still read from the bytes below, so they have to close before those are replaced.
    cached->sizes.clear();
    cached->owner = font;
    cached->bytes.clear();
    if (font) {
      if (framework::AssetBytes read = read_(font->GetName());
          read.status == framework::LoadResourceStatus::Success) {
        cached->bytes = std::move(read.bytes);
      }
    }
  }
  // May hold null when no font could be opened at this size, so the attempt and its warning are
  // not repeated for each text.
  if (const auto sized = cached->sizes.find(size); sized != cached->sizes.end()) {
    return sized->second.get();
  }
  if (cached->sizes.size() >= kMostSizesOfAFont) {
    glyphs_.clear();  // keyed by the fonts about to close
    cached->sizes.clear();
  }
  FontPtr opened;
  if (!cached->bytes.empty()) {
    SDL_RWops* stream = StreamOf(cached->bytes);
    opened.reset(stream == nullptr ? nullptr : TTF_OpenFontRW(stream, 1, size));
  }
  // Reached for a null font, for one whose asset cannot be read and for bytes SDL_ttf does not
  // accept.
  if (!opened) {
    opened.reset(TTF_OpenFont(kDefaultFontFile, size));
  }
  if (!opened) {
    framework::Log::Warning(std::string("window: no font to draw texts with: ") + TTF_GetError());
  }
  return (cached->sizes[size] = std::move(opened)).get();
}

SDL_Texture* SdlPainter::GlyphOf(TTF_Font* font, int size, char32_t code) {
  // The font's address is part of the key: a glyph left behind by a closed font could be found by
  // a new font opened at that address.
  const auto key = std::make_tuple(static_cast<const TTF_Font*>(font), size, code);
  if (const auto found = glyphs_.find(key); found != glyphs_.end()) {
    return found->second.get();
  }
  if (glyphs_.size() >= kMostGlyphs) {
    glyphs_.clear();
  }
  // Rendered in white, so that the colour set on the texture in DrawText comes out unchanged and
  // one glyph serves texts of all colours.
  SurfacePtr surface(
      TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(code), SDL_Color{255, 255, 255, 255}));
  // A glyph that cannot be rendered is stored as null, which DrawText skips.
  return (glyphs_[key] = Upload(surface.get())).get();
}

void SdlPainter::ForgetExpired() {
  for (auto entry = textures_.begin(); entry != textures_.end();) {
    if (entry->second.owner.expired()) {
      // Erasing the entry alone would leave its copies in the count, and the cache would seem full
      // too early.
      DropScaledCopies(entry->second);
      entry = textures_.erase(entry);
    } else {
      ++entry;
    }
  }
  const auto fonts_before = fonts_.size();
  // The default font's entry has an empty owner, which always counts as expired, so its null key
  // is what keeps it.
  std::erase_if(fonts_,
                [](const auto& entry) { return entry.first != nullptr && entry.second.owner.expired(); });
  if (fonts_.size() != fonts_before) {
    glyphs_.clear();  // keyed by fonts that may be gone
  }
}

// Takes the output's real size, not the logical one, so a scaled window gives a scaled picture.
SurfacePtr SdlPainter::ReadBack() const {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
    throw WindowError(std::string("cannot read the picture back: ") + SDL_GetError());
  }
  SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!picture || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, picture->pixels,
                                       picture->pitch) != 0) {
    throw WindowError(std::string("cannot read the picture back: ") + SDL_GetError());
  }
  return picture;
}

// Only borrows the surface; the caller still owns and frees it.
void SavePng(SDL_Surface* picture, const std::filesystem::path& path) {
  if (IMG_SavePNG(picture, path.c_str()) != 0) {
    throw WindowError("cannot write " + path.string() + ": " + IMG_GetError());
  }
}

}  // namespace window::detail

/*
 * Renders a world's UI into memory and reads it back by pixel or as PNG. The constructor builds a
 * chain: the painter draws through a software renderer whose target is the surface. PixelAt and
 * SavePng read that same surface, so they show the result of the last Draw.
 */
#include "platform/window/ui_picture.hpp"

#include <stdexcept>
#include <string>

#include "platform/window/sdl_painter.hpp"
#include "platform/window/window_error.hpp"

namespace window {

struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const noexcept { SDL_DestroyRenderer(renderer); }
};

// Members are destroyed in reverse order: painter, renderer, surface. This also covers a
// constructor that throws, when ~UIPicture does not run.
struct UIPicture::State {
  detail::SurfacePtr surface;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  std::unique_ptr<detail::SdlPainter> painter;
};

UIPicture::UIPicture(int width, int height, AssetReader read) : state_(std::make_unique<State>()) {
  if (width <= 0 || height <= 0) {
    throw WindowError("a picture needs a positive size, not " + std::to_string(width) + " x " +
                      std::to_string(height));
  }
  state_->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (state_->surface) {
    state_->renderer.reset(SDL_CreateSoftwareRenderer(state_->surface.get()));
  }
  // Also catches a failed surface, since the renderer then stays null.
  if (!state_->renderer) {
    throw WindowError(std::string("cannot make an off-screen picture: ") + SDL_GetError());
  }
  state_->painter = std::make_unique<detail::SdlPainter>(state_->renderer.get(), std::move(read));
}

// The painter's textures belong to the renderer and go first.
UIPicture::~UIPicture() {
  state_->painter.reset();
}

void UIPicture::Draw(const engine::World& world) {
  state_->painter->Draw(world);
  // SDL may queue draw commands; the flush carries them out before the surface's bytes are read
  // directly.
  SDL_RenderFlush(state_->renderer.get());
}

engine::Color32 UIPicture::PixelAt(int x, int y) const {
  const SDL_Surface& surface = *state_->surface;
  if (x < 0 || y < 0 || x >= surface.w || y >= surface.h) {
    throw std::out_of_range("no pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") in a " +
                            std::to_string(surface.w) + " x " + std::to_string(surface.h) + " picture");
  }
  // Rows are pitch bytes apart: with a pitch of 40, pixel (2, 1) starts at byte 40 + 8 = 48.
  const auto* pixel = static_cast<const std::uint8_t*>(surface.pixels) +
                      static_cast<std::ptrdiff_t>(y) * surface.pitch + 4 * x;
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

void UIPicture::SavePng(const std::filesystem::path& path) const {
  detail::SavePng(state_->surface.get(), path);
}

}  // namespace window

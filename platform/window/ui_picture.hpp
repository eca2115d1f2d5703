#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/engine/color.hpp"
#include "platform/engine/world.hpp"
#include "platform/window/asset_reader.hpp"

namespace window {

// The UI drawn off-screen by SDL's software renderer, the way a window draws
// it: for tests, benchmarks and pictures without a display. Needs no video
// driver.
class UIPicture {
 public:
  // A picture of width x height pixels; throws WindowError.
  UIPicture(int width, int height, AssetReader read = ResourceManagerReader());
  ~UIPicture();
  UIPicture(const UIPicture&) = delete;
  UIPicture& operator=(const UIPicture&) = delete;

  // Clears the picture and draws the world's UI into it.
  void Draw(const engine::World& world);
  // The pixel at (x, y) from the top-left corner; throws std::out_of_range
  // outside the picture.
  engine::Color32 PixelAt(int x, int y) const;
  // Throws WindowError.
  void SavePng(const std::filesystem::path& path) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace window

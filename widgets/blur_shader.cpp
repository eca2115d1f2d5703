#include "widgets/blur_shader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/material.hpp"
#include "platform/engine/texture.hpp"

namespace Brem {

namespace {

using engine::Color32;
using engine::Texture2D;

struct Sample {
  float r = 0, g = 0, b = 0, a = 0;
};

// A coordinate clamped into [0, size - 1]; NaN (from a script's infinite or
// NaN spread) reads the first pixel rather than index from it.
float EdgeClamped(float coordinate, int size) {
  return std::isnan(coordinate) ? 0.0f : std::clamp(coordinate, 0.0f, static_cast<float>(size - 1));
}

// A bilinear read at pixel coordinates (pixel centres at k + 0.5), clamped to
// the edges; a texture without pixels reads as transparent black.
Sample Bilinear(const Texture2D& texture, float x, float y) {
  if (!texture.HasPixels() || texture.Width() <= 0 || texture.Height() <= 0) {
    return {};
  }
  const float fx = EdgeClamped(x - 0.5f, texture.Width());
  const float fy = EdgeClamped(y - 0.5f, texture.Height());
  const int x0 = static_cast<int>(fx);
  const int y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, texture.Width() - 1);
  const int y1 = std::min(y0 + 1, texture.Height() - 1);
  const float tx = fx - static_cast<float>(x0);
  const float ty = fy - static_cast<float>(y0);
  const auto& pixels = texture.Pixels();
  const auto at = [&](int px, int py) { return pixels[static_cast<std::size_t>(py) * texture.Width() + px]; };
  const auto mix = [&](auto channel) {
    const float bottom = channel(at(x0, y0)) * (1 - tx) + channel(at(x1, y0)) * tx;
    const float top = channel(at(x0, y1)) * (1 - tx) + channel(at(x1, y1)) * tx;
    return bottom * (1 - ty) + top * ty;
  };
  return {mix([](Color32 c) { return float(c.r); }), mix([](Color32 c) { return float(c.g); }),
          mix([](Color32 c) { return float(c.b); }), mix([](Color32 c) { return float(c.a); })};
}

std::uint8_t Byte(float value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

template <class Read>
void Fill(Texture2D& destination, Read read) {
  std::vector<Color32> pixels(static_cast<std::size_t>(destination.Width()) * destination.Height());
  for (int y = 0; y < destination.Height(); ++y) {
    for (int x = 0; x < destination.Width(); ++x) {
      const Sample s = read(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      pixels[static_cast<std::size_t>(y) * destination.Width() + x] = {Byte(s.r), Byte(s.g), Byte(s.b), Byte(s.a)};
    }
  }
  destination.SetPixels(std::move(pixels));
}

void Resample(const Texture2D& source, Texture2D& destination, const engine::Material&) {
  const float sx = destination.Width() > 0 ? static_cast<float>(source.Width()) / destination.Width() : 0.0f;
  const float sy = destination.Height() > 0 ? static_cast<float>(source.Height()) / destination.Height() : 0.0f;
  Fill(destination, [&](float x, float y) { return Bilinear(source, x * sx, y * sy); });
}

// Seven Gaussian taps, summing to 1.
constexpr std::array<float, 7> kWeights = {0.0205f, 0.0855f, 0.232f, 0.324f, 0.232f, 0.0855f, 0.0205f};

void Blur(const Texture2D& source, Texture2D& destination, const engine::Material& material, bool along_x) {
  const float spread = material.GetFloat("_DownSampleValue");
  Fill(destination, [&](float x, float y) {
    Sample sum;
    for (int k = 0; k < 7; ++k) {
      const float offset = static_cast<float>(k - 3) * spread;
      const Sample s = along_x ? Bilinear(source, x + offset, y) : Bilinear(source, x, y + offset);
      sum.r += s.r * kWeights[k];
      sum.g += s.g * kWeights[k];
      sum.b += s.b * kWeights[k];
      sum.a += s.a * kWeights[k];
    }
    return sum;
  });
}

}  // namespace

std::shared_ptr<engine::Shader> RegisterBlurShader() {
  auto shader = std::make_shared<engine::Shader>(std::string(kBlurShaderName));
  shader->SetPass(0, &Resample);
  shader->SetPass(1, [](const Texture2D& source, Texture2D& destination, const engine::Material& material) {
    Blur(source, destination, material, true);
  });
  shader->SetPass(2, [](const Texture2D& source, Texture2D& destination, const engine::Material& material) {
    Blur(source, destination, material, false);
  });
  return engine::Shader::Register(shader);
}

}  // namespace Brem

#include "widgets/blur_effect.hpp"

#include <cmath>

namespace Brem {

namespace {

using engine::RenderTexture;

// Held temporary textures go back to the pool however the step ends.
class Temporary {
 public:
  Temporary(int width, int height, engine::RenderTextureFormat format)
      : texture_(RenderTexture::GetTemporary(width, height, format)) {
    texture_->SetFilterMode(engine::FilterMode::Bilinear);
  }
  ~Temporary() { RenderTexture::ReleaseTemporary(texture_); }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  RenderTexture& operator*() const noexcept { return *texture_; }

 private:
  std::shared_ptr<RenderTexture> texture_;
};

}  // namespace

bool BlurEffect::StartBlur() {
  if (IsError()) {
    return false;
  }
  SetEnabled(true);
  return true;
}

bool BlurEffect::StopBlur() {
  if (IsError()) {
    return false;
  }
  SetEnabled(false);
  return true;
}

void BlurEffect::Start() {
  if (!IsError()) {
    SetEnabled(false);
  }
}

engine::Material& BlurEffect::BlurMaterial() {
  if (mCurMaterial == nullptr || mCurMaterial->GetShader() != mCurShader) {
    mCurMaterial = std::make_shared<engine::Material>(mCurShader);
  }
  return *mCurMaterial;
}

void BlurEffect::OnRenderImage(engine::RenderedFrame& frame) {
  if (!IsError() && frame.source != nullptr) {
    Capture(*frame.source);
  }
  if (frame.source != nullptr && frame.destination != nullptr) {
    engine::Graphics::Blit(*frame.source, *frame.destination);
  }
  SetEnabled(false);
}

void BlurEffect::Capture(RenderTexture& source) {
  // The shift is taken as the engine takes shift counts, modulo 32.
  const int shift = DownSampleNum & 31;
  const float k = std::ldexp(1.0f, -shift);
  engine::Material& material = BlurMaterial();
  material.SetFloat("_DownSampleValue", BlurSpreadSize * k);
  source.SetFilterMode(engine::FilterMode::Bilinear);
  const int width = source.Width() >> shift;
  const int height = source.Height() >> shift;
  const auto format = source.Format();

  auto a = std::make_unique<Temporary>(width, height, format);
  engine::Graphics::Blit(source, **a, &material, 0);
  for (int r = 0; r < BlurIterations; ++r) {
    material.SetFloat("_DownSampleValue", BlurSpreadSize * k + static_cast<float>(r));
    auto b = std::make_unique<Temporary>(width, height, format);
    engine::Graphics::Blit(**a, **b, &material, 1);
    a.reset();
    a = std::make_unique<Temporary>(width, height, format);
    engine::Graphics::Blit(**b, **a, &material, 2);
  }
  engine::Graphics::Blit(**a, *mBlurUITexture);
}

}  // namespace Brem

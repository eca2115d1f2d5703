#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/camera.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/render_texture.hpp"
#include "platform/engine/shader.hpp"

namespace Brem {

// A camera's post-process step that, once per StartBlur, captures one
// shrunk and blurred copy of the rendered frame into mBlurUITexture; the
// frame itself passes on unchanged.
class BlurEffect : public engine::Component, public engine::PostProcess {
 public:
  std::string_view TypeName() const noexcept override { return "BlurEffect"; }

  bool IsError() const noexcept { return mCurShader == nullptr || mBlurUITexture == nullptr; }
  // Arms (or cancels) the capture of the next frame; false when IsError.
  bool StartBlur();
  bool StopBlur();

  void OnRenderImage(engine::RenderedFrame& frame) override;

  std::shared_ptr<engine::Shader> mCurShader;
  std::shared_ptr<engine::RenderTexture> mBlurUITexture;
  int DownSampleNum = 4;
  float BlurSpreadSize = 5.0f;
  int BlurIterations = 1;

 protected:
  void Start() override;

 private:
  engine::Material& BlurMaterial();
  void Capture(engine::RenderTexture& source);

  std::shared_ptr<engine::Material> mCurMaterial;
};

}  // namespace Brem

#include "platform/engine/render_frame.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/camera.hpp"
#include "platform/engine/camera_image.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/handle_list.hpp"
#include "platform/engine/notify.hpp"
#include "platform/engine/render_texture.hpp"

namespace engine {

namespace {

// A side of the camera's pixel rectangle as a frame holds it: a script's
// viewport rectangle far beyond the screen must not size an image without
// bound (nor overflow the cast).
int FrameSide(float pixels) noexcept {
  return static_cast<int>(std::clamp(pixels, 0.0f, static_cast<float>(RenderTexture::kMaxSize)));
}

}  // namespace

void RenderFrame() {
  // Handles: a resolve or a post-process step may destroy what comes later.
  auto canvases = LiveHandles(Canvas::AllCanvases());
  for (const Handle<Camera>& camera_handle : LiveHandles(Camera::InDepthOrder())) {
    for (const Handle<Canvas>& canvas : canvases) {
      Camera* camera = camera_handle.Get();
      if (camera != nullptr && canvas && canvas->IsRootCanvas() && canvas->EventCamera() == camera) {
        canvas->Resolve();
      }
    }
    Camera* camera = camera_handle.Get();
    if (camera == nullptr || !camera->IsActiveAndEnabled()) {
      continue;
    }
    Rect pixels = camera->PixelRect();
    RenderedFrame frame{camera, FrameSide(pixels.width), FrameSide(pixels.height), nullptr, nullptr};
    auto steps = LiveHandles(camera->GetGameObject().GetComponents<Component>());
    bool has_post = std::any_of(steps.begin(), steps.end(), [](const Handle<Component>& step) {
      return dynamic_cast<PostProcess*>(step.Get()) != nullptr;
    });
    // The image is only drawn for someone who reads it.
    if (has_post || camera->TargetTexture()) {
      frame.source = std::make_shared<RenderTexture>("Frame", frame.width, frame.height);
      DrawCameraImage(*camera, *frame.source);
    }
    for (const Handle<Component>& step : steps) {
      auto* post = dynamic_cast<PostProcess*>(step.Get());
      if (post != nullptr && step->IsActiveAndEnabled()) {
        std::shared_ptr<RenderTexture> image = frame.source;
        frame.destination = std::make_shared<RenderTexture>("Frame", image->Width(), image->Height());
        detail::Deliver(*step.Get(), "OnRenderImage", [post, &frame] { post->OnRenderImage(frame); });
        // A step that dropped its destination passes the image on unchanged.
        frame.source = frame.destination ? std::move(frame.destination) : std::move(image);
        frame.destination = nullptr;
      }
    }
    if (camera_handle && camera_handle->TargetTexture() && frame.source) {
      Graphics::Blit(*frame.source, *camera_handle->TargetTexture());
    }
  }
  for (const Handle<Canvas>& canvas : canvases) {
    if (canvas && canvas->IsRootCanvas() && canvas->EventCamera() == nullptr) {
      canvas->Resolve();
    }
  }
}

}  // namespace engine

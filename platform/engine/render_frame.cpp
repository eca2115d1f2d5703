#include "platform/engine/render_frame.hpp"

#include <vector>

#include "platform/engine/camera.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/handle_list.hpp"
#include "platform/engine/notify.hpp"

namespace engine {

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
    RenderedFrame frame{camera, camera->PixelWidth(), camera->PixelHeight()};
    for (const Handle<Component>& step : LiveHandles(camera->GetGameObject().GetComponents<Component>())) {
      auto* post = dynamic_cast<PostProcess*>(step.Get());
      if (post != nullptr && step->IsActiveAndEnabled()) {
        detail::Deliver(*step.Get(), "OnRenderImage", [post, &frame] { post->OnRenderImage(frame); });
      }
    }
  }
  for (const Handle<Canvas>& canvas : canvases) {
    if (canvas && canvas->IsRootCanvas() && canvas->EventCamera() == nullptr) {
      canvas->Resolve();
    }
  }
}

}  // namespace engine

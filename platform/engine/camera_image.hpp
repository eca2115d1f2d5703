#pragma once

#include "platform/engine/camera.hpp"
#include "platform/engine/render_texture.hpp"

namespace engine {

// The image a camera draws headless: transparent black, then every active
// graphic of the root canvases the camera sees, in hierarchy order, as the
// screen rectangle around its corners filled with its colour (tint and
// canvas-group alpha applied), blended over what is below by its alpha.
// Pixel (0, 0) is the bottom-left pixel of the camera's part of the screen;
// the texture's size bounds what is drawn.
void DrawCameraImage(const Camera& camera, RenderTexture& image);

}  // namespace engine

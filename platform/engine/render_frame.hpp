#pragma once

namespace engine {

// The Render phase of a frame: each enabled camera, in depth order, resolves
// the canvases it draws and then hands the frame to its enabled post-process
// components; the canvases on the screen itself are resolved last. A camera
// with post-process components or a target texture draws its image
// (camera_image.hpp) of its pixel size, each side at most
// RenderTexture::kMaxSize; each step reads the frame's source and writes its
// destination, which the next step reads as its source, and the last image
// goes to the target texture; a step that leaves no destination passes its
// source on. An exception escaping a post-process step is
// reported and the frame goes on.
void RenderFrame();

}  // namespace engine

#pragma once

namespace engine {

// The Render phase of a frame: each enabled camera, in depth order, resolves
// the canvases it draws and then hands the frame to its enabled post-process
// components; the canvases on the screen itself are resolved last. An
// exception escaping a post-process step is reported and the frame goes on.
void RenderFrame();

}  // namespace engine

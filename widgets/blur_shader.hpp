#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/shader.hpp"

namespace Brem {

// The screen blur's shader, run on the CPU: pass 0 resamples the source into
// the destination's size (bilinear), passes 1 and 2 blur along x and along y
// with taps "_DownSampleValue" destination pixels apart.
inline constexpr std::string_view kBlurShaderName = "Brem/ScreenBlur";

// Registers the shader under kBlurShaderName (replacing one of that name);
// returns it.
std::shared_ptr<engine::Shader> RegisterBlurShader();

}  // namespace Brem

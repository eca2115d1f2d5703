// The screen blur: one capture per StartBlur through the shader's three
// passes at the shrunk size, the frame passing on unchanged, the error state,
// and the CPU passes of the registered blur shader.

#include "widgets/blur_effect.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/texture.hpp"
#include "tests/platform/engine/ui_test_support.hpp"
#include "widgets/blur_shader.hpp"

namespace brem_test {
namespace {

using Brem::BlurEffect;
using engine::Color32;
using engine::RenderTexture;

// The defaulted comparison lets whole run lists be compared in order. The floats are compared
// exactly, which works because 5/16, 2.5 and 3.5 have exact binary forms.
struct PassRun {
  int pass;
  int width;
  int height;
  float down_sample_value;
  friend bool operator==(const PassRun&, const PassRun&) = default;
};

// A shader whose passes write grey and note what they were given.
std::shared_ptr<engine::Shader> Recording(std::vector<PassRun>& runs) {
  auto shader = std::make_shared<engine::Shader>("RecordingBlur");
  for (int pass = 0; pass < 3; ++pass) {
    // The pass number is captured by value, so each callback reports its own. The list is captured
    // by reference and must outlive every blit through this shader.
    shader->SetPass(pass, [pass, &runs](const engine::Texture2D&, engine::Texture2D& destination,
                                        const engine::Material& material) {
      runs.push_back({pass, destination.Width(), destination.Height(), material.GetFloat("_DownSampleValue")});
      // Grey 90 differs from the source colour used in the fixture, so a pixel shows whether it
      // came from a shader pass or from the frame. The cast makes the product a size_t before
      // multiplying.
      destination.SetPixels(std::vector<Color32>(static_cast<std::size_t>(destination.Width()) * destination.Height(),
                                                 Color32(90, 90, 90, 255)));
    });
  }
  return shader;
}

std::shared_ptr<RenderTexture> Frame(int width, int height, Color32 colour) {
  auto frame = std::make_shared<RenderTexture>("Frame", width, height);
  frame->SetPixels(std::vector<Color32>(static_cast<std::size_t>(width) * height, colour));
  return frame;
}

class BlurEffectTest : public engine_test::UiTest {
 protected:
  BlurEffectTest() {
    // Without both a shader and a texture the effect reports an error and refuses to start, so the
    // fixture sets them before any test calls StartBlur.
    blur.mCurShader = Recording(runs);
    blur.mBlurUITexture = std::make_shared<RenderTexture>("BlurUI", 16, 9);
  }
  engine::RenderedFrame Rendered(int width, int height) {
    // The destination is a fresh texture. Finding the source's pixels in it later proves that they
    // were copied there during the call.
    return {camera, width, height, Frame(width, height, {10, 20, 30, 255}), std::make_shared<RenderTexture>("Out", width, height)};
  }

  std::vector<PassRun> runs;
  // Declared before the effect, whose initialiser adds it to this camera's object.
  engine::Camera* camera = &MakeCamera("Camera");
  BlurEffect& blur = camera->GetGameObject().AddComponent<BlurEffect>();
};

TEST_F(BlurEffectTest, PassesRunAtTheShrunkSizeOncePerIteration) {
  struct Case {
    int down_sample;
    int iterations;
    int width;
    int height;
    std::vector<PassRun> expected;
  };
  // Sizes are shifted right, so 1080 >> 4 gives 67 and the half is dropped. The value is 5 divided
  // by the same power of two: 5/16 for 4, 5/2 for 1. Pass 0 runs once, passes 1 and 2 once per
  // iteration, and the second iteration adds 1, giving 3.5.
  const std::vector<Case> cases = {
      {4, 1, 1920, 1080, {{0, 120, 67, 5.0f / 16}, {1, 120, 67, 5.0f / 16}, {2, 120, 67, 5.0f / 16}}},
      {4, 0, 1920, 1080, {{0, 120, 67, 5.0f / 16}}},
      {1, 2, 64, 32, {{0, 32, 16, 2.5f}, {1, 32, 16, 2.5f}, {2, 32, 16, 2.5f}, {1, 32, 16, 3.5f}, {2, 32, 16, 3.5f}}},
      // The shift is taken modulo 32: 33 shrinks by 2.
      {33, 0, 64, 32, {{0, 32, 16, 2.5f}}},
  };
  for (const auto& c : cases) {
    // Packs both inputs into one number for the failure message: 41 is a shrink of 4 with one
    // iteration.
    SCOPED_TRACE(c.down_sample * 10 + c.iterations);
    runs.clear();
    blur.DownSampleNum = c.down_sample;
    blur.BlurIterations = c.iterations;
    // A capture switches the effect off again, so each row has to start it anew.
    ASSERT_TRUE(blur.StartBlur());
    auto frame = Rendered(c.width, c.height);
    blur.OnRenderImage(frame);
    EXPECT_EQ(runs, c.expected);
    EXPECT_FALSE(blur.IsEnabled());
    // The capture reaches the UI texture even with zero iterations, since pass 0 has already
    // written grey.
    EXPECT_EQ(blur.mBlurUITexture->GetPixel(3, 3), Color32(90, 90, 90, 255));
    // The blur goes to the UI texture only; the camera's own picture is handed on as it came. The
    // source does get its filter mode changed to bilinear, as the next check shows.
    EXPECT_EQ(frame.destination->Pixels(), frame.source->Pixels());
    EXPECT_EQ(frame.source->GetFilterMode(), engine::FilterMode::Bilinear);
  }
}

TEST_F(BlurEffectTest, WithoutShaderOrTextureNothingIsCapturedAndTheFramePasses) {
  // Round 0 lacks the shader and round 1 lacks the texture, so either gap alone must be enough to
  // count as an error.
  for (int missing = 0; missing < 2; ++missing) {
    SCOPED_TRACE(missing);
    BlurEffect& broken = world.CreateGameObject("Broken").AddComponent<BlurEffect>();
    if (missing == 0) {
      broken.mBlurUITexture = blur.mBlurUITexture;
    } else {
      broken.mCurShader = blur.mCurShader;
    }
    EXPECT_TRUE(broken.IsError());
    EXPECT_FALSE(broken.StartBlur());
    EXPECT_FALSE(broken.StopBlur());
    runs.clear();
    auto frame = Rendered(32, 32);
    // Called directly, since a refused start gives no capture to wait for. Even then the frame
    // must be copied through, or the screen would lose its picture.
    broken.OnRenderImage(frame);
    // This check tells most in round 1, where the recording shader is present and would have noted
    // a pass.
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(frame.destination->Pixels(), frame.source->Pixels());
    EXPECT_FALSE(broken.IsEnabled());
  }
}

TEST_F(BlurEffectTest, TheCameraRunsOneCaptureForEachStart) {
  world.Step(0.1f);
  EXPECT_FALSE(blur.IsEnabled());  // dormant from the first frame
  EXPECT_TRUE(runs.empty());
  ASSERT_TRUE(blur.StartBlur());
  // The camera now calls the effect itself. 800 >> 4 is 50 and 600 >> 4 is 37, the half dropped
  // again.
  world.Step(0.1f);
  // The 800 x 600 screen shrunk by 16.
  EXPECT_EQ(runs, (std::vector<PassRun>{{0, 50, 37, 5.0f / 16}, {1, 50, 37, 5.0f / 16}, {2, 50, 37, 5.0f / 16}}));
  EXPECT_FALSE(blur.IsEnabled());
  runs.clear();
  // A second frame without a new start adds no runs, because the capture has disabled the effect.
  world.Step(0.1f);
  EXPECT_TRUE(runs.empty());
  ASSERT_TRUE(blur.StartBlur());
  // Stopping before the next frame cancels the pending capture, so the step below records nothing.
  ASSERT_TRUE(blur.StopBlur());
  world.Step(0.1f);
  EXPECT_TRUE(runs.empty());
}

TEST(BlurShader, ResamplesIntoTheTargetSizeAndSpreadsLight) {
  auto shader = Brem::RegisterBlurShader();
  EXPECT_EQ(engine::Shader::Find(Brem::kBlurShaderName), shader);
  engine::Material material(shader);

  // A uniform image stays uniform when shrunk and blurred.
  auto flat = Frame(40, 20, {200, 100, 50, 255});
  engine::Texture2D small("Small", 10, 5);
  // Pass 0 reads a 40 x 20 image into 10 x 5 pixels. The exact colour check below would catch
  // sample weights that do not add up to 1 or reads that bring in colour from outside the image.
  engine::Graphics::Blit(*flat, small, &material, 0);
  ASSERT_EQ(small.Pixels().size(), 50u);
  for (const auto& pixel : small.Pixels()) {
    EXPECT_EQ(pixel, Color32(200, 100, 50, 255));
  }

  // One lit pixel spreads along x with pass 1 and along y with pass 2 only.
  material.SetFloat("_DownSampleValue", 1.0f);
  auto dot = Frame(9, 9, {0, 0, 0, 255});
  std::vector<Color32> pixels = dot->Pixels();
  // Rows are 9 pixels wide, so index 4 * 9 + 4 = 40 is the centre pixel (4, 4).
  pixels[4 * 9 + 4] = {255, 255, 255, 255};
  dot->SetPixels(pixels);
  engine::Texture2D across("Across", 9, 9);
  engine::Graphics::Blit(*dot, across, &material, 1);
  // Light reaches the left neighbour, the centre gives some up, and the pixel in the next row
  // stays black: the spread is along x alone.
  EXPECT_GT(across.GetPixel(3, 4).r, 0);
  EXPECT_LT(across.GetPixel(4, 4).r, 255);
  EXPECT_EQ(across.GetPixel(4, 3).r, 0);
  engine::Texture2D down("Down", 9, 9);
  // Blits from the original dot again and not from the first result, so that light found in a
  // neighbour can only come from pass 2.
  engine::Graphics::Blit(*dot, down, &material, 2);
  EXPECT_GT(down.GetPixel(4, 3).r, 0);
  EXPECT_EQ(down.GetPixel(3, 4).r, 0);
}

// A spread a script sets to infinity or NaN makes the sample offsets
// non-finite; reads stay inside the image instead of indexing from them.
TEST(BlurShader, NonFiniteSpreadReadsInsideTheImage) {
  auto shader = Brem::RegisterBlurShader();
  engine::Material material(shader);
  auto image = Frame(8, 8, {40, 80, 120, 255});
  for (const float spread : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(spread);
    material.SetFloat("_DownSampleValue", spread);
    // Passes 1 and 2 are the ones that spread along x and y. Only the size of the result is
    // checked, because no particular colour follows from a sample position that is not a number.
    for (int pass = 1; pass <= 2; ++pass) {
      engine::Texture2D out("Out", 8, 8);
      engine::Graphics::Blit(*image, out, &material, pass);
      ASSERT_EQ(out.Pixels().size(), 64u);
    }
  }
}

}  // namespace
}  // namespace brem_test

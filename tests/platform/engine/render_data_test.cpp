// Line renderers, render textures and their pool, blits through CPU passes,
// and post-process steps seeing the camera's headless image.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/camera_image.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/line_renderer.hpp"
#include "platform/engine/render_frame.hpp"
#include "platform/engine/render_texture.hpp"
#include "tests/platform/engine/engine_test_support.hpp"
#include "tests/platform/engine/ui_test_support.hpp"

namespace engine_test {
namespace {

using namespace engine;

TEST_F(UiTest, LinePositionsInsideTheCountAreWrittenAndOthersRefused) {
  auto& line = world.CreateGameObject("Bolt").AddComponent<LineRenderer>();
  line.SetPositionCount(3);
  struct Case {
    int index;
    bool written;
  };
  // With a count of 3 the valid indices are 0 to 2. SetPosition reports a refusal through its
  // result, while GetPosition throws for the same index.
  for (Case c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{-1, false}, Case{100, false}}) {
    EXPECT_EQ(line.SetPosition(c.index, {1, 2, 3}), c.written) << c.index;
  }
  EXPECT_EQ(line.PositionCount(), 3);
  EXPECT_EQ(line.GetPosition(2), Vector3(1, 2, 3));
  EXPECT_EQ(line.GetPosition(1), Vector3());
  EXPECT_THROW(line.GetPosition(3), std::out_of_range);
  // Index 2 held (1, 2, 3) before the count shrank to 1. Growing back to 3 must give a zero
  // position there, so shrinking really forgets the tail.
  line.SetPositionCount(1);
  EXPECT_FALSE(line.SetPosition(2, {9, 9, 9}));
  line.SetPositionCount(3);
  EXPECT_EQ(line.GetPosition(2), Vector3()) << "a dropped position does not come back";
  // A negative count is taken as 0, unlike one above the maximum, which throws.
  line.SetPositionCount(-4);
  EXPECT_EQ(line.PositionCount(), 0);
  line.SetPositionCount(2);
  EXPECT_THROW(line.SetPositionCount(LineRenderer::kMaxPositions + 1), std::invalid_argument)
      << "a script's count must not allocate without bound";
  EXPECT_THROW(line.SetPositions(std::vector<Vector3>(LineRenderer::kMaxPositions + 1)), std::invalid_argument);
  EXPECT_EQ(line.PositionCount(), 2) << "a refused count changes nothing";
}

TEST_F(UiTest, LinePositionsReadInWorldSpaceWhicheverSpaceTheyAreKeptIn) {
  GameObject& object = world.CreateGameObject("Bolt");
  object.GetTransform().SetPosition({10, 0, 0});
  auto& line = object.AddComponent<LineRenderer>();
  line.SetPositions({{1, 2, 0}});
  EXPECT_TRUE(line.UseWorldSpace());
  // The position is kept as (1, 2, 0) throughout; only its reading changes. In world space the
  // object's own position is ignored, and in local space it is added: 1 + 10 = 11.
  ExpectNear(line.GetWorldPosition(0), {1, 2, 0});
  line.SetUseWorldSpace(false);
  ExpectNear(line.GetWorldPosition(0), {11, 2, 0});
  line.SetStartWidth(0.5f);
  line.SetEndColor(Color::Red());
  auto material = std::make_shared<Material>(Shader::Ensure("Lightning"));
  line.SetSharedMaterial(material);
  // The reference points into the clone's own component, which stays alive because the world owns
  // the clone.
  auto& copy = world.Instantiate(object).GetComponent<LineRenderer>()->GetPositions();
  EXPECT_EQ(copy.size(), 1u);
  EXPECT_EQ(object.GetComponent<LineRenderer>()->SharedMaterial(), material);
}

TEST(RenderTextureTest, TemporaryTexturesComeBackBySizeAndFormat) {
  // The pool is static and outlives a test, so it is emptied first to make the counts below start
  // at zero, and again at the end to leave nothing for later tests.
  RenderTexture::ClearPool();
  auto first = RenderTexture::GetTemporary(64, 32, RenderTextureFormat::ARGB32);
  EXPECT_EQ(first->Width(), 64);
  EXPECT_EQ(first->Format(), RenderTextureFormat::ARGB32);
  EXPECT_TRUE(first->HasPixels());
  EXPECT_TRUE(first->IsTemporaryInUse());
  EXPECT_TRUE(RenderTexture::ReleaseTemporary(first));
  EXPECT_FALSE(RenderTexture::ReleaseTemporary(first)) << "released twice";
  // Neither a texture made outside the pool nor null is accepted, so the count of 1 below comes
  // from first alone.
  EXPECT_FALSE(RenderTexture::ReleaseTemporary(std::make_shared<RenderTexture>("Own", 64, 32)));
  EXPECT_FALSE(RenderTexture::ReleaseTemporary(nullptr));
  EXPECT_EQ(RenderTexture::PooledCount(), 1);

  // These two requests must miss the pooled texture. Had either taken it, the matching request
  // below could not get first back.
  EXPECT_NE(RenderTexture::GetTemporary(64, 32, RenderTextureFormat::ARGBHalf), first) << "other format";
  EXPECT_NE(RenderTexture::GetTemporary(32, 64, RenderTextureFormat::ARGB32), first) << "other size";
  auto again = RenderTexture::GetTemporary(64, 32, RenderTextureFormat::ARGB32);
  EXPECT_EQ(again, first);
  EXPECT_EQ(RenderTexture::PooledCount(), 0);
  auto second = RenderTexture::GetTemporary(64, 32, RenderTextureFormat::ARGB32);
  EXPECT_NE(second, first) << "one in use is never handed out twice";
  EXPECT_THROW(RenderTexture::GetTemporary(-1, 2), std::invalid_argument);
  RenderTexture::ClearPool();

  // Released textures of many sizes do not pile up without bound.
  auto oldest = RenderTexture::GetTemporary(4096, 4096);
  auto small = RenderTexture::GetTemporary(1, 1);
  RenderTexture::ReleaseTemporary(oldest);
  EXPECT_EQ(RenderTexture::PooledCount(), 1) << "one texture of the whole budget stays";
  RenderTexture::ReleaseTemporary(small);
  EXPECT_EQ(RenderTexture::PooledCount(), 1) << "past the budget the oldest released is dropped";
  // The test still holds oldest, so its address cannot be reused by a new texture and the
  // comparison by pointer is meaningful.
  EXPECT_NE(RenderTexture::GetTemporary(4096, 4096), oldest);
  RenderTexture::ClearPool();
}

TEST(RenderTextureTest, BlitRunsTheShadersCpuPassByIndexAndCopiesWithoutOne) {
  auto shader = std::make_shared<Shader>("Test/Invert");
  // The pass inverts red and adds a value read from the material, so its result depends on the
  // source, the material and the index all arriving. For the first pixel: 255 - 10 + 1 = 246.
  shader->SetPass(1, [](const Texture2D& source, Texture2D& destination, const Material& material) {
    std::vector<Color32> pixels = source.Pixels();
    auto add = static_cast<std::uint8_t>(material.GetFloat("_Add"));
    for (Color32& pixel : pixels) {
      pixel = Color32(static_cast<std::uint8_t>(255 - pixel.r + add), pixel.g, pixel.b, pixel.a);
    }
    destination.SetPixels(std::move(pixels));
  });
  Material material(shader);
  material.SetFloat("_Add", 1);
  Texture2D source("Source", 2, 1);
  source.SetPixels({Color32(10, 1, 2, 255), Color32(200, 3, 4, 255)});

  struct Case {
    const char* what;
    const Material* material;
    int pass;
    std::uint8_t first_red;
  };
  for (Case c : {Case{"the pass at index 1", &material, 1, 246}, Case{"no pass at index 0: a copy", &material, 0, 10},
                 Case{"no material: a copy", nullptr, 0, 10}}) {
    RenderTexture destination("Destination", 2, 1);
    Graphics::Blit(source, destination, c.material, c.pass);
    EXPECT_EQ(destination.GetPixel(0, 0).r, c.first_red) << c.what;
    // Green is left alone by both the pass and the copy, so this checks that the second pixel
    // stays in its place whichever way is taken.
    EXPECT_EQ(destination.GetPixel(1, 0).g, 3) << c.what;
  }

  RenderTexture wide("Wide", 4, 2);
  Graphics::Blit(source, wide);
  // Going from 2 x 1 to 4 x 2, each source pixel covers two columns and both rows: x 0 and 1 read
  // source pixel 0, x 2 and 3 read source pixel 1.
  EXPECT_EQ(wide.GetPixel(1, 1), Color32(10, 1, 2, 255)) << "copies sample the nearest pixel";
  EXPECT_EQ(wide.GetPixel(3, 0), Color32(200, 3, 4, 255));
  // The destination still holds the colours of the previous blit, so zeros here mean it was
  // overwritten and not skipped.
  Graphics::Blit(Texture2D("Empty", 3, 3), wide);
  EXPECT_EQ(wide.GetPixel(0, 0), Color32(0, 0, 0, 0)) << "a source without pixels is transparent black";

  // The material was built before this change and still sees it, because it refers to the same
  // shader object.
  shader->SetPass(1, nullptr);
  RenderTexture copy("Copy", 2, 1);
  Graphics::Blit(source, copy, &material, 1);
  EXPECT_EQ(copy.GetPixel(0, 0).r, 10) << "a removed pass copies";
}

TEST(RenderTextureTest, SizesThatWouldAllocateWithoutBoundAreRefused) {
  RenderTexture::ClearPool();
  constexpr int over = RenderTexture::kMaxSize + 1;
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  Texture2D small("Small", 1, 1);
  // Each case is wrapped in a callable so that it throws inside EXPECT_THROW and not while the
  // list is built. In the third case 2^30 * 2^30 is 2^60, which does not fit in a 32-bit int: a
  // product taken before the sides are checked could wrap to 0.
  for (const Case& c : {Case{"a wide texture", [] { RenderTexture("Wide", over, 1); }},
                        Case{"a tall temporary", [] { RenderTexture::GetTemporary(1, over); }},
                        Case{"a huge temporary", [] { RenderTexture::GetTemporary(1 << 30, 1 << 30); }},
                        Case{"a blit into a huge pixel-less texture",
                             [&small] {
                               Texture2D huge("Huge", over, over);
                               Graphics::Blit(small, huge);
                             }},
                        Case{"a pass over a huge pixel-less source", [&small] {
                               auto shader = std::make_shared<Shader>("Test/Any");
                               // The body is empty because only its presence counts: with a pass
                               // at index 0 the blit does not take the plain copy route.
                               shader->SetPass(0, [](const Texture2D&, Texture2D&, const Material&) {});
                               Material material(shader);
                               RenderTexture destination("Destination", 1, 1);
                               Graphics::Blit(Texture2D("Huge", over, over), destination, &material, 0);
                             }}}) {
    EXPECT_THROW(c.make(), std::invalid_argument) << c.what;
  }
  // The limit itself is still allowed; only sizes above it are refused.
  EXPECT_EQ(RenderTexture("Largest", RenderTexture::kMaxSize, 1).Width(), RenderTexture::kMaxSize);
  RenderTexture::ClearPool();
}

// Records the frames it is handed and halves the red of each pixel.
class RecordingPost : public Component, public PostProcess {
 public:
  void OnRenderImage(RenderedFrame& frame) override {
    phase = World::Current()->Phase();
    width = frame.width;
    seen = frame.source->Pixels();
    std::vector<Color32> pixels = seen;
    for (Color32& pixel : pixels) {
      // Integer division rounds down, so full red goes 255, 127, 63 through two steps. The tests
      // tell from this number how many steps ran.
      pixel.r = static_cast<std::uint8_t>(pixel.r / 2);
    }
    frame.destination->SetPixels(std::move(pixels));
  }
  // The starting values match no rendered frame, so a step that was never called fails the checks.
  FramePhase phase = FramePhase::Idle;
  int width = 0;
  std::vector<Color32> seen;
};

TEST_F(UiTest, PostProcessStepsSeeTheCameraImageInTheRenderPhaseAndChain) {
  Camera& camera = MakeCamera("Camera", {0, 0, -10});
  camera.SetViewportRect({0, 0, 0.01f, 0.01f});  // 8 x 6 pixels
  Canvas& canvas = MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera, &camera);
  // The view's centre lies at (4, 3) in pixels. A box of 4 x 2 there spans x 2 to 6 and y 2 to 4;
  // the second box, centred two to the right, spans x 5 to 7.
  auto& red = Box("Red", canvas.GetTransform(), {0, 0}, {4, 2}).GetGameObject().AddComponent<Image>();
  red.SetColor(Color::Red());
  auto& half = Box("Half", canvas.GetTransform(), {2, 0}, {2, 2}).GetGameObject().AddComponent<Image>();
  half.SetColor(Color(0, 0, 1, 0.5f));
  // Both steps sit on the camera's object and run in the order they were added, which the chained
  // values below rely on.
  auto& first = camera.GetGameObject().AddComponent<RecordingPost>();
  auto& second = camera.GetGameObject().AddComponent<RecordingPost>();
  auto target = std::make_shared<RenderTexture>("Target", 8, 6);
  camera.SetTargetTexture(target);
  world.Step(0.02f);

  EXPECT_EQ(first.phase, FramePhase::Render);
  EXPECT_EQ(first.width, 8);
  // An assertion that ends the test, since the lookups below index into this vector without a
  // bounds check.
  ASSERT_EQ(first.seen.size(), 48u);
  auto at = [](const std::vector<Color32>& pixels, int x, int y) { return pixels[y * 8 + x]; };
  // The canvas spans the 8 x 6 view: the red box covers pixels x 2..5, y 2..3;
  // the half-blue box x 5..6, over the red at x 5.
  EXPECT_EQ(at(first.seen, 0, 0), Color32(0, 0, 0, 0));
  EXPECT_EQ(at(first.seen, 2, 2), Color32(255, 0, 0, 255));
  // Half-transparent blue over opaque red leaves half of each, 127.5 rounded to 128, and full
  // alpha. At x 6 there is nothing below, so blue is 128 with alpha 128: the colour is stored
  // already multiplied by its alpha.
  EXPECT_EQ(at(first.seen, 5, 3), Color32(128, 0, 128, 255));
  EXPECT_EQ(at(first.seen, 6, 2), Color32(0, 0, 128, 128));
  EXPECT_EQ(at(first.seen, 2, 4), Color32(0, 0, 0, 0));
  EXPECT_EQ(at(second.seen, 2, 2).r, 127) << "the second step reads what the first wrote";
  EXPECT_EQ(target->GetPixel(2, 2).r, 63) << "the last image ends in the target texture";

  // A disabled step is left out of the chain, so red is halved once only.
  second.SetEnabled(false);
  world.Step(0.02f);
  EXPECT_EQ(target->GetPixel(2, 2).r, 127);

  // Clears both pointers of the frame it is handed. The image that reached it must still arrive in
  // the target, halved twice by the other two steps.
  struct Dropping : Component, PostProcess {
    void OnRenderImage(RenderedFrame& frame) override { frame.source = frame.destination = nullptr; }
  };
  camera.GetGameObject().AddComponent<Dropping>();
  second.SetEnabled(true);
  world.Step(0.02f);
  EXPECT_EQ(target->GetPixel(2, 2).r, 63) << "a step that drops the textures passes the image on";

  // Only the width is excessive, so it alone is cut to the maximum and the height stays at 6
  // pixels.
  camera.SetViewportRect({0, 0, 1e6f, 0.01f});  // far beyond the screen
  world.Step(0.02f);
  EXPECT_EQ(first.width, RenderTexture::kMaxSize) << "the frame is bounded, not allocated by the viewport";
  EXPECT_EQ(first.seen.size(), static_cast<std::size_t>(RenderTexture::kMaxSize) * 6u);
}

}  // namespace
}  // namespace engine_test

// The UI drawn off-screen the way the window draws it: pixels read back at
// chosen points have the colours of the images (sprites from asset bytes,
// sprite rectangles, textures made by scripts), canvas-group alpha, a text
// glyph's box; a hidden layer is absent; a higher sorting order covers a
// lower one.

#include <gtest/gtest.h>

#include "platform/base/files.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/texture.hpp"
#include "platform/exports/engine_and_framework.hpp"
#include "platform/window/ui_picture.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/framework_root.hpp"

namespace window_test {
namespace {

using namespace engine;

// quadrants.png is 4 x 2: red, red, green, green on top; blue, blue, white,
// white below.
framework::AssetBytes ReadFixture(std::string_view name) {
  // Other names fail, "made" among them, so the pixels of a scripted texture cannot come from an
  // asset.
  if (name != "quadrants.png") {
    return {framework::LoadResourceStatus::NotExist, "no such asset", {}};
  }
  return {framework::LoadResourceStatus::Success,
          {},
          base::ReadFileBytes(test_support::SourceFolder() / "tests/platform/window/quadrants.png")};
}

// Resolves the sprite names used by the templates below. Each lookup builds a new texture, so
// "whole" and "blue corner" share the asset name quadrants.png but not a Texture2D object.
TemplateResolvers Sprites() {
  TemplateResolvers resolvers;
  resolvers.asset = [](std::string_view kind, std::string_view name) -> std::shared_ptr<Object> {
    if (kind != "Sprite") {
      return nullptr;
    }
    // The size repeats that of the file, 4 x 2. No pixels are set here, so the picture has to get
    // them by reading the asset under the texture's name.
    auto quadrants = std::make_shared<Texture2D>("quadrants.png", 4, 2);
    if (name == "whole") {
      return Sprite::Create("whole", quadrants);
    }
    if (name == "blue corner") {  // an atlas's sprite: the bottom-left quarter
      // The rectangle is in texels with y counted from the bottom: 2 x 1 from (0, 0) covers the
      // two blue texels. Counted from the top it would pick the red ones, and the "Corner" probe
      // would fail.
      return std::make_shared<Sprite>("blue corner", quadrants, Rect(0, 0, 2, 1), Vector2(1, 0.5f));
    }
    if (name == "made") {
      auto made = std::make_shared<Texture2D>("made", 1, 1);
      // One colour for a 1 x 1 texture. Cyan appears nowhere in quadrants.png, so a mix-up of the
      // two textures would show.
      made->SetPixels({Color32(0, 255, 255, 255)});
      return Sprite::Create("made", made);
    }
    return nullptr;
  };
  return resolvers;
}

// Boxes on the 1920 x 1080 screen, from its top-left corner:
//   Whole 160..560 x 440..640, Corner 910..1010 x 190..290,
//   Under 1460..1660 x 440..640 with Over 1510..1610 x 490..590 on it,
//   Veiled 910..1010 x 790..890, Faded 310..410 x 790..890,
//   Made 1510..1610 x 790..890, Glyph's rectangle 910..1010 x 490..590.
// "Front" comes first in the scene but sorts above "Back".
constexpr const char* kScreen = R"({
  "version": 1,
  "root": {"name": "Screen", "children": [
    {"name": "Front", "components": [{"type": "Engine.RectTransform"},
        {"type": "Engine.Canvas", "properties": {"sortingOrder": 5}}],
      "children": [
        {"name": "Over", "components": [
          {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [600, 0], "sizeDelta": [100, 100]}},
          {"type": "Engine.Image", "properties": {"color": [0, 1, 0, 1]}}]},
        {"name": "Glyph", "components": [
          {"type": "Engine.RectTransform", "properties": {"sizeDelta": [100, 100]}},
          {"type": "Engine.Text", "properties": {"text": "\u2588", "fontSize": 100, "color": [1, 1, 1, 1]}}]}]},
    {"name": "Back", "components": [{"type": "Engine.RectTransform"},
        {"type": "Engine.Canvas", "properties": {"sortingOrder": 0}}],
      "children": [
        {"name": "Whole", "components": [
          {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [-600, 0], "sizeDelta": [400, 200]}},
          {"type": "Engine.Image", "properties": {"sprite": {"asset": "whole"}}}]},
        {"name": "Corner", "components": [
          {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [0, 300], "sizeDelta": [100, 100]}},
          {"type": "Engine.Image", "properties": {"sprite": {"asset": "blue corner"}}}]},
        {"name": "Under", "components": [
          {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [600, 0], "sizeDelta": [200, 200]}},
          {"type": "Engine.Image", "properties": {"color": [1, 0, 0, 1]}}]},
        {"name": "Veiled", "layer": 8, "components": [
          {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [0, -300], "sizeDelta": [100, 100]}},
          {"type": "Engine.Image", "properties": {"color": [1, 1, 0, 1]}}]},
        {"name": "Group", "components": [{"type": "Engine.RectTransform"},
            {"type": "Engine.CanvasGroup", "properties": {"alpha": 0.5}}],
          "children": [{"name": "Faded", "components": [
            {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [-600, -300], "sizeDelta": [100, 100]}},
            {"type": "Engine.Image", "properties": {"color": [1, 1, 1, 1]}}]}]},
        {"name": "Made", "components": [
          {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [600, -300], "sizeDelta": [100, 100]}},
          {"type": "Engine.Image", "properties": {"sprite": {"asset": "made"}}}]}]}]}
})";

// The framework with the engine's component types, which templates name.
class Screen : public test_support::FrameworkRoot {
 public:
  // Templates find component types by name, such as "Engine.Image", so a Screen has to exist
  // before a template is instantiated.
  Screen() { exports::RegisterEngineAndFramework(); }
};

// One pixel to check, with x and y counted from the top-left corner of the screen, and the words
// that explain it when it fails.
struct Probe {
  const char* what;
  int x;
  int y;
  Color32 expected;
};

// One picture serves all the probes. Anchored positions count from the screen's centre (960, 540)
// with y upwards, while probes count y downwards: "Corner" at [0, 300] is centred on y = 540 - 300
// = 240, which is where its probe looks.
TEST(UIPictureTest, ASmallTemplateIsDrawnWithItsColoursInSortingOrderWithoutHiddenLayers) {
  Screen root;
  SceneTemplate::Load("screen", kScreen, Sprites()).Instantiate(root.World());
  // The picture gets the asset reader as a callback and asks it for the bytes of textures that
  // have no pixels of their own.
  window::UIPicture picture(1920, 1080, ReadFixture);
  // PixelAt reads what Draw left behind, so drawing comes first.
  picture.Draw(root.World());

  const Color32 black(0, 0, 0, 255);
  // The probes sit well inside areas of one colour, because filtering may blend colours along an
  // edge. "Whole" shows each texel as 100 x 100 pixels, so its top-left quarter spans 160..360 x
  // 440..540 and is probed at its middle, (260, 490). White at alpha 0.5 over black gives 255 *
  // 0.5 = 127.5, rounded to 128. The "Glyph" cell is half as wide as its font size, 910..960, so x
  // = 935 hits the block and x = 990 misses it.
  const Probe probes[] = {
      {"the sprite's top-left quarter, decoded from the asset's bytes", 260, 490, {255, 0, 0, 255}},
      {"the sprite's top-right quarter", 460, 490, {0, 255, 0, 255}},
      {"the sprite's bottom-left quarter", 260, 590, {0, 0, 255, 255}},
      {"the sprite's bottom-right quarter", 460, 590, {255, 255, 255, 255}},
      {"a sprite rectangle of the texture", 960, 240, {0, 0, 255, 255}},
      {"a lower sorting order, where nothing covers it", 1470, 450, {255, 0, 0, 255}},
      {"a higher sorting order covering a lower one", 1560, 540, {0, 255, 0, 255}},
      {"a hidden layer", 960, 840, black},
      {"a canvas group's half alpha over black", 360, 840, {128, 128, 128, 255}},
      {"a texture of pixels a script made", 1560, 840, {0, 255, 255, 255}},
      {"the glyph in its cell, the rectangle's left half", 935, 540, {255, 255, 255, 255}},
      {"the rectangle's right half, where no glyph is", 990, 540, black},
      {"the empty screen", 50, 50, black},
  };
  for (const Probe& probe : probes) {
    const Color32 seen = picture.PixelAt(probe.x, probe.y);
    // int{} has the channels printed as numbers in the failure message.
    EXPECT_EQ(seen, probe.expected) << probe.what << " at (" << probe.x << ", " << probe.y << ") is ("
                                    << int{seen.r} << ", " << int{seen.g} << ", " << int{seen.b} << ", "
                                    << int{seen.a} << ")";
  }
}

// The image's colour is drawn alone, as if the texture were plain white, so the box comes out
// magenta instead of missing or black.
TEST(UIPictureTest, ATextureWhoseBytesAreNoImageIsDrawnAsItsColour) {
  Screen root;
  SceneTemplate::Load("broken", R"({
    "version": 1,
    "root": {"name": "Canvas", "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Canvas"}],
      "children": [{"name": "Broken", "components": [
        {"type": "Engine.RectTransform", "properties": {"sizeDelta": [100, 100]}},
        {"type": "Engine.Image", "properties": {"sprite": {"asset": "whole"}, "color": [1, 0, 1, 1]}}]}]}
  })",
                      Sprites())
      .Instantiate(root.World());
  // The read itself succeeds and only the decoding can fail, which keeps this case apart from an
  // asset that does not exist.
  window::UIPicture picture(1920, 1080, [](std::string_view) {
    return framework::AssetBytes{
        framework::LoadResourceStatus::Success, {}, {'n', 'o', 't', ' ', 'p', 'n', 'g'}};
  });
  picture.Draw(root.World());
  // The middle of the 100 x 100 box, which has no anchored position and so lies at the centre of
  // the screen.
  EXPECT_EQ(picture.PixelAt(960, 540), Color32(255, 0, 255, 255));
}

// The same UIPicture draws twice with the same texture object in between, so a picture that kept
// its first copy of the pixels would still show red.
TEST(UIPictureTest, ATextureIsDrawnWithThePixelsSetSinceTheLastPicture) {
  Screen root;
  auto texture = std::make_shared<Texture2D>("painted", 1, 1);
  texture->SetPixels({Color32(255, 0, 0, 255)});
  GameObject& canvas = root.World().CreateGameObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  // Passing the canvas's transform makes the new object its child; UI elements are drawn as part
  // of the canvas above them.
  GameObject& painted = root.World().CreateGameObject("Painted", &canvas.GetTransform());
  painted.AddComponent<RectTransform>().SetSizeDelta({100, 100});
  painted.AddComponent<Image>().SetSprite(Sprite::Create("painted", texture));
  window::UIPicture picture(1920, 1080, ReadFixture);
  picture.Draw(root.World());
  // An assertion, because the second check says nothing about a change unless red was really drawn
  // first.
  ASSERT_EQ(picture.PixelAt(960, 540), Color32(255, 0, 0, 255));
  // Only the pixels change: the sprite, the image and the texture object stay as they were, so the
  // picture has to notice the new contents by itself.
  texture->SetPixels({Color32(0, 0, 255, 255)});
  picture.Draw(root.World());
  EXPECT_EQ(picture.PixelAt(960, 540), Color32(0, 0, 255, 255));
}

// Every cell has the same advance: a narrow letter keeps its own width in
// its cell instead of being stretched across it.
TEST(UIPictureTest, ANarrowGlyphKeepsItsProportionsInItsCell) {
  Screen root;
  // One "l" of size 100: its cell is 50 x 100 at 910..960 x 490..590.
  SceneTemplate::Load("narrow", R"({
    "version": 1,
    "root": {"name": "Canvas", "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Canvas"}],
      "children": [{"name": "Letter", "components": [
        {"type": "Engine.RectTransform", "properties": {"sizeDelta": [100, 100]}},
        {"type": "Engine.Text", "properties": {"text": "l", "fontSize": 100, "color": [1, 1, 1, 1]}}]}]}
  })",
                      Sprites())
      .Instantiate(root.World());
  // The reader is not expected to matter here, as the scene holds text and no sprite.
  window::UIPicture picture(1920, 1080, ReadFixture);
  picture.Draw(root.World());
  int first = -1;
  int last = -1;
  // Scans the 50 columns of the cell along y = 540, the middle row of the 490..590 box, where an
  // "l" is only its stem.
  for (int x = 910; x < 960; ++x) {
    // White text on black is grey at its soft edges, so one channel is enough, and the threshold
    // of 64 leaves out the faintest edge pixels.
    if (picture.PixelAt(x, 540).r > 64) {
      // first is set once, while last moves on with each lit column. Ink from 930 to 939 gives a
      // width of 939 - 930 + 1 = 10, and a gap between lit columns would count as width too.
      first = first < 0 ? x : first;
      last = x;
    }
  }
  // Without any ink both values stay -1, and the width would come out as 1 and pass the check
  // below.
  ASSERT_GE(first, 0) << "no ink across the letter's middle";
  // The stem is under a tenth of the size wide; stretched over the cell it
  // would be nearly twice that.
  EXPECT_LE(last - first + 1, 12) << "lit from " << first << " to " << last;
  // Dividing by 2.0 keeps the half pixel: ink from 930 to 939 has its middle at 934.5, within 4 of
  // the cell's middle at (910 + 960) / 2 = 935.
  EXPECT_NEAR((first + last) / 2.0, 935.0, 4.0) << "the letter sits in the middle of its cell";
}

}  // namespace
}  // namespace window_test

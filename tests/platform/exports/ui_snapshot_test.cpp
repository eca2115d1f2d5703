// The SVG snapshot of a small UI template: canvases in drawing order, images
// as rectangles with their colours and sprites, texts, hidden layers left out.

#include <gtest/gtest.h>

#include "platform/engine/scene_template.hpp"
#include "platform/engine/texture.hpp"
#include "platform/engine/ui_snapshot.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {

using namespace engine;

// Scene templates are instantiated and drawn as SVG text, which is compared whole with the
// expected string, so spacing and attribute order count as well. The resolver here supplies the
// one sprite that the first template asks for, and null for any other request. Together the tests
// pin down drawing order, placement on the screen, combined opacity, and which objects are left
// out by layer, activity or camera.
TemplateResolvers OneSprite() {
  TemplateResolvers resolvers;
  resolvers.asset = [](std::string_view kind, std::string_view name) -> std::shared_ptr<Object> {
    if (kind != "Sprite" || name != "panel") {
      return nullptr;
    }
    auto texture = std::make_shared<Texture2D>("panel", 8, 8);
    return std::make_shared<Sprite>("panel", texture, Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f));
  };
  return resolvers;
}

// "Front" comes first in the scene but sorts above "Back"; "Veiled" is on the
// Hide layer; "Off" is inactive. The title's box is 910..970 up the screen, so
// its top is 110 down and its baseline half its height plus half the font
// size below that.
constexpr const char* kScreen = R"({
  "version": 1,
  "root": {"name": "Screen", "children": [
    {"name": "Front", "components": [{"type": "Engine.RectTransform"},
        {"type": "Engine.Canvas", "properties": {"sortingOrder": 5}}],
      "children": [{"name": "Title", "components": [
        {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [0, 400], "sizeDelta": [600, 60]}},
        {"type": "Engine.Text", "properties": {"text": "Hi <b>&</b> you", "supportRichText": true, "fontSize": 30,
                                               "color": [1, 1, 1, 1]}}]}]},
    {"name": "Back", "components": [{"type": "Engine.RectTransform"},
        {"type": "Engine.Canvas", "properties": {"sortingOrder": 0}},
        {"type": "Engine.CanvasGroup", "properties": {"alpha": 0.5}}],
      "children": [
        {"name": "Panel", "components": [
          {"type": "Engine.RectTransform", "properties": {"sizeDelta": [400, 200]}},
          {"type": "Engine.Image", "properties": {"sprite": {"asset": "panel"}, "color": [1, 0, 0, 1]}}]},
        {"name": "Veiled", "layer": 8, "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Image"}]},
        {"name": "Off", "active": false, "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Image"}]},
        {"name": "Strip", "components": [
          {"type": "Engine.RectTransform", "properties": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                                          "sizeDelta": [0, 100]}},
          {"type": "Engine.Image", "properties": {"color": [0, 0, 1, 0.5]}}]}]}]}
})";

TEST(UISnapshotTest, ASmallTemplateIsDrawnInSortingOrderWithoutHiddenLayers) {
  ExportsHost host;
  // Template and resolver are temporaries; the copy lives on in the host's world, which is all
  // that the snapshot reads.
  SceneTemplate::Load("screen", kScreen, OneSprite()).Instantiate(host.World());

  // SVG measures y downwards from the top. Panel is centred: x = (1920 - 400) / 2 = 760 and y =
  // (1080 - 200) / 2 = 440. Strip stretches along the bottom edge, so its top is 1080 - 100 = 980.
  // The title's baseline is 110 + 30 + 15 = 155. The group's alpha of 0.5 multiplies each colour's
  // alpha, giving 0.5 for Panel and 0.5 * 0.5 = 0.25 for Strip. In the text, the bold tags are
  // dropped and the ampersand is escaped.
  const std::string expected =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\" viewBox=\"0 0 1920 1080\">\n"
      "  <g data-canvas=\"Back\" data-sorting-layer=\"Default\" data-sorting-order=\"0\">\n"
      "    <rect data-name=\"Panel\" data-sprite=\"panel\" x=\"760\" y=\"440\" width=\"400\" height=\"200\" "
      "fill=\"rgb(255,0,0)\" fill-opacity=\"0.5\"><title>panel</title></rect>\n"
      "    <rect data-name=\"Strip\" x=\"0\" y=\"980\" width=\"1920\" height=\"100\" fill=\"rgb(0,0,255)\" "
      "fill-opacity=\"0.25\"/>\n"
      "  </g>\n"
      "  <g data-canvas=\"Front\" data-sorting-layer=\"Default\" data-sorting-order=\"5\">\n"
      "    <text data-name=\"Title\" x=\"660\" y=\"155\" font-size=\"30\" fill=\"rgb(255,255,255)\" "
      "fill-opacity=\"1\">Hi &amp; you</text>\n"
      "  </g>\n"
      "</svg>\n";
  // "Veiled" and "Off" have images too, so a rectangle for either would make the strings differ.
  EXPECT_EQ(UISnapshotSvg(host.World()), expected);
}

// A camera-mode canvas: what its camera's culling mask leaves out is left out.
TEST(UISnapshotTest, ACameraCanvasShowsOnlyTheLayersItsCameraDraws) {
  ExportsHost host;
  // The culling mask of 1 has only bit 0 set, which is layer 0. "Unseen" is on layer 3 and would
  // need bit 3, a value of 8, in the mask. "Seen" names no layer and is drawn.
  SceneTemplate::Load("camera", R"({
    "version": 1,
    "root": {"name": "Root", "children": [
      {"name": "Eye", "components": [{"type": "Engine.Camera", "properties": {"cullingMask": 1}}]},
      {"name": "World", "components": [{"type": "Engine.RectTransform"},
          {"type": "Engine.Canvas", "properties": {"renderMode": "ScreenSpaceCamera", "worldCamera": {"ref": "Eye"},
                                                   "planeDistance": 100}}],
        "children": [
          {"name": "Seen", "components": [{"type": "Engine.RectTransform", "properties": {"sizeDelta": [400, 200]}},
                                          {"type": "Engine.Image"}]},
          {"name": "Unseen", "layer": 3, "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Image"}]}]}]}
  })")
      .Instantiate(host.World());

  // The camera canvas still maps to the full screen, so "Seen" lands at 760, 440 like the panel of
  // the same size above. Its image sets no colour and comes out as opaque white.
  EXPECT_EQ(
      UISnapshotSvg(host.World()),
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\" viewBox=\"0 0 1920 1080\">\n"
      "  <g data-canvas=\"World\" data-sorting-layer=\"Default\" data-sorting-order=\"0\">\n"
      "    <rect data-name=\"Seen\" x=\"760\" y=\"440\" width=\"400\" height=\"200\" "
      "fill=\"rgb(255,255,255)\" "
      "fill-opacity=\"1\"/>\n"
      "  </g>\n"
      "</svg>\n");
}

TEST(UISnapshotTest, AnEmptySceneIsAnEmptyPictureOfTheScreen) {
  ExportsHost host;
  // With no canvas to draw, the outer element is still written with the full screen size, so the
  // result remains a valid picture.
  EXPECT_EQ(
      UISnapshotSvg(host.World()),
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\" viewBox=\"0 0 1920 1080\">\n"
      "</svg>\n");
}

}  // namespace
}  // namespace exports_test

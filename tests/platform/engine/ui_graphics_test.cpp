// UI data types, graphics and their rebuild, text layout and selectables.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/image.hpp"
#include "platform/engine/selectable.hpp"
#include "platform/engine/slider.hpp"
#include "platform/engine/text.hpp"
#include "tests/platform/engine/engine_test_support.hpp"
#include "tests/platform/engine/ui_test_support.hpp"

namespace engine_test {
namespace {

using namespace engine;

// These data types are checked without a world or a frame. The sprite reads its size and
// coordinates against the texture, the atlas looks sprites up by name, and the material leans on
// its shader for what it has not been given itself.
TEST(UiDataTest, TexturesSpritesAtlasesMaterialsAndShaders) {
  auto texture = std::make_shared<Texture2D>("Icons", 4, 2);
  EXPECT_FALSE(texture->HasPixels());
  // A 4 x 2 texture needs 8 pixels, so a list of 3 is refused.
  EXPECT_THROW(texture->SetPixels(std::vector<Color32>(3)), std::invalid_argument);
  std::vector<Color32> pixels(8);
  // Pixels are stored row by row: index 5 is y * width + x = 1 * 4 + 1, which is read back below
  // as (1, 1).
  pixels[5] = Color32(1, 2, 3, 4);
  texture->SetPixels(pixels);
  EXPECT_EQ(texture->GetPixel(1, 1), Color32(1, 2, 3, 4));
  EXPECT_THROW(texture->GetPixel(4, 0), std::out_of_range);
  EXPECT_THROW(Texture2D("Bad", -1, 1), std::invalid_argument);

  auto sprite = std::make_shared<Sprite>("Star", texture, Rect(2, 0, 2, 1), Vector2(1, 0.5f));
  Rect uv = sprite->TextureCoordinates();
  // The pixel rectangle is divided by the texture size: x 2 / 4, y 0 / 2, width 2 / 4, height 1 /
  // 2.
  EXPECT_EQ(uv, Rect(0.5f, 0, 0.5f, 0.5f));
  SpriteAtlas atlas("Atlas");
  atlas.Add(sprite);
  atlas.Add(Sprite::Create("Whole", texture));
  // A second sprite named Star replaces the first, so the count stays at 2 and the lookup returns
  // the 1 x 1 rectangle.
  atlas.Add(std::make_shared<Sprite>("Star", texture, Rect(0, 0, 1, 1), Vector2()));
  EXPECT_EQ(atlas.SpriteCount(), 2);
  EXPECT_EQ(atlas.GetSprite("Star")->GetRect(), Rect(0, 0, 1, 1));
  // The pivot is in pixels, not in fractions of the size: Create puts it at the centre of the 4 x
  // 2 texture, (2, 1).
  EXPECT_EQ(atlas.GetSprite("Whole")->Pivot(), Vector2(2, 1));
  EXPECT_EQ(atlas.GetSprite("None"), nullptr);

  auto outline = Shader::Register(std::make_shared<Shader>("Test/Outline", 2500));
  EXPECT_EQ(Shader::Find("Test/Outline"), outline);
  Material material(outline);
  material.SetFloat("_OutlineWidth", 2);
  material.SetColor("_OutlineColor", Color::Red());
  // No queue has been set on the material itself, so it reports the 2500 of its shader.
  EXPECT_EQ(material.RenderQueue(), 2500);
  // The copy starts with the same property values but keeps them apart from the source: its width
  // becomes 5 while the source still reads 2, and the untouched colour is still red.
  Material copy(material);
  copy.SetFloat("_OutlineWidth", 5);
  copy.SetRenderQueue(4000);
  EXPECT_EQ(material.GetFloat("_OutlineWidth"), 2);
  EXPECT_EQ(copy.GetFloat("_OutlineWidth"), 5);
  EXPECT_EQ(copy.GetColor("_OutlineColor"), Color::Red());
  EXPECT_EQ(copy.RenderQueue(), 4000);
  EXPECT_TRUE(copy.HasProperty("_OutlineColor"));
  EXPECT_FALSE(copy.HasProperty("_Missing"));
  // A missing float reads as 0 and does not throw, so HasProperty is needed to tell it from a
  // stored 0.
  EXPECT_EQ(copy.GetFloat("_Missing"), 0);
  Material plain(nullptr);
  EXPECT_EQ(plain.GetShader(), Shader::Find("UI/Default"));
}

// Indices and per-vertex lists are checked against the vertices present at the time of the call,
// so vertices have to be set first.
TEST(UiDataTest, MeshesCheckTheirIndicesAndPerVertexLists) {
  Mesh mesh("Chain");
  mesh.SetVertices({{0, 1, 0}, {0.5f, 1, 0}, {1, 1, 0}});
  mesh.SetIndices({0, 1, 1, 2}, MeshTopology::Lines);
  EXPECT_EQ(mesh.GetTopology(0), MeshTopology::Lines);
  EXPECT_EQ(mesh.GetIndices(0), (std::vector<int>{0, 1, 1, 2}));
  // Submesh 1 must exist before it can be given triangles; with a count of 2, index 2 is refused
  // further down.
  mesh.SetSubMeshCount(2);
  mesh.SetTriangles({0, 1, 2}, 1);
  EXPECT_EQ(mesh.GetTopology(1), MeshTopology::Triangles);
  mesh.SetUVs(3, std::vector<Vector4>(3));
  EXPECT_EQ(mesh.GetUVs(3).size(), 3u);

  // With 3 vertices the highest valid index is 2. The next two calls fail for other reasons: two
  // indices do not make a triangle, and an index may not be negative.
  EXPECT_THROW(mesh.SetIndices({0, 3}, MeshTopology::Lines), std::invalid_argument);
  EXPECT_THROW(mesh.SetIndices({0, 1}, MeshTopology::Triangles), std::invalid_argument);
  EXPECT_THROW(mesh.SetIndices({0, -1}, MeshTopology::Lines), std::invalid_argument);
  EXPECT_THROW(mesh.SetTriangles({0, 1, 2}, 2), std::out_of_range);
  EXPECT_THROW(mesh.SetColors32(std::vector<Color32>(2)), std::invalid_argument);
  // Channel 3 is accepted above and channel 4 is refused.
  EXPECT_THROW(mesh.GetUVs(4), std::out_of_range);
  // Fewer vertices drop what no longer fits.
  mesh.SetVertices({{0, 0, 0}});
  EXPECT_TRUE(mesh.GetIndices(0).empty());
  EXPECT_TRUE(mesh.GetUVs(3).empty());
  // Clearing leaves one empty submesh, not zero.
  mesh.Clear();
  EXPECT_EQ(mesh.SubMeshCount(), 1);
  EXPECT_EQ(mesh.VertexCount(), 0);
}

// A stream is a flat list with three vertices per triangle, so corners shared by two triangles
// appear in it twice.
TEST(UiDataTest, VertexHelperStreamsAndChecksIndices) {
  VertexHelper geometry;
  UIVertex corner;
  std::array<UIVertex, 4> quad{corner, corner, corner, corner};
  for (int i = 0; i < 4; ++i) {
    quad[static_cast<std::size_t>(i)].position = Vector3(static_cast<float>(i), 0, 0);
  }
  geometry.AddUIVertexQuad(quad);
  std::vector<UIVertex> stream;
  geometry.GetUIVertexStream(stream);
  // The 4 corners become two triangles, 6 entries. Entry 3 opens the second triangle and is corner
  // 2, recognised by its x of 2.
  ASSERT_EQ(stream.size(), 6u);
  EXPECT_EQ(stream[3].position, Vector3(2, 0, 0));
  EXPECT_THROW(geometry.AddTriangle(0, 1, 4), std::out_of_range);
  EXPECT_THROW(geometry.PopulateUIVertex(-1), std::out_of_range);
  geometry.Clear();
  // Reading the stream back does not merge equal corners: the quad that had 4 vertices now has 6,
  // with one index for each.
  geometry.AddUIVertexTriangleStream(stream);
  EXPECT_EQ(geometry.CurrentVertCount(), 6);
  EXPECT_EQ(geometry.CurrentIndexCount(), 6);
  // The indices count within the list passed in, not within what the helper already holds: 6 is
  // one past the end of the 6 vertices given. The refused call adds nothing, as the mesh below
  // still has 6 vertices.
  EXPECT_THROW(geometry.AddUIVertexStream(stream, {0, 1, 6}), std::out_of_range);
  Mesh mesh;
  geometry.FillMesh(mesh);
  EXPECT_EQ(mesh.VertexCount(), 6);
  // The corners were built with only a position, so the normal and the white colour are the
  // defaults of UIVertex.
  EXPECT_EQ(mesh.Normals()[0], Vector3(0, 0, -1));
  EXPECT_EQ(mesh.Colors32()[0], Color32(255, 255, 255, 255));
}

// Moves every vertex right by its offset and records the runs.
class ShiftEffect : public BaseMeshEffect {
 public:
  // The log is held by reference, so effects given the same vector write into one list and the
  // list shows the order in which they ran.
  ShiftEffect(float offset, std::vector<std::string>& log) : offset_(offset), log_(log) {}
  void ModifyMesh(VertexHelper& geometry) override {
    log_.push_back("shift " + std::to_string(static_cast<int>(offset_)) + " phase " +
                   std::to_string(static_cast<int>(GetWorld().Phase())));
    for (int i = 0; i < geometry.CurrentVertCount(); ++i) {
      // The vertex is a local copy; without SetUIVertex the shift would be lost.
      UIVertex vertex = geometry.PopulateUIVertex(i);
      vertex.position.x += offset_;
      geometry.SetUIVertex(vertex, i);
    }
  }

 private:
  float offset_;
  std::vector<std::string>& log_;
};

// A change to a graphic marks it dirty, and the next Step rebuilds its mesh once. RebuildCount
// tells a real rebuild from a mesh that merely kept its old values.
TEST_F(UiTest, DirtyGraphicsRebuildInTheRenderPhaseThroughTheirModifiersInOrder) {
  std::vector<std::string> log;
  Canvas& canvas = MakeCanvas("Canvas");
  RectTransform& box = Box("Box", canvas.GetTransform(), {0, 0}, {20, 10});
  auto& image = box.GetGameObject().AddComponent<Image>();
  box.GetGameObject().AddComponent<ShiftEffect>(100.0f, log);
  auto& second = box.GetGameObject().AddComponent<ShiftEffect>(1.0f, log);
  world.Step(0.1f);
  std::string render = std::to_string(static_cast<int>(FramePhase::Render));
  EXPECT_EQ(log, (std::vector<std::string>{"shift 100 phase " + render, "shift 1 phase " + render}));
  // The first vertex is the lower left corner (-10, -5) of the centred 20 x 10 box; both effects
  // add to it: -10 + 100 + 1 = 91.
  EXPECT_EQ(image.GetMesh().Vertices()[0], Vector3(91, -5, 0));
  EXPECT_FALSE(image.IsDirty());

  world.Step(0.1f);
  EXPECT_EQ(image.RebuildCount(), 1) << "a clean graphic is not rebuilt";
  // Switching a modifier off dirties the graphic too. The rebuild starts from the plain rectangle
  // again, so x is -10 + 100 = 90 and no earlier shift remains.
  second.SetEnabled(false);
  world.Step(0.1f);
  EXPECT_EQ(image.RebuildCount(), 2);
  EXPECT_EQ(image.GetMesh().Vertices()[0], Vector3(90, -5, 0));
  box.SetSizeDelta({40, 10});
  world.Step(0.1f);
  EXPECT_EQ(image.RebuildCount(), 3) << "a resized rectangle rebuilds";
  image.SetColor(Color(1, 0, 0, 0.5f));
  world.Step(0.1f);
  // Colour channels are rounded, not cut off: 0.5 * 255 = 127.5 becomes 128.
  EXPECT_EQ(image.GetMesh().Colors32()[0], Color32(255, 0, 0, 128));
}

// An exception from a modifier must not leave Step: it ends up as an error report carrying the
// message, and Step still returns true.
TEST_F(UiTest, ModifierThatThrowsIsReportedAndTheFrameGoesOn) {
  ReportCapture reports;
  class Broken : public BaseMeshEffect {
    void ModifyMesh(VertexHelper& /*geometry*/) override { throw std::runtime_error("no mesh today"); }
  };
  Canvas& canvas = MakeCanvas("Canvas");
  RectTransform& box = Box("Box", canvas.GetTransform(), {0, 0}, {20, 10});
  box.GetGameObject().AddComponent<Image>();
  box.GetGameObject().AddComponent<Broken>();
  EXPECT_TRUE(world.Step(0.1f));
  EXPECT_TRUE(reports.Contains(Severity::Error, "no mesh today"));
}

TEST_F(UiTest, ImagesMapTheirSpriteAndSizeToIt) {
  Canvas& canvas = MakeCanvas("Canvas");
  RectTransform& box = Box("Box", canvas.GetTransform(), {0, 0}, {20, 10});
  auto& image = box.GetGameObject().AddComponent<Image>();
  auto texture = std::make_shared<Texture2D>("Sheet", 64, 32);
  image.SetSprite(std::make_shared<Sprite>("Part", texture, Rect(16, 8, 32, 16), Vector2(16, 8)));
  // The box takes the sprite's pixel size, so it grows from 20 x 10 to 32 x 16.
  image.SetNativeSize();
  // Rebuilding directly makes the mesh available without stepping the world.
  image.Rebuild();
  ExpectNear(box.GetRect().Size(), {32, 16});
  const auto& uv = image.GetMesh().GetUVs(0);
  // The sprite spans x 16 to 48 of 64 and y 8 to 24 of 32, giving corners at 0.25 and 0.75 on both
  // axes. Vertex 0 is the lower left corner and vertex 2 the upper right.
  EXPECT_EQ(uv[0], Vector4(0.25f, 0.25f, 0, 0));
  EXPECT_EQ(uv[2], Vector4(0.75f, 0.75f, 0, 0));
  EXPECT_EQ(image.MaterialForRendering()->GetShader()->GetName(), "UI/Default");
}

TEST_F(UiTest, TextLaysOutOneQuadPerVisibleGlyphAtTheFixedAdvance) {
  Canvas& canvas = MakeCanvas("Canvas");
  RectTransform& box = Box("Box", canvas.GetTransform(), {0, 0}, {200, 100});
  auto& text = box.GetGameObject().AddComponent<Text>();
  text.SetFontSize(20);  // advance 10
  text.SetText("ab c\nde");
  text.Rebuild();
  // Visible: a, b, c, d, e.
  EXPECT_EQ(text.GetMesh().VertexCount(), 20);
  // Five quads have 4 vertices and 6 indices each; the space and the line break add none.
  EXPECT_EQ(text.GetMesh().GetIndices(0).size(), 30u);
  const auto& v = text.GetMesh().Vertices();
  // Upper left: the rectangle is (-100, -50, 200, 100); "c" is the fourth cell.
  EXPECT_EQ(v[8], Vector3(-70, 30, 0));
  EXPECT_EQ(v[10], Vector3(-60, 50, 0));
  // "d" starts the second line, 20 lower.
  EXPECT_EQ(v[12], Vector3(-100, 10, 0));
  // The longest line, "ab c", has 4 cells of 10, the space included; two lines of 20 give the
  // height.
  EXPECT_EQ(text.PreferredWidth(), 40);
  EXPECT_EQ(text.PreferredHeight(), 40);

  text.SetAlignment(TextAnchor::MiddleCenter);
  std::vector<GlyphCell> cells = text.LayOutGlyphs();
  // LayOutGlyphs returns a cell for the space and the line break as well, so cell indices follow
  // the characters while mesh vertices follow the visible glyphs: "d" is cell 5 but the fourth
  // quad.
  ASSERT_EQ(cells.size(), 7u);
  // The block is 40 high, so its first line lies from y 0 to 20. Lines are centred one by one: the
  // 40 wide line starts at -20 and the 20 wide one at -10.
  EXPECT_EQ(cells[0].rect, Rect(-20, 0, 10, 20));
  EXPECT_EQ(cells[5].rect, Rect(-10, -20, 10, 20));
  EXPECT_FALSE(cells[2].visible);
  text.SetAlignment(TextAnchor::LowerRight);
  cells = text.LayOutGlyphs();
  EXPECT_EQ(cells[6].rect, Rect(90, -50, 10, 20));

  // The second argument is the advance as a fraction of the font size: 1.0 * 20 gives the width of
  // 20 checked below.
  auto font = std::make_shared<Font>("Wide", 1.0f);
  text.SetFont(font);
  text.SetText("\xE4\xBD\xA0\xFF!");  // a CJK character, a broken byte, "!"
  cells = text.LayOutGlyphs();
  // Five bytes make three characters: the first three decode together, and the broken byte becomes
  // U+FFFD without swallowing the "!" behind it.
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].code, U'\u4F60');
  EXPECT_EQ(cells[1].code, U'\uFFFD');
  EXPECT_EQ(cells[2].rect.width, 20);
}

TEST_F(UiTest, RichTextLinksAreParsedAndHitByScreenPoints) {
  Canvas& canvas = MakeCanvas("Canvas");
  RectTransform& box = Box("Box", canvas.GetTransform(), {0, 0}, {200, 100});
  auto& text = box.GetGameObject().AddComponent<Text>();
  text.SetFontSize(20);
  // The id is accepted with and without quotes, and the italic tag that is not closed is still
  // removed from the shown text.
  text.SetText(R"(Go <b><link="shop">to shop</link></b> or <link=home>home</link><i>!)");
  EXPECT_EQ(text.ShownText(), "Go to shop or home!");
  std::vector<TextLink> links = text.Links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].id, "shop");
  EXPECT_EQ(links[0].text, "to shop");
  // Positions count shown characters, not source characters: "Go " takes 0 to 2, so the link
  // starts at 3.
  EXPECT_EQ(links[0].first_character, 3);
  EXPECT_EQ(links[0].character_count, 7);
  EXPECT_EQ(links[1].id, "home");

  // The canvas's origin is the screen's bottom-left; the box centre is (400, 300)
  // and its top-left (300, 350). Characters are 10 wide and 20 high.
  struct Case {
    Vector3 screen;
    int link;
  } cases[] = {{{335, 340, 0}, 0},  {{365, 335, 0}, 0},  {{445, 345, 0}, 1},
               {{315, 340, 0}, -1}, {{335, 320, 0}, -1}, {{405, 340, 0}, -1}};
  // The column is (x - 300) / 10: 335 falls in column 3, the first of "to shop", and 445 in column
  // 14, the "h" of "home". The misses are column 1, a point below the line, whose lower edge is y
  // 330, and the space in column 10.
  for (const Case& c : cases) {
    EXPECT_EQ(text.FindIntersectingLink(c.screen, nullptr), c.link) << c.screen;
  }
  text.SetSupportRichText(false);
  EXPECT_TRUE(text.Links().empty());
  EXPECT_EQ(text.FindIntersectingLink({335, 340, 0}, nullptr), -1);
  text.SetSupportRichText(true);
  // A link without an end tag runs to the end of the text, and an unknown tag inside it stays as
  // ordinary characters.
  text.SetText("<link=a>open <unknown> x");
  EXPECT_EQ(text.ShownText(), "open <unknown> x");
  EXPECT_EQ(text.Links()[0].text, "open <unknown> x");
}

TEST_F(UiTest, RichTextTagsEndAtTheNextCloseWithNoOpenBetween) {
  // 50000 opens without a close are the costly input: a parser that looked for the close afresh
  // from each of them would walk about 50000 characters on average every time.
  std::string unclosed;
  for (int i = 0; i < 50000; ++i) {
    unclosed += "<a";
  }
  // A tag begins at the last open before a close, so earlier opens stay as text. In "<b<i>>y" the
  // inner tag goes and "<b" and ">y" join up; the "<b>" formed that way is not parsed again.
  struct Case {
    std::string text, shown;
  } cases[] = {{"a<b>c", "ac"},
               {"<<b>x", "<x"},
               {"<b<i>>y", "<b>y"},
               {"x<unknown>y", "x<unknown>y"},
               {"a>b<", "a>b<"},
               {unclosed + "<b>end<", unclosed + "end<"}};
  auto& text = MakeRect("Box").GetGameObject().AddComponent<Text>();
  for (const Case& c : cases) {
    text.SetText(c.text);
    // The message shows 20 characters at most, since one case is over 100000 long.
    EXPECT_EQ(text.ShownText(), c.shown) << c.text.substr(0, 20);
  }
}

TEST_F(UiTest, SelectablesTintSwapAndKeepTriggerNamesPerState) {
  Canvas& canvas = MakeCanvas("Canvas");
  RectTransform& box = Box("Button", canvas.GetTransform(), {0, 0}, {20, 10});
  auto& image = box.GetGameObject().AddComponent<Image>();
  auto& button = box.GetGameObject().AddComponent<Button>();
  // With no target set, the button uses the graphic on its own object.
  EXPECT_EQ(button.TargetGraphic(), &image);
  ColorBlock colors;
  colors.highlighted_color = Color(1, 0, 0, 1);
  colors.pressed_color = Color(0, 1, 0, 1);
  colors.disabled_color = Color(0, 0, 1, 1);
  colors.fade_duration = 0.2f;
  button.SetColors(colors);
  PointerEventData event;

  button.OnPointerEnter(event);
  EXPECT_EQ(button.CurrentSelectionState(), SelectionState::Highlighted);
  world.Step(0.1f);
  // After 0.1 of 0.2 seconds the tint is midway between white and red: green and blue are (1 + 0)
  // / 2.
  EXPECT_EQ(image.TintColor(), Color(1, 0.5f, 0.5f, 1)) << "half way through the fade";
  world.Step(0.1f);
  EXPECT_EQ(image.TintColor(), Color(1, 0, 0, 1));
  button.OnPointerDown(event);
  // Passing true applies the tint of the current state at once, so no Step is needed before the
  // check.
  button.ApplyTransition(true);
  EXPECT_EQ(image.TintColor(), Color(0, 1, 0, 1));
  EXPECT_EQ(button.TriggerFor(button.CurrentSelectionState()), "Pressed");

  int clicks = 0;
  button.OnClick().AddListener(UIEvent<>::Listener::Make([&clicks] { ++clicks; }));
  button.OnPointerClick(event);
  // The same event object is reused, so the button set here lasts until it is set back to Left
  // below; otherwise the click on the disabled button would be ignored for the wrong reason.
  event.button = InputButton::Right;
  button.OnPointerClick(event);
  EXPECT_EQ(clicks, 1);
  button.SetInteractable(false);
  EXPECT_EQ(button.CurrentSelectionState(), SelectionState::Disabled);
  event.button = InputButton::Left;
  button.OnPointerClick(event);
  EXPECT_EQ(clicks, 1);
  button.ApplyTransition(true);
  EXPECT_EQ(image.TintColor(), Color(0, 0, 1, 1));

  // The button's own flag is restored first, so the Disabled state that follows can come only from
  // the group on the canvas above it.
  button.SetInteractable(true);
  auto& group = canvas.GetGameObject().AddComponent<CanvasGroup>();
  group.SetInteractable(false);
  EXPECT_EQ(button.CurrentSelectionState(), SelectionState::Disabled);
  group.SetInteractable(true);

  auto pressed = Sprite::Create("Pressed", std::make_shared<Texture2D>("T", 2, 2));
  button.SetTransition(SelectableTransition::SpriteSwap);
  SpriteState sprites;
  sprites.pressed_sprite = pressed;
  button.SetSpriteState(sprites);
  button.OnPointerDown(event);
  // The swap leaves the image's own sprite alone. That one was not set, so the active sprite is
  // null again after the release.
  EXPECT_EQ(image.ActiveSprite(), pressed);
  button.OnPointerUp(event);
  EXPECT_EQ(image.ActiveSprite(), nullptr);
}

TEST_F(UiTest, SlidersClampTheirValueAndMoveFillAndHandle) {
  Canvas& canvas = MakeCanvas("Canvas");
  RectTransform& box = Box("Slider", canvas.GetTransform(), {0, 0}, {200, 20});
  auto& slider = box.GetGameObject().AddComponent<Slider>();
  RectTransform& fill = MakeRect("Fill", &box);
  RectTransform& handle = MakeRect("Handle", &box);
  slider.SetFillRect(&fill);
  slider.SetHandleRect(&handle);
  std::vector<float> heard;
  slider.OnValueChanged().AddListener(
      UIEvent<float>::Listener::Make([&heard](float v) { heard.push_back(v); }));
  slider.SetValue(0.25f);
  slider.SetValue(3);
  slider.SetValue(3);
  // 3 is clamped to 1, and setting it again changes nothing, so listeners hear 1 once.
  EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f}));
  // Skipping the listeners does not skip the visuals: the fill and the handle still move to 0.5.
  slider.SetValueWithoutNotify(0.5f);
  EXPECT_EQ(fill.AnchorMax(), Vector2(0.5f, 1));
  EXPECT_EQ(handle.AnchorMin(), Vector2(0.5f, 0));

  PointerEventData event;
  event.position = {350, 300};  // a quarter along: the slider spans x 300..500
  slider.OnPointerDown(event);
  EXPECT_NEAR(slider.Value(), 0.25f, 1e-5f);
  // Reversed, the same point measures from the right end: 1 - 0.25 = 0.75. The fill then keeps its
  // right edge and starts at 0.25.
  slider.SetDirection(Slider::Direction::RightToLeft);
  event.position = {350, 300};
  slider.OnDrag(event);
  EXPECT_NEAR(slider.Value(), 0.75f, 1e-5f);
  EXPECT_EQ(fill.AnchorMin(), Vector2(0.25f, 0));
  // Turning whole numbers on rounds the present value straight away, from 0.75 to 1.
  slider.SetWholeNumbers(true);
  EXPECT_EQ(slider.Value(), 1.0f);
}

}  // namespace
}  // namespace engine_test

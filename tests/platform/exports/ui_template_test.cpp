// UI templates through the registered UI types: canvases, rectangles, images
// with sprites and texts with fonts from an asset folder, and a button whose
// click, driven through the event system, calls a method of the same copy.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/base/files.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/component_types.hpp"
#include "platform/engine/event_system.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/slider.hpp"
#include "platform/engine/text.hpp"
#include "platform/engine/texture.hpp"
#include "tests/platform/exports/exports_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace exports_test {
namespace {

using namespace engine;

// A dialog template is built from JSON with sprites and fonts read from a temporary folder, and a
// simulated touch on its button has to end in this component's handler. The component is
// registered under a name the template can use, with a setter for its text reference and a method
// that a button event can call. The fixture sets up the host, the assets and an event system for
// each test. Further tests add UI types from Lua, load the documented example and place a copy
// under a rectangle.
struct DialogLogic final : Component {
  // Set through the setter registered below when the template's "title" reference is resolved. The
  // pointer doesn't own the text, and it must be set before OnConfirm runs, which uses it
  // unchecked.
  Text* title = nullptr;
  int confirms = 0;
  // Leaves two traces: the count shows how often the click arrived, and the text shows that the
  // reference leads to the right object.
  void OnConfirm() {
    ++confirms;
    title->SetText("confirmed");
  }
};

// The fixture calls this for every test, while the registration is static and shared by the whole
// process, so the flag lets it happen just once.
void RegisterDialogLogic() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The three strings given here are the ones kDialog uses for the type, the property and the
    // event's method. A change to one has to be made in both places.
    ComponentTypes::Register<DialogLogic>("Test.DialogLogic")
        .Base<Component>()
        .Reference<Text>("title", [](DialogLogic& d, Text* t) { d.title = t; })
        .Method("OnConfirm", &DialogLogic::OnConfirm);
  });
}

// "<name>.sprite" holds "WIDTH HEIGHT": a sprite over a whole texture of that
// size; "<name>.font" holds the advance.
TemplateResolvers AssetFolder(const std::filesystem::path& folder) {
  TemplateResolvers resolvers;
  // The folder is captured by value because the resolver is called after this function has
  // returned.
  resolvers.asset = [folder](std::string_view kind, std::string_view name) -> std::shared_ptr<Object> {
    // Kinds other than Sprite and Font get an extension that no test writes, and they end in the
    // null at the bottom.
    const std::string extension = kind == "Sprite" ? ".sprite" : kind == "Font" ? ".font" : ".none";
    std::ifstream in(folder / (std::string(name) + extension));
    if (kind == "Sprite") {
      int width = 0;
      int height = 0;
      // A missing file and unreadable numbers both fail here, so either gives null instead of a
      // sprite of size zero.
      if (!(in >> width >> height)) {
        return nullptr;
      }
      auto texture = std::make_shared<Texture2D>(std::string(name), width, height);
      return std::make_shared<Sprite>(std::string(name), texture,
                                      Rect(0, 0, static_cast<float>(width), static_cast<float>(height)),
                                      Vector2(0.5f, 0.5f));
    }
    float advance = 0;
    if (kind == "Font" && in >> advance) {
      return std::make_shared<Font>(std::string(name), advance);
    }
    return nullptr;
  };
  return resolvers;
}

// References are paths from the root of the template, and the empty one in the button's event
// means the root itself, where the logic component sits. The slider spans 10 to 30 units above the
// centre and the button 60 to 140 below it, so the two don't overlap.
constexpr const char* kDialog = R"({
  "version": 1,
  "root": {"name": "Dialog", "layer": 5, "components": [
      {"type": "Engine.RectTransform"},
      {"type": "Engine.Canvas", "properties": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 10}},
      {"type": "Engine.GraphicRaycaster"},
      {"type": "Test.DialogLogic", "properties": {"title": {"ref": "Panel/Title"}}}],
    "children": [{"name": "Panel", "components": [
        {"type": "Engine.RectTransform", "properties": {"sizeDelta": [600, 400]}},
        {"type": "Engine.Image", "properties": {"sprite": {"asset": "panel"}, "color": [0.2, 0.2, 0.2, 1]}}],
      "children": [
        {"name": "Title", "components": [
          {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [0, 150], "sizeDelta": [500, 40]}},
          {"type": "Engine.Text", "properties": {"text": "Hello", "font": {"asset": "main"}, "fontSize": 24,
                                                 "alignment": "MiddleCenter", "raycastTarget": false}}]},
        {"name": "Ok", "components": [
          {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [0, -100], "sizeDelta": [200, 80]}},
          {"type": "Engine.Image", "properties": {"sprite": {"asset": "button"}}},
          {"type": "Engine.Button", "properties": {"targetGraphic": {"ref": "Panel/Ok"}, "transition": "ColorTint",
                                                   "colors.pressedColor": [1, 0, 0, 1]},
           "events": {"onClick": [{"ref": "", "component": "Test.DialogLogic", "method": "OnConfirm"}]}}]},
        {"name": "Volume", "components": [
          {"type": "Engine.RectTransform", "properties": {"anchoredPosition": [0, 20], "sizeDelta": [300, 20]}},
          {"type": "Engine.Slider", "properties": {"fillRect": {"ref": "Panel/Volume/Fill"}, "value": 0.25}}],
         "children": [{"name": "Fill", "components": [{"type": "Engine.RectTransform"},
                                                       {"type": "Engine.Image"}]}]}]}]}
})";

// Input is static state shared between tests, so the fixture resets it both before and after each
// one. The host is declared first and is therefore ready when the constructor body creates the
// event system in its world.
class UiTemplateTest : public ::testing::Test {
 protected:
  UiTemplateTest() {
    RegisterDialogLogic();
    assets.Write("panel.sprite", "64 32");
    assets.Write("button.sprite", "16 16");
    assets.Write("main.font", "0.5");
    Input::Reset();
    // With no mouse present, the touches the tests set are the only pointer input.
    Input::SetMousePresent(false);
    system = &host.World().CreateGameObject("EventSystem").AddComponent<EventSystem>();
  }
  ~UiTemplateTest() override { Input::Reset(); }

  ExportsHost host;
  test_support::TempFolder assets;
  // Points to a component on an object in the host's world; the fixture doesn't delete it.
  EventSystem* system;
};

TEST_F(UiTemplateTest, ADialogTemplateBuildsItsUIAndItsButtonCallsItsOwnLogic) {
  const SceneTemplate dialog = SceneTemplate::Load("dialog", kDialog, AssetFolder(assets.Path()));
  GameObject& copy = dialog.Instantiate(host.World());
  host.World().Step(0.016f);  // layout in the render phase

  Transform& panel = *copy.GetTransform().Find("Panel");
  // The template's rectangle must be the object's transform itself, not a second component beside
  // a plain one, so the cast has to succeed.
  auto* panel_rect = dynamic_cast<RectTransform*>(&panel);
  ASSERT_NE(panel_rect, nullptr);
  EXPECT_EQ(panel_rect->SizeDelta(), Vector2(600, 400));
  const Image& picture = *panel.GetGameObject().GetComponent<Image>();
  ASSERT_NE(picture.GetSprite(), nullptr);
  EXPECT_EQ(picture.GetSprite()->GetName(), "panel");
  EXPECT_EQ(picture.GetColor(), Color(0.2f, 0.2f, 0.2f, 1));
  const Text& title = *copy.GetTransform().Find("Panel/Title")->GetGameObject().GetComponent<Text>();
  EXPECT_EQ(title.GetText(), "Hello");
  ASSERT_NE(title.GetFont(), nullptr);
  EXPECT_EQ(title.GetFont()->GetName(), "main");
  EXPECT_EQ(title.Alignment(), TextAnchor::MiddleCenter);
  const Button& ok = *copy.GetTransform().Find("Panel/Ok")->GetGameObject().GetComponent<Button>();
  // The reference has to lead to the image in this copy, which comparing the pointers proves.
  EXPECT_EQ(ok.TargetGraphic(), copy.GetTransform().Find("Panel/Ok")->GetGameObject().GetComponent<Image>());
  EXPECT_EQ(ok.Colors().pressed_color, Color(1, 0, 0, 1));
  EXPECT_EQ(ok.Colors().normal_color, Color::White()) << "the rest of the colour block stays";
  const Slider& volume = *copy.GetTransform().Find("Panel/Volume")->GetGameObject().GetComponent<Slider>();
  EXPECT_FLOAT_EQ(volume.Value(), 0.25f);
  EXPECT_EQ(copy.GetComponent<Canvas>()->SortingOrder(), 10);

  // The button sits 100 units below the centre of the 1920 x 1080 screen.
  Input::SetTouch(0, {960, 440});
  // Upwards from the bottom, the button's centre is at 1080 / 2 - 100 = 440. The first pass sees
  // the touch go down and the second sees it end at the same place. It takes both to make one
  // click, so the touch must not end before the first pass.
  system->Process();
  Input::EndTouch(0);
  system->Process();

  // Exactly one call is expected: a press and its release must not count twice.
  EXPECT_EQ(copy.GetComponent<DialogLogic>()->confirms, 1);
  EXPECT_EQ(title.GetText(), "confirmed");
}

TEST_F(UiTemplateTest, ScriptsAddUITypesThroughTheRegistry) {
  // Adding a rectangle from a script changes which transform the object has, so object.transform
  // is read after the call and must be the new component.
  scripting::LuaResults results = host.Run(R"(
    local object = Engine.GameObject("Holder")
    local rect = object:AddComponent(Engine.RectTransform)
    local image = object:AddComponent(Engine.Image)
    return rect == object.transform, image == object:GetComponent(Engine.Image)
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_TRUE(results[1].ToBoolean());
  GameObject& holder = *host.World().Find("Holder");
  EXPECT_NE(dynamic_cast<RectTransform*>(&holder.GetTransform()), nullptr);
  EXPECT_NE(holder.GetComponent<Image>(), nullptr);
  // Engine.Graphic is known to Lua as a type but can't be added to an object, and the error says
  // so by name.
  EXPECT_THAT(host.ErrorOf("Engine.GameObject('G'):AddComponent(Engine.Graphic)"),
              testing::HasSubstr("Engine.Graphic cannot be added"));
}

// The example of docs/formats.md, "Scene templates", loads as it stands.
TEST_F(UiTemplateTest, TheDocumentedExampleLoads) {
  // The variable gives the root of the source tree. Without it the path is taken from the current
  // directory, so the test must then be run from that root.
  const char* source = std::getenv("BREM_SOURCE_DIR");
  const std::filesystem::path docs =
      std::filesystem::path(source != nullptr ? source : ".") / "docs/formats.md";
  const std::string text = base::ReadFileText(docs);
  const std::size_t section = text.find("## Scene templates");
  ASSERT_NE(section, std::string::npos);
  // The search starts at the section's heading, so JSON blocks earlier in the document are passed
  // over.
  const std::size_t start = text.find("```json\n", section);
  // The opening fence with its line break is 8 characters long, so start + 8 is the first
  // character of the JSON. The same 8 is taken off the length passed to substr below.
  const std::size_t end = text.find("```\n", start + 8);
  ASSERT_NE(end, std::string::npos);
  // The fixture has "main.font" in lower case; this adds one with a capital, which is a different
  // name on file systems that tell case apart.
  assets.Write("Main.font", "0.5");
  TemplateResolvers resolvers = AssetFolder(assets.Path());
  // The second resolver supplies the text of other templates by name. Only "TwoButtons" is known,
  // and any other name gives no text.
  resolvers.template_text = [](std::string_view name) -> std::optional<std::string> {
    if (name != "TwoButtons") {
      return std::nullopt;
    }
    return R"({"version": 1, "root": {"name": "Two", "children": [{"name": "A"}, {"name": "B"}]}})";
  };
  const SceneTemplate example =
      SceneTemplate::Load("example", text.substr(start + 8, end - start - 8), resolvers);
  // The count is tied to the example in the document, so adding or removing an object there means
  // changing it here.
  EXPECT_EQ(example.ObjectCount(), 6u);
}

}  // namespace
}  // namespace exports_test

namespace exports_test {
namespace {

// A copy placed under a rectangle keeps the anchored position and size the
// template gives it, measured from the new parent's anchors.
TEST_F(UiTemplateTest, ACopyUnderARectangleKeepsItsAnchoredPlacement) {
  // Both anchors and the pivot are at (0, 1), the top left corner, so the anchored position is the
  // distance between the parent's top left corner and the item's own.
  const SceneTemplate item = SceneTemplate::Load("item", R"({"version": 1, "root": {"name": "Item",
    "components": [{"type": "Engine.RectTransform", "properties": {"anchorMin": [0, 1], "anchorMax": [0, 1],
      "pivot": [0, 1], "anchoredPosition": [10, -20], "sizeDelta": [50, 30]}}]}})");
  GameObject& list = host.World().CreateGameObject("List");
  auto& list_rect = list.AddComponent<RectTransform>();
  // The size is set before the copy is made, because the local position checked at the end depends
  // on it.
  list_rect.SetSizeDelta({400, 200});

  GameObject& copy = item.Instantiate(host.World(), &list_rect);

  auto& rect = dynamic_cast<RectTransform&>(copy.GetTransform());
  EXPECT_EQ(rect.AnchoredPosition(), Vector2(10, -20));
  EXPECT_EQ(rect.SizeDelta(), Vector2(50, 30));
  // The parent is 400 by 200 around its centre, so its top left corner is at (-200, 100). Adding
  // the anchored (10, -20) gives (-190, 80).
  EXPECT_EQ(rect.LocalPosition(), Vector3(-190, 80, 0));
}

}  // namespace
}  // namespace exports_test

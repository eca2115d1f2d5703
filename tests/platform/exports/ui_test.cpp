// The UI types driven from Lua.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/event_system.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/selectable.hpp"
#include "platform/engine/slider.hpp"
#include "platform/engine/text.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {

using testing::HasSubstr;

// An overlay canvas "Canvas" with a hit test, a 200 x 100 image "Panel" at its
// centre holding a button "Ok" (an image), a text "Label" and a slider.
void BuildForm(ExportsHost& host) {
  auto& world = host.World();
  engine::GameObject& canvas_object = world.CreateGameObject("Canvas");
  canvas_object.AddComponent<engine::RectTransform>();
  canvas_object.AddComponent<engine::Canvas>();
  canvas_object.AddComponent<engine::GraphicRaycaster>();
  // The parent given here makes the paths the scripts look up, such as Canvas/Panel/Ok. Nothing in
  // this function sets a size or position, so the rectangles start with the component's defaults;
  // the first test gives the panel its 200 x 100 from Lua.
  auto add = [&world](const char* name, engine::Transform& parent) -> engine::GameObject& {
    engine::GameObject& object = world.CreateGameObject(name, &parent);
    object.AddComponent<engine::RectTransform>();
    return object;
  };
  engine::GameObject& panel = add("Panel", canvas_object.GetTransform());
  panel.AddComponent<engine::Image>();
  engine::GameObject& ok = add("Ok", panel.GetTransform());
  ok.AddComponent<engine::Image>();
  ok.AddComponent<engine::Button>();
  add("Label", panel.GetTransform()).AddComponent<engine::Text>();
  add("Volume", panel.GetTransform()).AddComponent<engine::Slider>();
  world.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
  world.CreateGameObject("Camera").AddComponent<engine::Camera>();
  engine::Canvas::ForceUpdateCanvases();
}

TEST(UiExportsTest, RectanglesCanvasesAndConversionsFromLua) {
  ExportsHost host;
  BuildForm(host);
  auto facts = engine::Application::Facts();
  // An overlay canvas has no camera, so the conversion is passed nil. The tested point lies 5 to
  // the right of and 6 above the rectangle's position, and local points are measured from the
  // pivot, so (5, 6) must come back.
  scripting::LuaResults results = host.Run(R"(
    local V2 = Engine.Vector2
    local panel = Engine.GameObject.Find("Canvas/Panel")
    local rt = panel:GetComponent(Engine.RectTransform)
    rt.sizeDelta = V2(200, 100)
    rt.anchoredPosition = V2(10, 20)
    rt.pivot = V2(0, 0)
    local canvas = Engine.GameObject.Find("Canvas"):GetComponent(Engine.Canvas)
    canvas.sortingOrder = 7
    canvas.sortingLayerName = "UIOverlay"
    local ok, point = Engine.RectTransformUtility.ScreenPointToLocalPointInRectangle(
        rt, V2(rt.position.x + 5, rt.position.y + 6), nil)
    local corners = rt:GetWorldCorners()
    return rt.rect.width, rt.anchoredPosition.y, ok, point.x, point.y, canvas.sortingOrder,
           canvas.renderMode == Engine.RenderMode.ScreenSpaceOverlay, canvas.isRootCanvas,
           Engine.SortingLayer.GetLayerValueFromName(canvas.sortingLayerName), rt.offsetMax.x,
           corners[1].x - rt.position.x, rt.transform == rt
  )");
  EXPECT_EQ(results.As<double>(0), 200);
  EXPECT_EQ(results.As<double>(1), 20);
  EXPECT_TRUE(results[2].ToBoolean());
  EXPECT_NEAR(results.As<double>(3), 5, 1e-3);
  EXPECT_NEAR(results.As<double>(4), 6, 1e-3);
  EXPECT_EQ(results.As<int>(5), 7);
  EXPECT_TRUE(results[6].ToBoolean());
  EXPECT_TRUE(results[7].ToBoolean());
  EXPECT_EQ(results.As<int>(8), 1);
  // offsetMax.x is anchoredPosition.x + sizeDelta.x * (1 - pivot.x) = 10 + 200 * 1 = 210.
  EXPECT_NEAR(results.As<double>(9), 210, 1e-3);
  EXPECT_NEAR(results.As<double>(10), 0, 1e-3);

  results = host.Run(R"(
    local camera = Engine.GameObject.Find("Camera"):GetComponent(Engine.Camera)
    camera.fieldOfView = 90
    local screen = camera:WorldToScreenPoint(Engine.Vector3(0, 0, 5))
    local back = camera:ScreenToWorldPoint(screen)
    local ray = camera:ScreenPointToRay(screen)
    return screen.x, screen.y, screen.z, back.z, ray.direction.z, Engine.Camera.main == camera,
           Engine.Camera.allCamerasCount, camera.aspect
  )");
  // The point (0, 0, 5) is straight ahead of the camera, so it lands in the middle of the screen
  // whatever the field of view. Its z carries the distance of 5, which ScreenToWorldPoint needs to
  // undo the projection.
  EXPECT_NEAR(results.As<double>(0), facts->screen_width / 2.0, 1e-3);
  EXPECT_NEAR(results.As<double>(1), facts->screen_height / 2.0, 1e-3);
  EXPECT_NEAR(results.As<double>(2), 5, 1e-4);
  EXPECT_NEAR(results.As<double>(3), 5, 1e-4);
  EXPECT_NEAR(results.As<double>(4), 1, 1e-4);
  EXPECT_TRUE(results[5].ToBoolean());
  EXPECT_EQ(results.As<int>(6), 1);
  EXPECT_NEAR(results.As<double>(7), static_cast<double>(facts->screen_width) / facts->screen_height, 1e-4);
}

TEST(UiExportsTest, GraphicsTextButtonsAndSlidersFromLua) {
  ExportsHost host;
  BuildForm(host);
  // Input is static and outlives the host, so it is cleared before use and again at the end. With
  // no mouse present, the touch set below is the only pointer.
  engine::Input::Reset();
  engine::Input::SetMousePresent(false);
  scripting::LuaResults results = host.Run(R"(
    local panel = Engine.GameObject.Find("Canvas/Panel")
    local image = panel:GetComponent(Engine.Image)
    image.color = Engine.Color(1, 0, 0, 0.5)
    local texture = Engine.Texture2D(64, 32)
    image.sprite = Engine.Sprite.Create(texture, Engine.Rect(0, 0, 32, 32), Engine.Vector2(0.5, 0.5))
    local material = Engine.Material(Engine.Shader.Find("UI/Default"))
    material:SetFloat("_GrayEnable", 2)
    local copy = Engine.Material(material)
    copy:SetFloat("_GrayEnable", 0)
    image.material = copy
    image:Rebuild()
    local uv = image.mesh:GetUVs(0)

    local label = Engine.GameObject.Find("Canvas/Panel/Label"):GetComponent(Engine.Text)
    label.fontSize = 10
    label.text = '<link="buy">Buy</link> now'
    label.alignment = Engine.TextAnchor.MiddleCenter
    label.raycastTarget = false

    clicks = 0
    local ok = Engine.GameObject.Find("Canvas/Panel/Ok"):GetComponent(Engine.Button)
    ok.onClick:AddListener(function() clicks = clicks + 1 end)
    local colors = ok.colors
    colors.pressedColor = Engine.Color(0, 1, 0, 1)
    ok.colors = colors

    heard = nil
    local volume = Engine.GameObject.Find("Canvas/Panel/Volume"):GetComponent(Engine.Slider)
    volume.onValueChanged:AddListener(function(v) heard = v end)
    volume.value = 2

    local c32 = Engine.Color32(300, 128, -5, 255)
    local m = Engine.Matrix4x4.TRS(Engine.Vector3(1, 2, 3), Engine.Quaternion.identity, Engine.Vector3(2, 2, 2))
    local p = m:MultiplyPoint3x4(Engine.Vector3(1, 1, 1))
    return image.sprite.pivot.x, material:GetFloat("_GrayEnable"), copy:GetFloat("_GrayEnable"),
           image.mesh.vertexCount, uv[2].y, label.shownText, label.linkCount, label:GetLinkID(0),
           ok.colors.pressedColor.g, heard, c32.r, c32.b, p.x, m.m03, m.inverse:MultiplyPoint3x4(p).z,
           image.canvas == Engine.GameObject.Find("Canvas"):GetComponent(Engine.Canvas),
           label.preferredWidth
  )");
  // The pivot is given as a fraction of the sprite and read back in pixels: 0.5 * 32 = 16.
  EXPECT_EQ(results.As<double>(0), 16);
  EXPECT_EQ(results.As<double>(1), 2);
  EXPECT_EQ(results.As<double>(2), 0);
  EXPECT_EQ(results.As<int>(3), 4);
  // The sprite covers all 32 rows of the texture, so v reaches 32 / 32 = 1 at the top, while u
  // would stop at 32 / 64 = 0.5.
  EXPECT_NEAR(results.As<double>(4), 1, 1e-6);
  EXPECT_EQ(results.As<std::string>(5), "Buy now");
  EXPECT_EQ(results.As<int>(6), 1);
  EXPECT_EQ(results.As<std::string>(7), "buy");
  EXPECT_EQ(results.As<double>(8), 1);
  // The script sets 2, but the slider keeps its default range, which ends at 1, so the listener
  // hears the clamped value.
  EXPECT_EQ(results.As<double>(9), 1);
  // Color32 clamps instead of wrapping: 300 becomes 255 and -5 becomes 0.
  EXPECT_EQ(results.As<int>(10), 255);
  EXPECT_EQ(results.As<int>(11), 0);
  // Scale is applied before translation, so x is 1 * 2 + 1 = 3. In the same way z goes to 1 * 2 +
  // 3 = 5, and the inverse takes it back with (5 - 3) / 2 = 1.
  EXPECT_NEAR(results.As<double>(12), 3, 1e-5);
  EXPECT_NEAR(results.As<double>(13), 1, 1e-5);
  EXPECT_NEAR(results.As<double>(14), 1, 1e-5);
  EXPECT_TRUE(results[15].ToBoolean());
  // The link tags add no width: the 7 characters of "Buy now" work out at 5 each, half the font
  // size of 10.
  EXPECT_EQ(results.As<double>(16), 35);

  // A tap on the button, through the input stand-in and the frame.
  auto facts = engine::Application::Facts();
  engine::Vector2 centre(facts->screen_width / 2.0f, facts->screen_height / 2.0f);
  engine::Input::SetTouch(0, centre);
  // A frame has to run between the touch and its end, so that the button sees the press before the
  // release. The script below reads the pressed state while the finger is still down.
  host.World().Step(0.1f);
  results = host.Run(R"(
    local ok = Engine.GameObject.Find("Canvas/Panel/Ok"):GetComponent(Engine.Button)
    local system = Engine.EventSystem.current
    local hits = system:RaycastAll(Engine.Vector2(Engine.Input.GetTouch(0).position.x, Engine.Input.GetTouch(0).position.y))
    -- Native lists count from 0.
    return ok.currentSelectionState == Engine.SelectionState.Pressed, hits[0].gameObject.name,
           Engine.Input.touchCount, system:IsPointerOverGameObject(0)
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  // Ok is a child of Panel and is drawn over it, so it heads the hit list. Label is a later
  // sibling at the same place, but the script turned its raycastTarget off.
  EXPECT_EQ(results.As<std::string>(1), "Ok");
  EXPECT_EQ(results.As<int>(2), 1);
  EXPECT_TRUE(results[3].ToBoolean());
  engine::Input::EndTouch(0);
  host.World().Step(0.1f);
  // The button clicks on release, which it sees in the step after EndTouch. The counter is a Lua
  // global, so this separate Run can still read it.
  EXPECT_EQ(host.Run("return clicks").As<int>(0), 1);
  engine::Input::Reset();
}

TEST(UiExportsTest, BadArgumentsRaiseLuaErrors) {
  ExportsHost host;
  BuildForm(host);
  // A new Mesh has no vertices, so the indices 0 to 2 in the second script point at nothing. In
  // the last one 0/0 is NaN, which shows that assigning a property can raise an error just as a
  // call can.
  EXPECT_THAT(host.ErrorOf("Engine.Texture2D(-1, 4)"), HasSubstr("negative size"));
  EXPECT_THAT(host.ErrorOf("local m = Engine.Mesh() m:SetTriangles({0, 1, 2})"), HasSubstr("no vertex"));
  EXPECT_THAT(host.ErrorOf("local m = Engine.Mesh() m:GetUVs(9)"), HasSubstr("channels are 0 to 3"));
  EXPECT_THAT(host.ErrorOf("Engine.GameObject.Find('Canvas'):GetComponent(Engine.Canvas).planeDistance = 0/0"),
              HasSubstr("planeDistance must be a finite number"));
}

}  // namespace
}  // namespace exports_test

// The UI types in the registry of component types: what templates set on
// rectangles, cameras, canvases, graphics and selectables, and the events a
// template can bind (a button's click, a slider's change).

#include <string>

#include "platform/engine/camera.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/component_types.hpp"
#include "platform/engine/event_system.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/selectable.hpp"
#include "platform/engine/slider.hpp"
#include "platform/engine/text.hpp"
#include "platform/engine/texture.hpp"
#include "platform/exports/groups.hpp"

namespace exports {

namespace {

using namespace engine;

void RegisterLayoutTypes() {
  ComponentTypes::Register<RectTransform>("Engine.RectTransform")
      .Base<Transform>()
      .Property<Vector2>("anchorMin", &RectTransform::SetAnchorMin)
      .Property<Vector2>("anchorMax", &RectTransform::SetAnchorMax)
      .Property<Vector2>("pivot", &RectTransform::SetPivot)
      .Property<Vector2>("anchoredPosition", &RectTransform::SetAnchoredPosition)
      .Property<Vector2>("sizeDelta", &RectTransform::SetSizeDelta);
  ComponentTypes::Register<Camera>("Engine.Camera")
      .Base<Component>()
      .Property<bool>("orthographic", &Camera::SetOrthographic)
      .Property<float>("fieldOfView", &Camera::SetFieldOfView)
      .Property<float>("orthographicSize", &Camera::SetOrthographicSize)
      .Property<float>("nearClipPlane", &Camera::SetNearClipPlane)
      .Property<float>("farClipPlane", &Camera::SetFarClipPlane)
      .Property<float>("depth", &Camera::SetDepth)
      .Property<int>("cullingMask", &Camera::SetCullingMask)
      .Property<Rect>("rect", &Camera::SetViewportRect);
  ComponentTypes::Register<Canvas>("Engine.Canvas")
      .Base<Component>()
      .Enumeration<RenderMode>("renderMode",
                               {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                {"WorldSpace", RenderMode::WorldSpace}},
                               &Canvas::SetRenderMode)
      .Reference<Camera>("worldCamera", &Canvas::SetWorldCamera, kNullable)
      .Property<float>("planeDistance", &Canvas::SetPlaneDistance)
      .Property<int>("sortingOrder", &Canvas::SetSortingOrder)
      .Property<bool>("overrideSorting", &Canvas::SetOverrideSorting)
      .Property<std::string>("sortingLayerName", &Canvas::SetSortingLayerName)
      .Property<int>("additionalShaderChannels", &Canvas::SetAdditionalShaderChannels)
      .Property<float>("scaleFactor", &Canvas::SetScaleFactor);
  ComponentTypes::Register<CanvasGroup>("Engine.CanvasGroup")
      .Base<Component>()
      .Property<float>("alpha", &CanvasGroup::SetAlpha)
      .Property<bool>("interactable", &CanvasGroup::SetInteractable)
      .Property<bool>("blocksRaycasts", &CanvasGroup::SetBlocksRaycasts)
      .Property<bool>("ignoreParentGroups", &CanvasGroup::SetIgnoreParentGroups);
  ComponentTypes::Register<GraphicRaycaster>("Engine.GraphicRaycaster")
      .Base<Component>()
      .Property<bool>("ignoreReversedGraphics", &GraphicRaycaster::SetIgnoreReversedGraphics);
  ComponentTypes::Register<EventSystem>("Engine.EventSystem")
      .Base<Component>()
      .Property<int>("pixelDragThreshold", &EventSystem::SetPixelDragThreshold);
}

// Graphics are drawn by their derived types; the bases only name them.
void RegisterGraphicTypes() {
  ComponentTypes::Describe<Graphic>("Engine.Graphic")
      .Base<Component>()
      .Property<Color>("color", &Graphic::SetColor)
      .Asset<Material>("material", "Material", &Graphic::SetMaterial, kNullable)
      .Property<bool>("raycastTarget", &Graphic::SetRaycastTarget)
      .Method("SetAllDirty", &Graphic::SetAllDirty);
  ComponentTypes::Describe<MaskableGraphic>("Engine.MaskableGraphic")
      .Base<Graphic>()
      .Property<bool>("maskable", &MaskableGraphic::SetMaskable);
  ComponentTypes::Register<Image>("Engine.Image")
      .Base<MaskableGraphic>()
      .Asset<Sprite>("sprite", "Sprite", &Image::SetSprite, kNullable)
      .Method("SetNativeSize", &Image::SetNativeSize);
  ComponentTypes::Register<Text>("Engine.Text")
      .Base<MaskableGraphic>()
      .Property<std::string>("text", &Text::SetText)
      .Asset<Font>("font", "Font", &Text::SetFont, kNullable)
      .Property<int>("fontSize", &Text::SetFontSize)
      .Property<bool>("supportRichText", &Text::SetSupportRichText)
      .Enumeration<TextAnchor>("alignment",
                               {{"UpperLeft", TextAnchor::UpperLeft},
                                {"UpperCenter", TextAnchor::UpperCenter},
                                {"UpperRight", TextAnchor::UpperRight},
                                {"MiddleLeft", TextAnchor::MiddleLeft},
                                {"MiddleCenter", TextAnchor::MiddleCenter},
                                {"MiddleRight", TextAnchor::MiddleRight},
                                {"LowerLeft", TextAnchor::LowerLeft},
                                {"LowerCenter", TextAnchor::LowerCenter},
                                {"LowerRight", TextAnchor::LowerRight}},
                               &Text::SetAlignment)
      .Property<float>("lineSpacing", &Text::SetLineSpacing);
}

// A member of a selectable's colour block, sprite state or triggers, set on
// its own ("colors.pressedColor").
template <class Block, class Get, class Put, class V>
auto BlockSetter(Get get, Put put, V Block::*member) {
  return [get, put, member](Selectable& selectable, V value) {
    Block block = (selectable.*get)();
    block.*member = std::move(value);
    (selectable.*put)(block);
  };
}

void RegisterSelectableTypes() {
  const auto colors = [](auto member) {
    return BlockSetter<ColorBlock>(&Selectable::Colors, &Selectable::SetColors, member);
  };
  const auto sprites = [](auto member) {
    return BlockSetter<SpriteState>(&Selectable::GetSpriteState, &Selectable::SetSpriteState, member);
  };
  const auto triggers = [](auto member) {
    return BlockSetter<AnimationTriggers>(&Selectable::GetAnimationTriggers,
                                          &Selectable::SetAnimationTriggers, member);
  };
  ComponentTypes::Register<Selectable>("Engine.Selectable")
      .Base<Component>()
      .Property<bool>("interactable", &Selectable::SetInteractable)
      .Enumeration<SelectableTransition>("transition",
                                         {{"None", SelectableTransition::None},
                                          {"ColorTint", SelectableTransition::ColorTint},
                                          {"SpriteSwap", SelectableTransition::SpriteSwap},
                                          {"Animation", SelectableTransition::Animation}},
                                         &Selectable::SetTransition)
      .Reference<Graphic>("targetGraphic", &Selectable::SetTargetGraphic, kNullable)
      .Property<Color>("colors.normalColor", colors(&ColorBlock::normal_color))
      .Property<Color>("colors.highlightedColor", colors(&ColorBlock::highlighted_color))
      .Property<Color>("colors.pressedColor", colors(&ColorBlock::pressed_color))
      .Property<Color>("colors.selectedColor", colors(&ColorBlock::selected_color))
      .Property<Color>("colors.disabledColor", colors(&ColorBlock::disabled_color))
      .Property<float>("colors.colorMultiplier", colors(&ColorBlock::color_multiplier))
      .Property<float>("colors.fadeDuration", colors(&ColorBlock::fade_duration))
      .Asset<Sprite>("spriteState.highlightedSprite", "Sprite", sprites(&SpriteState::highlighted_sprite),
                     kNullable)
      .Asset<Sprite>("spriteState.pressedSprite", "Sprite", sprites(&SpriteState::pressed_sprite), kNullable)
      .Asset<Sprite>("spriteState.selectedSprite", "Sprite", sprites(&SpriteState::selected_sprite),
                     kNullable)
      .Asset<Sprite>("spriteState.disabledSprite", "Sprite", sprites(&SpriteState::disabled_sprite),
                     kNullable)
      .Property<std::string>("animationTriggers.normalTrigger", triggers(&AnimationTriggers::normal_trigger))
      .Property<std::string>("animationTriggers.highlightedTrigger",
                             triggers(&AnimationTriggers::highlighted_trigger))
      .Property<std::string>("animationTriggers.pressedTrigger",
                             triggers(&AnimationTriggers::pressed_trigger))
      .Property<std::string>("animationTriggers.selectedTrigger",
                             triggers(&AnimationTriggers::selected_trigger))
      .Property<std::string>("animationTriggers.disabledTrigger",
                             triggers(&AnimationTriggers::disabled_trigger));
  ComponentTypes::Register<Button>("Engine.Button")
      .Base<Selectable>()
      .Event("onClick", [](Button& button, auto f) {
        button.OnClick().AddListener(UIEvent<>::Listener::Make(std::move(f)));
      });
  ComponentTypes::Register<Slider>("Engine.Slider")
      .Base<Selectable>()
      .Property<float>("minValue", &Slider::SetMinValue)
      .Property<float>("maxValue", &Slider::SetMaxValue)
      .Property<bool>("wholeNumbers", &Slider::SetWholeNumbers)
      .Enumeration<Slider::Direction>("direction",
                                      {{"LeftToRight", Slider::Direction::LeftToRight},
                                       {"RightToLeft", Slider::Direction::RightToLeft},
                                       {"BottomToTop", Slider::Direction::BottomToTop},
                                       {"TopToBottom", Slider::Direction::TopToBottom}},
                                      &Slider::SetDirection)
      .Reference<RectTransform>("fillRect", &Slider::SetFillRect, kNullable)
      .Reference<RectTransform>("handleRect", &Slider::SetHandleRect, kNullable)
      .Property<float>("value", &Slider::SetValue)
      // The bound method takes no value; it reads the slider if it needs one.
      .Event("onValueChanged", [](Slider& slider, std::function<void()> f) {
        slider.OnValueChanged().AddListener(
            UIEvent<float>::Listener::Make([f = std::move(f)](float /*value*/) { f(); }));
      });
}

}  // namespace

void RegisterUIComponentTypes() {
  RegisterLayoutTypes();
  RegisterGraphicTypes();
  RegisterSelectableTypes();
}

}  // namespace exports

// Engine.UIEvent, Engine.UIFloatEvent, Engine.Graphic, Engine.MaskableGraphic,
// Engine.BaseMeshEffect, Engine.Image, Engine.Text, Engine.Selectable (with its
// colour block, sprite state and triggers), Engine.Button and Engine.Slider.

#include <memory>
#include <string>

#include "platform/engine/image.hpp"
#include "platform/engine/selectable.hpp"
#include "platform/engine/slider.hpp"
#include "platform/engine/text.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::Color;
using engine::Graphic;
using engine::Image;
using engine::Selectable;
using engine::Slider;
using engine::Text;

template <class... Args>
void RegisterEvent(const char* name) {
  using Event = engine::UIEvent<Args...>;
  scripting::Class<Event>(name)
      .Method("AddListener", &Event::AddListener)
      .Method("RemoveListener", &Event::RemoveListener)
      .Method("RemoveAllListeners", &Event::RemoveAllListeners)
      .Property("listenerCount", &Event::ListenerCount)
      .Method("Invoke", &Event::Invoke);
}

void RegisterGraphics() {
  ComponentClass<Graphic>("Engine.Graphic")
      .Base<engine::Component>()
      .Property("color", &Graphic::GetColor, &Graphic::SetColor)
      .Property("material", &Graphic::GetMaterial, &Graphic::SetMaterial)
      .Property("materialForRendering", &Graphic::MaterialForRendering)
      .Property("raycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget)
      .Property("canvas", &Graphic::GetCanvas)
      .Property("rectTransform", &Graphic::GetRectTransform)
      .Property("mesh", &Graphic::SharedMesh)
      .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
      .Method("SetMaterialDirty", &Graphic::SetMaterialDirty)
      .Method("SetAllDirty", &Graphic::SetAllDirty)
      .Method("Rebuild", &Graphic::Rebuild)
      .Method("GetPixelAdjustedRect", &Graphic::GetPixelAdjustedRect)
      .Method(
          "CrossFadeColor",
          [](Graphic& self, Color target, float duration, bool /*ignore_time_scale*/, bool /*use_alpha*/) {
            self.CrossFadeColor(target, duration);
          },
          scripting::Defaults(true, true))
      .StaticProperty("defaultGraphicMaterial", &Graphic::DefaultMaterial);
  ComponentClass<engine::MaskableGraphic>("Engine.MaskableGraphic")
      .Base<Graphic>()
      .Property("maskable", &engine::MaskableGraphic::Maskable, &engine::MaskableGraphic::SetMaskable);
  ComponentClass<engine::BaseMeshEffect>("Engine.BaseMeshEffect")
      .Base<engine::Component>()
      .Property("graphic", &engine::BaseMeshEffect::GetGraphic);
  ComponentClass<Image>("Engine.Image")
      .Base<engine::MaskableGraphic>()
      .Property("sprite", &Image::GetSprite, &Image::SetSprite)
      .Property("overrideSprite", &Image::ActiveSprite, &Image::SetOverrideSprite)
      .Method("SetNativeSize", &Image::SetNativeSize);
}

void RegisterText() {
  using engine::TextAnchor;
  scripting::Enum<TextAnchor>("Engine.TextAnchor")
      .Value("UpperLeft", TextAnchor::UpperLeft)
      .Value("UpperCenter", TextAnchor::UpperCenter)
      .Value("UpperRight", TextAnchor::UpperRight)
      .Value("MiddleLeft", TextAnchor::MiddleLeft)
      .Value("MiddleCenter", TextAnchor::MiddleCenter)
      .Value("MiddleRight", TextAnchor::MiddleRight)
      .Value("LowerLeft", TextAnchor::LowerLeft)
      .Value("LowerCenter", TextAnchor::LowerCenter)
      .Value("LowerRight", TextAnchor::LowerRight);
  // Link indices are 0-based, -1 for none, as the hit test answers them.
  ComponentClass<Text>("Engine.Text")
      .Base<engine::MaskableGraphic>()
      .Property("text", &Text::GetText, [](Text& self, std::string text) { self.SetText(std::move(text)); })
      .Property("font", &Text::GetFont, &Text::SetFont)
      .Property("fontSize", &Text::FontSize, &Text::SetFontSize)
      .Property("supportRichText", &Text::SupportRichText, &Text::SetSupportRichText)
      .Property("alignment", &Text::Alignment, &Text::SetAlignment)
      .Property("lineSpacing", &Text::LineSpacing, &Text::SetLineSpacing)
      .Property("preferredWidth", &Text::PreferredWidth)
      .Property("preferredHeight", &Text::PreferredHeight)
      .Property("shownText", &Text::ShownText)
      .Property("linkCount", [](const Text& self) { return static_cast<int>(self.Links().size()); })
      .Method("GetLinkID",
              [](const Text& self, int index) {
                auto links = self.Links();
                return index >= 0 && index < static_cast<int>(links.size())
                           ? links[static_cast<std::size_t>(index)].id
                           : std::string();
              })
      .Method("GetLinkText",
              [](const Text& self, int index) {
                auto links = self.Links();
                return index >= 0 && index < static_cast<int>(links.size())
                           ? links[static_cast<std::size_t>(index)].text
                           : std::string();
              })
      .Method("FindIntersectingLink", &Text::FindIntersectingLink);
}

void RegisterSelectables() {
  using engine::SelectableTransition;
  using engine::SelectionState;
  scripting::Enum<SelectableTransition>("Engine.SelectableTransition")
      .Value("None", SelectableTransition::None)
      .Value("ColorTint", SelectableTransition::ColorTint)
      .Value("SpriteSwap", SelectableTransition::SpriteSwap)
      .Value("Animation", SelectableTransition::Animation);
  scripting::Enum<SelectionState>("Engine.SelectionState")
      .Value("Normal", SelectionState::Normal)
      .Value("Highlighted", SelectionState::Highlighted)
      .Value("Pressed", SelectionState::Pressed)
      .Value("Selected", SelectionState::Selected)
      .Value("Disabled", SelectionState::Disabled);
  using engine::ColorBlock;
  scripting::Class<ColorBlock>("Engine.ColorBlock", scripting::kValueType)
      .Constructor([] { return ColorBlock(); })
      .Field("normalColor", &ColorBlock::normal_color)
      .Field("highlightedColor", &ColorBlock::highlighted_color)
      .Field("pressedColor", &ColorBlock::pressed_color)
      .Field("selectedColor", &ColorBlock::selected_color)
      .Field("disabledColor", &ColorBlock::disabled_color)
      .Field("colorMultiplier", &ColorBlock::color_multiplier)
      .Field("fadeDuration", &ColorBlock::fade_duration);
  using engine::SpriteState;
  scripting::Class<SpriteState>("Engine.SpriteState", scripting::kValueType)
      .Constructor([] { return SpriteState(); })
      .Field("highlightedSprite", &SpriteState::highlighted_sprite)
      .Field("pressedSprite", &SpriteState::pressed_sprite)
      .Field("selectedSprite", &SpriteState::selected_sprite)
      .Field("disabledSprite", &SpriteState::disabled_sprite);
  using engine::AnimationTriggers;
  // Text members: a copy that Lua shares, set back whole through the property.
  scripting::Class<AnimationTriggers>("Engine.AnimationTriggers")
      .Constructor([] { return std::make_shared<AnimationTriggers>(); })
      .Field("normalTrigger", &AnimationTriggers::normal_trigger)
      .Field("highlightedTrigger", &AnimationTriggers::highlighted_trigger)
      .Field("pressedTrigger", &AnimationTriggers::pressed_trigger)
      .Field("selectedTrigger", &AnimationTriggers::selected_trigger)
      .Field("disabledTrigger", &AnimationTriggers::disabled_trigger);
  ComponentClass<Selectable>("Engine.Selectable")
      .Base<engine::Component>()
      .Property("interactable", &Selectable::Interactable, &Selectable::SetInteractable)
      .Property("transition", &Selectable::Transition, &Selectable::SetTransition)
      .Property("targetGraphic", &Selectable::TargetGraphic, &Selectable::SetTargetGraphic)
      .Property("colors", &Selectable::Colors, &Selectable::SetColors)
      .Property("spriteState", &Selectable::GetSpriteState, &Selectable::SetSpriteState)
      .Property("animationTriggers", &Selectable::GetAnimationTriggers, &Selectable::SetAnimationTriggers)
      .Property("currentSelectionState", &Selectable::CurrentSelectionState)
      .Method("IsInteractable", &Selectable::IsInteractable)
      .Method("ApplyTransition", &Selectable::ApplyTransition, scripting::Defaults(false));
  ComponentClass<engine::Button>("Engine.Button")
      .Base<Selectable>()
      .Property("onClick", &engine::Button::SharedOnClick);
  using Direction = Slider::Direction;
  scripting::Enum<Direction>("Engine.SliderDirection")
      .Value("LeftToRight", Direction::LeftToRight)
      .Value("RightToLeft", Direction::RightToLeft)
      .Value("BottomToTop", Direction::BottomToTop)
      .Value("TopToBottom", Direction::TopToBottom);
  ComponentClass<Slider>("Engine.Slider")
      .Base<Selectable>()
      .Property("value", &Slider::Value, &Slider::SetValue)
      .Property("normalizedValue", &Slider::NormalizedValue, &Slider::SetNormalizedValue)
      .Property("minValue", &Slider::MinValue, &Slider::SetMinValue)
      .Property("maxValue", &Slider::MaxValue, &Slider::SetMaxValue)
      .Property("wholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
      .Property("direction", &Slider::GetDirection, &Slider::SetDirection)
      .Property("fillRect", &Slider::FillRect, &Slider::SetFillRect)
      .Property("handleRect", &Slider::HandleRect, &Slider::SetHandleRect)
      .Property("onValueChanged", &Slider::SharedOnValueChanged)
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

}  // namespace

void RegisterUiGraphics() {
  RegisterEvent<>("Engine.UIEvent");
  RegisterEvent<float>("Engine.UIFloatEvent");
  RegisterGraphics();
  RegisterText();
  RegisterSelectables();
}

}  // namespace exports

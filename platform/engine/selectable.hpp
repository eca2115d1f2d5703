#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/component.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/pointer_events.hpp"
#include "platform/engine/texture.hpp"
#include "platform/engine/ui_event.hpp"

namespace engine {

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

// How a selectable shows its state: on its target graphic, or (Animation)
// through the triggers it sets on its object's animator.
enum class SelectableTransition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };

struct ColorBlock {
  Color normal_color = Color::White();
  Color highlighted_color{0.9608f, 0.9608f, 0.9608f, 1.0f};
  Color pressed_color{0.7843f, 0.7843f, 0.7843f, 1.0f};
  Color selected_color{0.9608f, 0.9608f, 0.9608f, 1.0f};
  Color disabled_color{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float color_multiplier = 1.0f;
  float fade_duration = 0.1f;
};

// The sprites of the states other than normal (the image's own sprite).
struct SpriteState {
  std::shared_ptr<Sprite> highlighted_sprite;
  std::shared_ptr<Sprite> pressed_sprite;
  std::shared_ptr<Sprite> selected_sprite;
  std::shared_ptr<Sprite> disabled_sprite;
};

struct AnimationTriggers {
  std::string normal_trigger = "Normal";
  std::string highlighted_trigger = "Highlighted";
  std::string pressed_trigger = "Pressed";
  std::string selected_trigger = "Selected";
  std::string disabled_trigger = "Disabled";
};

// A UI element the pointer interacts with. Its state comes from the pointer
// (over it, pressing it), the selection and whether it is interactable (its
// own flag and the canvas groups above it); a change of state applies the
// transition to the target graphic.
class Selectable : public Cloneable<Selectable>,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public DeselectHandler {
 public:
  Selectable() = default;
  // A clone takes the settings; the pointer and selection start afresh.
  Selectable(const Selectable& other);
  std::string_view TypeName() const noexcept override { return "Selectable"; }

  bool Interactable() const noexcept { return interactable_; }
  void SetInteractable(bool interactable);
  // Interactable itself and under every canvas group above it.
  bool IsInteractable() const;
  SelectableTransition Transition() const noexcept { return transition_; }
  void SetTransition(SelectableTransition transition) noexcept { transition_ = transition; }
  Graphic* TargetGraphic() const noexcept { return target_graphic_.Get(); }
  void SetTargetGraphic(Graphic* graphic) { target_graphic_ = MakeHandle(graphic); }
  const ColorBlock& Colors() const noexcept { return colors_; }
  void SetColors(const ColorBlock& colors) { colors_ = colors; }
  const SpriteState& GetSpriteState() const noexcept { return sprite_state_; }
  void SetSpriteState(const SpriteState& state) { sprite_state_ = state; }
  const AnimationTriggers& GetAnimationTriggers() const noexcept { return triggers_; }
  void SetAnimationTriggers(const AnimationTriggers& triggers) { triggers_ = triggers; }

  SelectionState CurrentSelectionState() const;
  // Applies the transition for the current state again: at once, or faded
  // over the colours' fade duration.
  void ApplyTransition(bool instant);
  // The trigger name of a state.
  const std::string& TriggerFor(SelectionState state) const noexcept;

  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  void Awake() override;
  void OnEnable() override { ApplyTransition(true); }
  void OnDisable() override;
  void RemapReferences(const CloneMap& copies) override;

 private:
  void StateChanged() { ApplyTransition(false); }
  void FireAnimationTrigger();

  bool interactable_ = true;
  SelectableTransition transition_ = SelectableTransition::ColorTint;
  Handle<Graphic> target_graphic_;
  ColorBlock colors_;
  SpriteState sprite_state_;
  AnimationTriggers triggers_;
  bool pointer_inside_ = false;
  bool pointer_down_ = false;
  bool selected_ = false;
};

// A selectable that calls its listeners on a left click while interactable.
class Button : public Cloneable<Button, Selectable>, public PointerClickHandler {
 public:
  Button() = default;
  // A clone has listeners of its own, copied from the original's.
  Button(const Button& other) : Cloneable(other), on_click_(std::make_shared<UIEvent<>>(*other.on_click_)) {}
  std::string_view TypeName() const noexcept override { return "Button"; }
  void OnPointerClick(PointerEventData& event) override;

  UIEvent<>& OnClick() const noexcept { return *on_click_; }
  // Shared, for holders that outlive a call (scripts).
  const std::shared_ptr<UIEvent<>>& SharedOnClick() const noexcept { return on_click_; }

 private:
  std::shared_ptr<UIEvent<>> on_click_ = std::make_shared<UIEvent<>>();
};

}  // namespace engine

/*
 * Works out which state a UI element is in and shows it. Pointer and selection events set three
 * flags, and StateChanged then runs ApplyTransition, which derives the state afresh from those
 * flags and interactability; the state itself is not stored. Depending on the transition, the
 * result is a tint, a sprite or an animator trigger. Enabling shows the state at once, while later
 * changes may fade. Button adds the left click that invokes its listeners.
 */
#include "platform/engine/selectable.hpp"

#include "platform/engine/animator.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/clone_map.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/image.hpp"

namespace engine {

// Fields are copied by hand, so a new setting must be added here or clones get its default. The
// target handle still names the original's graphic until RemapReferences passes it to the clone
// map.
Selectable::Selectable(const Selectable& other)
    : Cloneable(other),
      interactable_(other.interactable_),
      transition_(other.transition_),
      target_graphic_(other.target_graphic_),
      colors_(other.colors_),
      sprite_state_(other.sprite_state_),
      triggers_(other.triggers_) {}

void Selectable::RemapReferences(const CloneMap& copies) {
  copies.Remap(target_graphic_);
}

void Selectable::Awake() {
  // A graphic assigned earlier is kept; the fallback is one on the same object.
  if (!target_graphic_) {
    target_graphic_ = MakeHandle(GetGameObject().GetComponent<Graphic>());
  }
}

void Selectable::OnDisable() {
  // No release or exit event need arrive while disabled, so the flags are cleared here and
  // OnEnable starts from a fresh state.
  pointer_inside_ = pointer_down_ = selected_ = false;
}

void Selectable::SetInteractable(bool interactable) {
  if (interactable_ != interactable) {
    interactable_ = interactable;
    if (!interactable) {
      // Without this, a press held while the element is switched off would show as Pressed again
      // once it is switched back on.
      pointer_down_ = false;
    }
    StateChanged();
  }
}

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::InteractableAt(GetGameObject());
}

SelectionState Selectable::CurrentSelectionState() const {
  // The order of the tests is the priority: an element both selected and under the pointer is
  // Selected, and pressing it makes it Pressed.
  if (!IsInteractable()) {
    return SelectionState::Disabled;
  }
  if (pointer_down_) {
    return SelectionState::Pressed;
  }
  if (selected_) {
    return SelectionState::Selected;
  }
  return pointer_inside_ ? SelectionState::Highlighted : SelectionState::Normal;
}

const std::string& Selectable::TriggerFor(SelectionState state) const noexcept {
  switch (state) {
    case SelectionState::Highlighted:
      return triggers_.highlighted_trigger;
    case SelectionState::Pressed:
      return triggers_.pressed_trigger;
    case SelectionState::Selected:
      return triggers_.selected_trigger;
    case SelectionState::Disabled:
      return triggers_.disabled_trigger;
    case SelectionState::Normal:
      break;
  }
  return triggers_.normal_trigger;
}

void Selectable::ApplyTransition(bool instant) {
  // Handled before the graphic is looked up, because this mode works without a target graphic.
  if (transition_ == SelectableTransition::Animation) {
    FireAnimationTrigger();
    return;
  }
  Graphic* graphic = target_graphic_.Get();
  if (graphic == nullptr) {
    return;
  }
  SelectionState state = CurrentSelectionState();
  switch (transition_) {
    case SelectableTransition::ColorTint: {
      // Indexed by the SelectionState value, so the order must follow the enum: Pressed is 2 and
      // picks pressed_color.
      static constexpr Color ColorBlock::*kColors[] = {
          &ColorBlock::normal_color, &ColorBlock::highlighted_color, &ColorBlock::pressed_color,
          &ColorBlock::selected_color, &ColorBlock::disabled_color};
      Color tint = colors_.*kColors[static_cast<int>(state)] * colors_.color_multiplier;
      graphic->CrossFadeColor(tint, instant ? 0.0f : colors_.fade_duration);
      break;
    }
    case SelectableTransition::SpriteSwap:
      if (auto* image = dynamic_cast<Image*>(graphic)) {
        // Same indexing; Normal has no member, so it clears the override with null.
        static constexpr std::shared_ptr<Sprite> SpriteState::*kSprites[] = {
            nullptr, &SpriteState::highlighted_sprite, &SpriteState::pressed_sprite,
            &SpriteState::selected_sprite, &SpriteState::disabled_sprite};
        auto member = kSprites[static_cast<int>(state)];
        image->SetOverrideSprite(member != nullptr ? sprite_state_.*member : nullptr);
      }
      break;
    case SelectableTransition::None:
    case SelectableTransition::Animation:
      break;
  }
}

// The state's trigger on the object's animator, the other states' reset;
// triggers its controller lacks are left out.
void Selectable::FireAnimationTrigger() {
  GameObject* object = FindGameObject();
  Animator* animator = object != nullptr ? object->GetComponent<Animator>() : nullptr;
  if (animator == nullptr || !animator->IsActiveAndEnabled()) {
    return;
  }
  const std::string& fired = TriggerFor(CurrentSelectionState());
  for (const std::string* trigger :
       {&triggers_.normal_trigger, &triggers_.highlighted_trigger, &triggers_.pressed_trigger,
        &triggers_.selected_trigger, &triggers_.disabled_trigger}) {
    // Names are compared by text, so a name shared by two states is not reset when it is the one
    // to fire.
    if (animator->HasParameter(*trigger) && *trigger != fired) {
      animator->ResetTrigger(*trigger);
    }
  }
  if (animator->HasParameter(fired)) {
    animator->SetTrigger(fired);
  }
}

void Selectable::OnPointerEnter(PointerEventData& /*event*/) {
  pointer_inside_ = true;
  StateChanged();
}

void Selectable::OnPointerExit(PointerEventData& /*event*/) {
  pointer_inside_ = false;
  StateChanged();
}

void Selectable::OnPointerDown(PointerEventData& event) {
  if (event.button != InputButton::Left) {
    return;
  }
  // A press on a non-interactable element is not recorded, whereas a release clears the flag
  // regardless.
  if (IsInteractable()) {
    pointer_down_ = true;
  }
  StateChanged();
}

void Selectable::OnPointerUp(PointerEventData& event) {
  if (event.button != InputButton::Left) {
    return;
  }
  pointer_down_ = false;
  StateChanged();
}

void Selectable::OnSelect() {
  selected_ = true;
  StateChanged();
}

void Selectable::OnDeselect() {
  selected_ = false;
  StateChanged();
}

void Button::OnPointerClick(PointerEventData& event) {
  if (event.button == InputButton::Left && IsActiveAndEnabled() && IsInteractable()) {
    on_click_->Invoke();
  }
}

}  // namespace engine

#pragma once

#include <any>
#include <string>

#include "platform/engine/callback.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/slider.hpp"
#include "platform/scripting/class_builder.hpp"

namespace Brem {

class LuaUIFormLogic;

// The form operations of UIExtension (its loading operations are in
// ui_extension_loading.hpp).
class UIExtension {
 public:
  UIExtension() = delete;

  // Opens the form asset NAME in GROUP with USERDATA, at the default priority
  // without pausing covered forms; returns the serial id.
  static int Open(const std::string& name, const std::string& group, std::any userdata);
  static void CloseUIForm(LuaUIFormLogic& form);
  // Frame-stepped sequences for the object that starts them: the alpha (the
  // slider's value) runs from where it stands to the target over DURATION
  // seconds of scaled time, ends on it exactly and then calls CO_OVER. A
  // target destroyed on the way ends the sequence.
  static engine::Routine FadeToAlpha(engine::CanvasGroup& group, float alpha, float duration,
                                     engine::Callback<void()> CoOver);
  static engine::Routine SmoothValue(engine::Slider& slider, float value, float duration);
};

// Adds the form operations to the scripts' Brem.UIExtension.
void AddUIExtensionFormMembers(scripting::StaticClass& type);

}  // namespace Brem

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

// The form and loading operations of scripts' UIExtension (the loading
// helpers are in ui_extension_loading.hpp).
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

  // Loading: each loads through the resource
  // manager and reports every outcome as an event (queued fire): the asset
  // records with the load's user data and no sender, the sprite records with
  // IMAGE as the sender and no user data. The host never touches IMAGE.
  // ASSETPATH is a full asset path, of any type (AssetTypeOfPath).
  static void LoadAsset(const std::string& assetpath, std::any args, int priority);
  // SPRITENAME is a path under the UI folder holding a sprite or a texture.
  static void LoadSprite(const std::string& spriteName, std::any image, int priority);
  // ASSETNAME is the path of a sprite inside an atlas folder: A/B/c.png is the
  // sprite c of the atlas A/B.spriteatlas.
  static void LoadSpriteFromAtlas(const std::string& assetName, std::any image, int priority);
};

// Adds the form operations to the scripts' Brem.UIExtension.
void AddUIExtensionFormMembers(scripting::StaticClass& type);

}  // namespace Brem

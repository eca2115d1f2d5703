/*
 * Declares four event types, a success and a failure for plain assets and the same pair for
 * sprites. A loader builds one with Create, and a handler receives it as a GameEventArgs, tells
 * the type by Id and reads the public fields. The success types carry the loaded objects and a
 * duration, while the failure types carry a status and a message. All four hand the caller's user
 * data through as a std::any.
 */
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/object.hpp"
#include "platform/engine/texture.hpp"
#include "platform/framework/asset_source.hpp"
#include "platform/framework/game_event_args.hpp"

namespace Brem {

// The outcomes of UIExtension's loads, posted on the event pool. Each comes
// from the reference pool through Create; Clear puts every field back.

class LoadAssetSuccessEventArgs final : public framework::GameEventArgs {
 public:
  // Static, so a subscriber can name the event without having an instance. Id gives the same
  // number through the base class.
  static int EventId() { return framework::EventIdOf<LoadAssetSuccessEventArgs>(); }
  int Id() const override { return EventId(); }
  static std::shared_ptr<LoadAssetSuccessEventArgs> Create(std::string AssetName,
                                                           std::shared_ptr<engine::Object> Asset,
                                                           float duration, std::any userData);
  void Clear() override;

  std::string AssetName;
  // Shared ownership: the event keeps the asset alive until Clear runs or the event is destroyed.
  std::shared_ptr<engine::Object> Asset;
  float Duration = 0.0f;  // seconds the load took
  // The reader must cast to the exact type the caller stored; an empty any means there was none.
  std::any UserData;
};

class LoadAssetFailureEventArgs final : public framework::GameEventArgs {
 public:
  static int EventId() { return framework::EventIdOf<LoadAssetFailureEventArgs>(); }
  int Id() const override { return EventId(); }
  static std::shared_ptr<LoadAssetFailureEventArgs> Create(std::string AssetName,
                                                           framework::LoadResourceStatus status,
                                                           std::string message, std::any userData);
  void Clear() override;

  std::string AssetName;
  // The default is Success even in this failure type, so the value means something only after
  // Create has set it.
  framework::LoadResourceStatus Status = framework::LoadResourceStatus::Success;
  std::string Message;
  std::any UserData;
};

class LoadSpriteSuccessEventArgs final : public framework::GameEventArgs {
 public:
  static int EventId() { return framework::EventIdOf<LoadSpriteSuccessEventArgs>(); }
  int Id() const override { return EventId(); }
  // The arguments are not in the order of the fields: the atlas comes before
  // the asset.
  static std::shared_ptr<LoadSpriteSuccessEventArgs> Create(std::string spriteName,
                                                            std::optional<std::string> atlasName,
                                                            std::shared_ptr<engine::Sprite> sprite,
                                                            std::shared_ptr<engine::SpriteAtlas> atlas,
                                                            std::shared_ptr<engine::Object> asset,
                                                            float duration, std::any userData);
  void Clear() override;

  std::string SpriteName;
  std::optional<std::string> AtlasName;  // none for a sprite outside an atlas
  std::shared_ptr<engine::Sprite> Sprite;
  std::shared_ptr<engine::Object> Asset;
  // Null when the loader passed no atlas; the pointer and AtlasName are set independently, and
  // nothing here checks that they agree.
  std::shared_ptr<engine::SpriteAtlas> SpriteAtlas;
  float Duration = 0.0f;
  std::any UserData;
};

class LoadSpriteFailureEventArgs final : public framework::GameEventArgs {
 public:
  static int EventId() { return framework::EventIdOf<LoadSpriteFailureEventArgs>(); }
  int Id() const override { return EventId(); }
  static std::shared_ptr<LoadSpriteFailureEventArgs> Create(std::string spriteName,
                                                            std::optional<std::string> atlasName,
                                                            framework::LoadResourceStatus status,
                                                            std::string message, std::any userData);
  void Clear() override;

  std::string SpriteName;
  // None and an empty string are distinct, as in the success event.
  std::optional<std::string> AtlasName;
  framework::LoadResourceStatus Status = framework::LoadResourceStatus::Success;
  std::string Message;
  std::any UserData;
};

}  // namespace Brem

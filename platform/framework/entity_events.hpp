#pragma once

#include <any>
#include <string>

#include "platform/engine/object.hpp"
#include "platform/framework/entity_logic.hpp"
#include "platform/framework/game_event_args.hpp"

namespace framework {

// The entity is shown (its show notification ran).
class ShowEntitySuccessEventArgs final : public GameEventArgs {
 public:
  static int EventId() { return EventIdOf<ShowEntitySuccessEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  int EntityId = 0;
  std::string EntityLogicTypeName;
  std::string EntityAssetName;
  std::string EntityGroupName;
  float Duration = 0.0f;               // seconds the template took to load; 0 for a pooled instance
  engine::Handle<EntityLogic> Entity;  // empty once the entity is gone
  std::any UserData;
};

// The entity is not shown: its template could not be loaded or made into an
// instance with its logic.
class ShowEntityFailureEventArgs final : public GameEventArgs {
 public:
  static int EventId() { return EventIdOf<ShowEntityFailureEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  int EntityId = 0;
  std::string EntityLogicTypeName;
  std::string EntityAssetName;
  std::string EntityGroupName;
  std::string ErrorMessage;
  std::any UserData;
};

}  // namespace framework

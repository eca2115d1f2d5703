#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/engine/component.hpp"

namespace framework {

// Base of every manager component of the framework. It registers with
// GameEntry in its creation notification (Awake) and leaves the registry when
// destroyed. Shutdown of the framework calls OnShutdown of each component once,
// in the order GameEntry documents; a component destroyed before that (the
// boot root destroyed without a shutdown) shuts the whole framework down
// first, so managers never outlive their order.
class FrameworkComponent : public engine::Component {
 public:
  // Leaves the registry if its destroy notification never came, so the
  // registry never names freed memory.
  ~FrameworkComponent() override;

  std::string_view TypeName() const noexcept override { return "FrameworkComponent"; }
  bool IsShutDown() const noexcept { return shut_down_; }

 protected:
  void Awake() final;
  void OnDestroy() final;

  // In place of Awake and OnDestroy for the managers themselves.
  virtual void OnAwake() {}
  virtual void OnDestroyed() {}
  // Releases what the manager holds and stops calling out (scripts above
  // all). Runs once.
  virtual void OnShutdown() {}

 private:
  friend class GameEntry;
  void RunShutdown();

  bool shut_down_ = false;
  std::optional<std::size_t> registry_slot_;  // set while registered
};

}  // namespace framework

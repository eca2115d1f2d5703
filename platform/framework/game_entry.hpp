#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/framework/framework_component.hpp"

namespace engine {
class World;
}  // namespace engine

namespace framework {

// What a framework shutdown leads to: None leaves the frame loop running
// without the framework, Restart builds the boot root again through the
// restart handler, Quit ends the frame loop and the process.
enum class ShutdownType { None, Restart, Quit };

std::string_view ShutdownTypeName(ShutdownType type) noexcept;
// "None", "Restart" or "Quit"; none for any other text.
std::optional<ShutdownType> ParseShutdownType(std::string_view name) noexcept;

// The registry of framework components, shared by the process, and the
// framework's shutdown. Main thread only.
class GameEntry {
 public:
  // The registered component of exactly this type (a derived type does not
  // match), or null. Constant time: each type has a slot, filled while its
  // component is registered.
  template <class T>
  static T* GetComponent() {
    static const std::size_t slot = SlotOf(typeid(T));
    return static_cast<T*>(slots_[slot]);
  }
  static FrameworkComponent* GetComponent(std::type_index type);
  // Live components in registration order.
  static std::vector<FrameworkComponent*> Components();

  // Called by FrameworkComponent. A second component of a registered type is
  // refused with an error log and stays unregistered.
  static void RegisterComponent(FrameworkComponent& component);
  static void UnregisterComponent(FrameworkComponent& component) noexcept;

  // Asks for a shutdown; it is carried out at the end of the frame, never
  // under the running call. Of several requests in one frame the furthest
  // reaching one (Quit over Restart over None) is carried out.
  static void Shutdown(ShutdownType type);
  static std::optional<ShutdownType> PendingShutdown() noexcept;

  // Shuts the registered components down now, the last registered first:
  // the procedure machine (leave of the current procedure, destroy of all),
  // then the event pool and the rest, before the engine's quit notification
  // and scene destruction reach the program's components. Components already
  // shut down are skipped.
  static void ShutdownFramework();

  // Builds the boot root again after a Restart (the host sets it); it runs at
  // the frame start after the old root was destroyed.
  static void SetRestartHandler(std::function<void()> handler);

  // Carries out the pending request (the Base component's end-of-frame
  // hook calls it): ShutdownFramework, then for Quit the engine's quit
  // request; for None and Restart the objects of the framework components are
  // destroyed, and after a Restart the restart handler runs at the next frame
  // start.
  static void CarryOutPendingShutdown(engine::World& world);

 private:
  // The slot of a type, taken on first use; slots are never given back.
  static std::size_t SlotOf(std::type_index type);

  // By slot: the registered component, or null. A component leaves its slot
  // in its destroy notification, before the engine marks it destroyed.
  static inline std::vector<FrameworkComponent*> slots_;
};

}  // namespace framework

/*
 * Keeps track of the live framework components and takes the framework down on request.
 * Registration gives each component type a lasting slot for lookup and appends the component to an
 * ordered list, which shutdown walks backwards. A shutdown request is only recorded at first;
 * CarryOutPendingShutdown later consumes it, shuts the components down and then quits, destroys
 * their objects or also schedules a restart.
 */
#include "platform/framework/game_entry.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

namespace {

struct Registry {
  std::vector<FrameworkComponent*> entries;  // registration order
  std::unordered_map<std::type_index, std::size_t> slot_of;
  std::optional<ShutdownType> pending;
  std::function<void()> restart_handler;
};

// Built on the first call, so it is ready for use whatever the initialisation order of static
// objects elsewhere.
Registry& State() {
  static Registry registry;
  return registry;
}

constexpr std::array<std::pair<ShutdownType, std::string_view>, 3> kNames = {
    std::pair{ShutdownType::None, "None"}, std::pair{ShutdownType::Restart, "Restart"},
    std::pair{ShutdownType::Quit, "Quit"}};

}  // namespace

std::string_view ShutdownTypeName(ShutdownType type) noexcept {
  for (const auto& [value, name] : kNames) {
    if (value == type) {
      return name;
    }
  }
  return "None";
}

std::optional<ShutdownType> ParseShutdownType(std::string_view name) noexcept {
  for (const auto& [value, text] : kNames) {
    if (text == name) {
      return value;
    }
  }
  return std::nullopt;
}

std::size_t GameEntry::SlotOf(std::type_index type) {
  auto& slot_of = State().slot_of;
  // The next free slot is the current size of slots_: the first type gets 0, the second 1. A known
  // type keeps its number, and the push below keeps map and vector in step.
  const auto [found, added] = slot_of.try_emplace(type, slots_.size());
  if (added) {
    slots_.push_back(nullptr);
  }
  return found->second;
}

FrameworkComponent* GameEntry::GetComponent(std::type_index type) {
  // A plain find, so asking for a type never seen takes no slot.
  const auto& slot_of = State().slot_of;
  const auto found = slot_of.find(type);
  return found == slot_of.end() ? nullptr : slots_[found->second];
}

std::vector<FrameworkComponent*> GameEntry::Components() {
  return State().entries;
}

void GameEntry::RegisterComponent(FrameworkComponent& component) {
  // Typeid of a polymorphic reference yields the dynamic type, so a derived component gets a slot
  // apart from its base.
  const std::size_t slot = SlotOf(typeid(component));
  // The refused component's registry_slot_ stays empty, so its own later unregistering cannot
  // clear the slot of the first one.
  if (slots_[slot] != nullptr) {
    Log::Error(Format("Game framework component type '{0}' is already registered.", component.TypeName()));
    return;
  }
  slots_[slot] = &component;
  component.registry_slot_ = slot;
  State().entries.push_back(&component);
}

void GameEntry::UnregisterComponent(FrameworkComponent& component) noexcept {
  // Both OnDestroy and the destructor call this; the second call ends here.
  if (!component.registry_slot_) {
    return;
  }
  slots_[*component.registry_slot_] = nullptr;
  component.registry_slot_.reset();
  std::erase(State().entries, &component);
}

void GameEntry::Shutdown(ShutdownType type) {
  auto& pending = State().pending;
  // Relies on the enumerator order None 0, Restart 1, Quit 2. Restart then Quit gives Quit, and
  // Quit then Restart stays Quit.
  if (!pending || static_cast<int>(type) > static_cast<int>(*pending)) {
    pending = type;
  }
}

std::optional<ShutdownType> GameEntry::PendingShutdown() noexcept {
  return State().pending;
}

void GameEntry::ShutdownFramework() {
  // Walks a copy, because a shutdown callback may change the registry's own list.
  const std::vector<FrameworkComponent*> components = Components();
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    (*it)->RunShutdown();
  }
}

void GameEntry::SetRestartHandler(std::function<void()> handler) {
  State().restart_handler = std::move(handler);
}

void GameEntry::CarryOutPendingShutdown(engine::World& world) {
  auto& state = State();
  if (!state.pending) {
    return;
  }
  const ShutdownType type = *state.pending;
  // Cleared before the shutdown runs, so a request made during it is kept as a new one and not
  // wiped.
  state.pending.reset();
  Log::Info(Format("Shutdown game framework ({0})...", ShutdownTypeName(type)));
  ShutdownFramework();
  if (type == ShutdownType::Quit) {
    world.RequestQuit();
    return;
  }
  // Components stay registered after their shutdown, so their objects can still be found here.
  // Several may share one object, which must be destroyed once. The list is complete before the
  // first Destroy, as destruction takes components out of the registry.
  std::vector<engine::GameObject*> roots;
  for (FrameworkComponent* component : Components()) {
    engine::GameObject* object = &component->GetGameObject();
    if (std::find(roots.begin(), roots.end(), object) == roots.end()) {
      roots.push_back(object);
    }
  }
  for (engine::GameObject* object : roots) {
    world.Destroy(*object);
  }
  if (type != ShutdownType::Restart) {
    return;
  }
  if (!state.restart_handler) {
    Log::Warning("Restart asked with no restart handler set; the framework stays shut down.");
    return;
  }
  // Added while end-of-frame hooks run, it first runs at the next frame
  // start, after the old root's destruction; it removes itself.
  auto id = std::make_shared<engine::HookId>(0);
  *id = world.AddHook(engine::FramePhase::FrameStart, [&world, id] {
    // Copied first: removing the hook destroys this closure.
    engine::World& target = world;
    // The id is known only after AddHook returns, when the closure already exists, so it arrives
    // through the shared pointer.
    const engine::HookId hook = *id;
    // Read when the hook runs, so a handler replaced since the request is the one called.
    const auto handler = State().restart_handler;
    target.RemoveHook(hook);
    if (handler) {
      handler();
    }
  });
}

}  // namespace framework

/*
 * Finds an object for a script by walking to a child transform and then testing what is attached
 * there. The scene object type is answered directly; other types go through the component list in
 * order, and the first live match wins.
 */
#include "lua_host/child_lookup.hpp"

#include <stdexcept>
#include <typeindex>

#include "platform/engine/component_types.hpp"
#include "platform/engine/game_object.hpp"

namespace Brem {

namespace {

// By the engine's registry of component types when TYPE is one of them, by
// the exported type of the component otherwise (program components).
bool IsOf(const engine::Component& component, const scripting::TypeInfo& type) {
  if (type.NativeType()) {
    if (const engine::ComponentType* registered = engine::ComponentTypes::Find(*type.NativeType())) {
      return registered->Matches(component);
    }
  }
  // A component whose own type is not exported gives null here and so matches nothing. IsA lets a
  // request for an exported base type accept a derived component.
  const scripting::TypeInfo* actual = scripting::TypeRegistry::Find(std::type_index(typeid(component)));
  return actual != nullptr && actual->IsA(&type);
}

}  // namespace

engine::Object* FindChildComponent(engine::Transform& start, const scripting::TypeInfo* type, std::string_view url) {
  if (type == nullptr) {
    throw std::invalid_argument("GetComponent: the type is nil");
  }
  engine::Transform* at = url.empty() ? &start : start.Find(url);
  if (at == nullptr) {
    return nullptr;
  }
  engine::GameObject& object = at->GetGameObject();
  if (type->NativeType() && *type->NativeType() == std::type_index(typeid(engine::GameObject))) {
    return &object;
  }
  for (const auto& component : object.Components()) {
    // Destroyed components can still be in the list; skipping them lets a later live one of the
    // same type be found.
    if (!component->IsDestroyed() && IsOf(*component, *type)) {
      return component.get();
    }
  }
  return nullptr;
}

}  // namespace Brem

// Engine.Object, Engine.Component, Engine.GameObject and the routine types.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/component_types.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/world.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::Component;
using engine::GameObject;
using scripting::TypeInfo;

using ComponentList = std::vector<engine::Handle<Component>>;

// Gives scripts the scene graph: objects, components, lookups by class table, and routines. A
// lookup resolves the scene object first, then filters its components by a type known just at run
// time, so one set of templates serves both objects and components. Single lookups yield a
// component or null; plural ones yield a list of handles, empty when nothing matches. The base
// object type is registered before the two types derived from it, and creation and search go
// through the current world.
Component* FindOwn(const GameObject& object, const TypeInfo* type) {
  for (const auto& component : object.Components()) {
    // Destruction is deferred to the end of the frame, so a destroyed component can still be in
    // the list; without the first test a script could get back something it has just destroyed.
    if (!component->IsDestroyed() && IsComponentOf(*component, type)) {
      return component.get();
    }
  }
  return nullptr;
}

// Keeps the order of the input and adds one entry for each match. Handles are stored rather than
// pointers, because a script may keep the list after some of the components are gone.
ComponentList Matching(const std::vector<Component*>& components, const TypeInfo* type) {
  ComponentList found;
  for (Component* component : components) {
    if (IsComponentOf(*component, type)) {
      found.push_back(engine::MakeHandle(component));
    }
  }
  return found;
}

// Lookups by a type object (a class table), on a scene object or, through
// its object, on a component.
template <class T>
void AddComponentLookups(scripting::Class<T>& type, const GameObject& (*object_of)(const T&)) {
  // Each lookup captures object_of, a plain function pointer, by value, so the registered lambdas
  // do not depend on anything local to this function. Both the object and the component class get
  // the same five methods, differing just in how they reach the scene object.
  type.Method("GetComponent",
              [object_of](const T& self, const TypeInfo* wanted) {
                // Checks the requested type before any search, as the other lookups do, so a wrong
                // argument is dealt with even on an object that has no components.
                RequireComponentType(wanted, "GetComponent");
                return FindOwn(object_of(self), wanted);
              })
      .Method("GetComponents",
              [object_of](const T& self, const TypeInfo* wanted) {
                RequireComponentType(wanted, "GetComponents");
                // The native templates need a type at compile time, but the wanted type is a
                // script value. All components are therefore fetched as Component and filtered
                // afterwards.
                return Matching(object_of(self).template GetComponents<Component>(), wanted);
              })
      .Method(
          "GetComponentInChildren",
          [object_of](const T& self, const TypeInfo* wanted, bool include_inactive) -> Component* {
            RequireComponentType(wanted, "GetComponentInChildren");
            // Builds the full list of matches even though one is returned, so the cost grows with
            // the size of the subtree, not with the distance to the first match.
            ComponentList found = Matching(
                object_of(self).template GetComponentsInChildren<Component>(include_inactive), wanted);
            // The empty test has to come first, as front on an empty vector is undefined. The
            // first match in the native traversal order wins.
            return found.empty() ? nullptr : found.front().Get();
          },
          scripting::Defaults(false))
      .Method(
          "GetComponentsInChildren",
          [object_of](const T& self, const TypeInfo* wanted, bool include_inactive) {
            RequireComponentType(wanted, "GetComponentsInChildren");
            // Unlike the parent search, this takes include_inactive, which is false unless the
            // script says otherwise, and leaves the filtering to the native call.
            return Matching(object_of(self).template GetComponentsInChildren<Component>(include_inactive),
                            wanted);
          },
          scripting::Defaults(false))
      .Method("GetComponentInParent", [object_of](const T& self, const TypeInfo* wanted) -> Component* {
        RequireComponentType(wanted, "GetComponentInParent");
        // Starts at the object itself and climbs until a root's null parent ends the loop. With a
        // match on both the object and its grandparent, the object's own one is returned. Active
        // state is not looked at on the way up.
        for (engine::Transform* at = &object_of(self).GetTransform(); at != nullptr; at = at->Parent()) {
          if (Component* found = FindOwn(at->GetGameObject(), wanted)) {
            return found;
          }
        }
        return nullptr;
      });
}

// Through the registry of component types, by the class table's native type.
Component* AddComponent(GameObject& self, const TypeInfo* type) {
  RequireComponentType(type, "AddComponent");
  const engine::ComponentType* registered =
      type->NativeType() ? engine::ComponentTypes::Find(*type->NativeType()) : nullptr;
  if (registered == nullptr) {
    throw std::invalid_argument("AddComponent: " + type->FullName() + " is not a registered component type");
  }
  if (!registered->CanCreate()) {
    throw std::invalid_argument("AddComponent: " + type->FullName() +
                                " cannot be added: it is abstract or created only by its owner");
  }
  return &registered->AddTo(self);
}

template <class T>
void AddRoutineMembers(scripting::Class<T>& type) {
  // The routine is taken by value and moved on, so ownership passes from the script's userdata to
  // the object or component that runs it. T has to provide StartRoutine, StopRoutine and
  // StopAllRoutines.
  type.Method("StartRoutine",
              [](T& self, engine::Routine routine) { return self.StartRoutine(std::move(routine)); })
      .Method("StopRoutine", &T::StopRoutine)
      .Method("StopAllRoutines", &T::StopAllRoutines);
}

void RegisterRoutines() {
  // A routine made by a native call waits in its userdata until a script
  // starts it; starting takes it out, so it can start once.
  scripting::Class<engine::Routine>("Engine.Routine").Property("isStartable", &engine::Routine::IsStartable);
  // The handle is a copied value used to watch a started routine, whereas the routine itself can
  // be moved but is not shared.
  scripting::Class<engine::RoutineHandle>("Engine.RoutineHandle", scripting::kValueType)
      .Property("isRunning", &engine::RoutineHandle::IsRunning);
}

void RegisterObject() {
  // Destroy has one overload for each kind, so destroying a component leaves its object in place,
  // while destroying an object passes the object itself to the world. Instantiate creates the copy
  // in the original's world, not in the current one; parent has no default, and
  // world_position_stays is false when omitted.
  scripting::Class<engine::Object>("Engine.Object")
      .Property("name", &engine::Object::GetName,
                [](engine::Object& object, std::string name) { object.SetName(std::move(name)); })
      .Method("GetInstanceID", &engine::Object::GetInstanceID)
      // Deferred to the end of the frame, like every script-side destruction.
      .Static("Destroy", [](GameObject& object) { object.GetWorld().Destroy(object); })
      .Static("Destroy", [](Component& component) { component.GetWorld().Destroy(component); })
      .Static(
          "Instantiate",
          [](const GameObject& original, engine::Transform* parent,
             bool world_position_stays) -> GameObject& {
            return original.GetWorld().Instantiate(original, parent, world_position_stays);
          },
          scripting::Defaults(false));
}

void RegisterComponent() {
  // The builder is kept in a variable because the two helpers below take it by reference and add
  // their methods to the same class.
  auto type = ComponentClass<Component>("Engine.Component");
  type.Base<engine::Object>()
      .Property("gameObject", [](const Component& component) { return &component.GetGameObject(); })
      .Property("transform", [](const Component& component) { return &component.GetTransform(); })
      .Property("enabled", &Component::IsEnabled, &Component::SetEnabled)
      .Property("isActiveAndEnabled", &Component::IsActiveAndEnabled)
      // A component goes by the name of its object.
      .Property(
          "name",
          [](const Component& component) -> const std::string& {
            return component.GetGameObject().GetName();
          },
          [](Component& component, std::string name) { component.GetGameObject().SetName(std::move(name)); });
  // T is spelled out because a lambda does not take part in deducing the function pointer's type;
  // with T given, it converts implicitly.
  AddComponentLookups<Component>(
      type, [](const Component& component) -> const GameObject& { return component.GetGameObject(); });
  AddRoutineMembers(type);
}

void RegisterGameObject() {
  scripting::Class<GameObject> type("Engine.GameObject");
  type.Base<engine::Object>()
      .Constructor([]() -> GameObject& { return CurrentWorld().CreateGameObject("New Game Object"); })
      .Constructor(
          [](std::string name) -> GameObject& { return CurrentWorld().CreateGameObject(std::move(name)); })
      .Property("transform", [](const GameObject& object) { return &object.GetTransform(); })
      .Property("activeSelf", &GameObject::ActiveSelf)
      .Property("activeInHierarchy", &GameObject::ActiveInHierarchy)
      .Property("layer", &GameObject::GetLayer, &GameObject::SetLayer)
      .Property("isStatic", &GameObject::IsStatic, &GameObject::SetStatic)
      .Method("SetActive", &GameObject::SetActive)
      .Method("SendMessage", &GameObject::SendMessage, scripting::Defaults(std::string()))
      .Method("AddComponent", &AddComponent)
      .Static("Find", [](std::string_view name) { return CurrentWorld().Find(name); });
  AddComponentLookups<GameObject>(type, [](const GameObject& object) -> const GameObject& { return object; });
  AddRoutineMembers(type);
}

}  // namespace

// Engine.Object has to come before Engine.Component and Engine.GameObject, which both name it as
// their base. The routine types depend on neither and go first, ahead of the members that use
// them.
void RegisterScene() {
  RegisterRoutines();
  RegisterObject();
  RegisterComponent();
  RegisterGameObject();
  scripting::TypeOf<ComponentList>();  // the list type exists before any environment
}

}  // namespace exports

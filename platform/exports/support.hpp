#pragma once

// Helpers shared by the export groups.

#include <sstream>
#include <string>
#include <typeindex>

#include "platform/engine/component.hpp"
#include "platform/engine/world.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

// The world scripts run in; throws std::logic_error when none is live.
engine::World& CurrentWorld();

// The native type of a class table a script passed as a type; throws
// std::invalid_argument for nil and for types without one (static classes).
std::type_index NativeTypeOf(const scripting::TypeInfo* type, const char* caller);

// Throws std::invalid_argument unless the type is Engine.Component or derived
// from it.
void RequireComponentType(const scripting::TypeInfo* type, const char* caller);

using ComponentMatcher = bool (*)(const engine::Component& component);
void AddComponentMatcher(const scripting::TypeInfo* type, ComponentMatcher matcher);

// Starts the registration of a component class whose instances, and those of
// unexported classes derived from it, lookups by its class table find.
template <class T>
scripting::Class<T> ComponentClass(std::string full_name) {
  scripting::Class<T> type(std::move(full_name));
  AddComponentMatcher(type.Type(), [](const engine::Component& component) {
    if constexpr (std::is_base_of_v<T, engine::Component>) {
      return true;
    } else {
      return dynamic_cast<const T*>(&component) != nullptr;
    }
  });
  return type;
}

// True when the component is of the type or of a type derived from it: as in
// C++ for types registered through ComponentClass, by the exported type of the
// component for the others (components of the program's folders).
bool IsComponentOf(const engine::Component& component, const scripting::TypeInfo* type);

// The text of a value as the engine writes it to a stream.
template <class T>
std::string ToText(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace exports

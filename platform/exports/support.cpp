/*
 * Turns mistakes in script calls into C++ exceptions and decides whether a component matches a
 * script type. The type checks test for nil before anything else, because the steps after that
 * dereference the type, and they start their messages with the caller's name. Component matching
 * shares one table: AddComponentMatcher fills it and IsComponentOf reads it, falling back to the
 * type registry.
 */
#include "platform/exports/support.hpp"

#include <stdexcept>
#include <unordered_map>

namespace exports {

engine::World& CurrentWorld() {
  engine::World* world = engine::World::Current();
  if (world == nullptr) {
    throw std::logic_error("no engine world is running");
  }
  return *world;
}

std::type_index NativeTypeOf(const scripting::TypeInfo* type, const char* caller) {
  if (type == nullptr) {
    throw std::invalid_argument(std::string(caller) + " needs a type, got nil");
  }
  if (!type->NativeType()) {
    throw std::invalid_argument(std::string(caller) + " needs a class, got " + type->FullName());
  }
  return *type->NativeType();
}

void RequireComponentType(const scripting::TypeInfo* type, const char* caller) {
  if (type == nullptr) {
    throw std::invalid_argument(std::string(caller) + " needs a component type, got nil");
  }
  if (!type->IsA(scripting::TypeOf<engine::Component>())) {
    throw std::invalid_argument(std::string(caller) + " needs a component type, got " + type->FullName());
  }
}

namespace {

// Filled at registration, before any environment; read on the main thread.
std::unordered_map<const scripting::TypeInfo*, ComponentMatcher>& Matchers() {
  static std::unordered_map<const scripting::TypeInfo*, ComponentMatcher> matchers;
  return matchers;
}

}  // namespace

void AddComponentMatcher(const scripting::TypeInfo* type, ComponentMatcher matcher) {
  // Adding a type a second time replaces its earlier matcher.
  Matchers()[type] = matcher;
}

bool IsComponentOf(const engine::Component& component, const scripting::TypeInfo* type) {
  if (auto it = Matchers().find(type); it != Matchers().end()) {
    return it->second(component);
  }
  // With no matcher under this exact type, the object's runtime class decides. A class the
  // registry does not know gives null and counts as no match.
  const scripting::TypeInfo* actual = scripting::TypeRegistry::Find(std::type_index(typeid(component)));
  return actual != nullptr && actual->IsA(type);
}

}  // namespace exports

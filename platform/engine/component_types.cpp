/*
 * Holds the registry of component types and answers lookups by name and by native type.
 * ComponentTypes::Create enters a bare type, which Register and its builder then fill in through
 * the returned reference. Member lookups start at a type and climb its bases, finding each base
 * through the registry again, so a base has to be registered for its members to be found.
 */
#include "platform/engine/component_types.hpp"

#include <map>
#include <stdexcept>
#include <unordered_map>

namespace engine {

namespace {

struct Registry {
  // Owns the types. Each sits in its own allocation, so the pointers in by_native and in the
  // builders stay valid as the maps grow. std::less<> lets a std::string_view be looked up without
  // building a string.
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> by_name;
  std::unordered_map<std::type_index, ComponentType*> by_native;
};

// Built on first use, so a registration that runs during static initialization still finds it
// constructed. Nothing here locks the maps.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The first match wins when a name occurs twice. The result points into the vector, so adding
// another member to that type can invalidate it.
template <class Description>
const Description* FindIn(const std::vector<Description>& members, std::string_view name) noexcept {
  for (const auto& member : members) {
    if (member.name == name) {
      return &member;
    }
  }
  return nullptr;
}

}  // namespace

std::string_view PropertyKindName(PropertyKind kind) noexcept {
  switch (kind) {
    case PropertyKind::Boolean:
      return "a boolean";
    case PropertyKind::Integer:
      return "an integer";
    case PropertyKind::Number:
      return "a number";
    case PropertyKind::Text:
      return "a text";
    case PropertyKind::TextArray:
      return "an array of texts";
    case PropertyKind::Enumeration:
      return "an enumeration name";
    case PropertyKind::Vector2:
      return "a 2-vector [x, y]";
    case PropertyKind::Vector3:
      return "a 3-vector [x, y, z]";
    case PropertyKind::Vector4:
      return "a 4-vector [x, y, z, w]";
    case PropertyKind::Color:
      return "a colour [r, g, b, a]";
    case PropertyKind::Color32:
      return "a Color32 [r, g, b, a] of integers 0..255";
    case PropertyKind::Rect:
      return "a rectangle [x, y, width, height]";
    case PropertyKind::Quaternion:
      return "a quaternion [x, y, z, w]";
    case PropertyKind::Reference:
      return "a reference {\"ref\": path}";
    case PropertyKind::ReferenceArray:
      return "an array of references";
    case PropertyKind::Asset:
      return "an asset {\"asset\": name}";
  }
  return "a value";
}

// Looked up at each call instead of stored, so a base may be registered after the types derived
// from it. An unregistered base gives null and ends the climb there, even if a type further up is
// registered.
const ComponentType* ComponentType::BaseType() const noexcept {
  return base_ ? ComponentTypes::Find(*base_) : nullptr;
}

// Compares addresses, which works because a native type is registered at most once. A type counts
// as being itself.
bool ComponentType::IsA(const ComponentType& other) const noexcept {
  for (const ComponentType* type = this; type != nullptr; type = type->BaseType()) {
    if (type == &other) {
      return true;
    }
  }
  return false;
}

// A property of a derived type hides one of the same name in its base.
const PropertyDescription* ComponentType::FindProperty(std::string_view name) const noexcept {
  for (const ComponentType* type = this; type != nullptr; type = type->BaseType()) {
    if (const auto* found = FindIn(type->properties_, name)) {
      return found;
    }
  }
  return nullptr;
}

const EventDescription* ComponentType::FindEvent(std::string_view name) const noexcept {
  for (const ComponentType* type = this; type != nullptr; type = type->BaseType()) {
    if (const auto* found = FindIn(type->events_, name)) {
      return found;
    }
  }
  return nullptr;
}

const MethodDescription* ComponentType::FindMethod(std::string_view name) const noexcept {
  for (const ComponentType* type = this; type != nullptr; type = type->BaseType()) {
    if (const auto* found = FindIn(type->methods_, name)) {
      return found;
    }
  }
  return nullptr;
}

std::shared_ptr<Component> ComponentType::Create() const {
  if (!create_) {
    throw std::logic_error("the component type " + name_ +
                           " cannot be added: it is abstract or created only by its owner");
  }
  return create_();
}

Component& ComponentType::AddTo(GameObject& object) const {
  // An object has one transform: the one it has already is kept.
  if (is_transform_ && std::type_index(typeid(object.GetTransform())) == native_) {
    return object.GetTransform();
  }
  std::shared_ptr<Component> component = Create();
  // Taken before the move below, which leaves component empty.
  Component& added = *component;
  object.Attach(std::move(component));
  return added;
}

// Both checks come before any insertion, so a refused registration leaves the two maps as they
// were.
ComponentType& ComponentTypes::Create(std::string name, std::type_index native) {
  Registry& registry = TheRegistry();
  if (registry.by_name.contains(name)) {
    throw std::logic_error("the component type " + name + " is registered twice");
  }
  if (registry.by_native.contains(native)) {
    throw std::logic_error("the native type of " + name + " is registered under another name");
  }
  // The name is copied here because it is needed once more as the map key.
  auto type = std::make_unique<ComponentType>(name, native);
  ComponentType& result = *type;
  registry.by_native.emplace(native, &result);
  registry.by_name.emplace(std::move(name), std::move(type));
  return result;
}

const ComponentType* ComponentTypes::Find(std::string_view name) noexcept {
  const Registry& registry = TheRegistry();
  auto it = registry.by_name.find(name);
  return it == registry.by_name.end() ? nullptr : it->second.get();
}

// Matches the exact type only: an unregistered class gives null even when its base is registered.
const ComponentType* ComponentTypes::Find(std::type_index native) noexcept {
  const Registry& registry = TheRegistry();
  auto it = registry.by_native.find(native);
  return it == registry.by_native.end() ? nullptr : it->second;
}

}  // namespace engine

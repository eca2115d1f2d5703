#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/color.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/quaternion.hpp"
#include "platform/engine/rect.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/engine/vector4.hpp"

namespace engine {

// What a property holds; templates check their values against it.
enum class PropertyKind {
  Boolean,
  Integer,
  Number,
  Text,
  TextArray,  // a list of texts
  Enumeration,
  Vector2,
  Vector3,
  Vector4,
  Color,
  Color32,
  Rect,
  Quaternion,
  Reference,       // a scene object or a component, of the same template
  ReferenceArray,  // a list of them
  Asset,           // a shared asset found by name through the asset resolver
};

std::string_view PropertyKindName(PropertyKind kind) noexcept;

// A value handed to a property's setter. Integers and enumerations come as
// std::int64_t within the property's range, numbers as double within float
// range, references as Object* (null only for nullable ones) of the target type.
using PropertyValue = std::variant<bool, std::int64_t, double, std::string, Vector2, Vector3, Vector4, Color,
                                   Color32, Rect, Quaternion, Object*, std::vector<Object*>,
                                   std::shared_ptr<Object>, std::vector<std::string>>;

class ComponentType;

struct PropertyDescription {
  std::string name;
  PropertyKind kind = PropertyKind::Boolean;
  // Integer and Enumeration bounds.
  std::int64_t min = 0;
  std::int64_t max = 0;
  // Enumeration: the names and their values.
  std::vector<std::pair<std::string, std::int64_t>> enumerators;
  // References: the target's component type, none for a scene object.
  std::optional<std::type_index> target;
  // References to any engine object: a scene object, or one of its components
  // named by type in the reference.
  bool any_object = false;
  // References and assets: whether null is a value.
  bool nullable = false;
  // Assets: the kind the resolver is asked for ("Sprite", "Font", ...) and
  // whether a resolved object is of the expected type.
  std::string asset_kind;
  bool (*accepts_asset)(const Object& asset) = nullptr;
  std::function<void(Component& component, const PropertyValue& value)> set;
};

// A listener slot a template can connect (a button's click).
struct EventDescription {
  std::string name;
  std::function<void(Component& component, std::function<void()> listener)> add_listener;
};

// An operation without arguments a template can bind an event to.
struct MethodDescription {
  std::string name;
  std::function<void(Component& component)> call;
};

// A component type known by name: how to make one, its properties and its
// bindable methods and events. Registered once at start-up, read on the main
// thread.
class ComponentType {
 public:
  ComponentType(std::string name, std::type_index native) : name_(std::move(name)), native_(native) {}

  const std::string& Name() const noexcept { return name_; }
  std::type_index NativeType() const noexcept { return native_; }
  // The registered base type, or null.
  const ComponentType* BaseType() const noexcept;
  bool IsA(const ComponentType& other) const noexcept;
  bool IsTransform() const noexcept { return is_transform_; }
  // False for abstract and described-only types, which serve as bases,
  // reference targets and lookups.
  bool CanCreate() const noexcept { return static_cast<bool>(create_); }
  // Whether the component is of this type or one derived from it.
  bool Matches(const Component& component) const noexcept { return matches_(component); }

  // Own members first, then the base type's.
  const PropertyDescription* FindProperty(std::string_view name) const noexcept;
  const EventDescription* FindEvent(std::string_view name) const noexcept;
  const MethodDescription* FindMethod(std::string_view name) const noexcept;

  // A new, unattached component; throws std::logic_error for types that
  // cannot be created (abstract or described only).
  std::shared_ptr<Component> Create() const;
  // Adds one to the object. A transform type replaces the object's transform
  // (keeping its placement), unless the transform is of this very type
  // already: then that one is returned.
  Component& AddTo(GameObject& object) const;

 private:
  template <class T>
  friend class ComponentTypeBuilder;
  friend class ComponentTypes;

  std::string name_;
  std::type_index native_;
  std::optional<std::type_index> base_;
  bool is_transform_ = false;
  std::function<std::shared_ptr<Component>()> create_;
  bool (*matches_)(const Component&) = nullptr;
  std::vector<PropertyDescription> properties_;
  std::vector<EventDescription> events_;
  std::vector<MethodDescription> methods_;
};

namespace detail {

template <class V>
constexpr std::optional<PropertyKind> PlainKindOf() {
  if constexpr (std::is_same_v<V, bool>) {
    return PropertyKind::Boolean;
  } else if constexpr (std::is_integral_v<V>) {
    return PropertyKind::Integer;
  } else if constexpr (std::is_floating_point_v<V>) {
    return PropertyKind::Number;
  } else if constexpr (std::is_same_v<V, std::string>) {
    return PropertyKind::Text;
  } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
    return PropertyKind::TextArray;
  } else if constexpr (std::is_same_v<V, Vector2>) {
    return PropertyKind::Vector2;
  } else if constexpr (std::is_same_v<V, Vector3>) {
    return PropertyKind::Vector3;
  } else if constexpr (std::is_same_v<V, Vector4>) {
    return PropertyKind::Vector4;
  } else if constexpr (std::is_same_v<V, Color>) {
    return PropertyKind::Color;
  } else if constexpr (std::is_same_v<V, Color32>) {
    return PropertyKind::Color32;
  } else if constexpr (std::is_same_v<V, Rect>) {
    return PropertyKind::Rect;
  } else if constexpr (std::is_same_v<V, Quaternion>) {
    return PropertyKind::Quaternion;
  } else {
    return std::nullopt;
  }
}

// The value in the form the setter takes.
template <class V>
V FromPropertyValue(const PropertyValue& value) {
  if constexpr (std::is_same_v<V, bool>) {
    return std::get<bool>(value);
  } else if constexpr (std::is_integral_v<V>) {
    return static_cast<V>(std::get<std::int64_t>(value));
  } else if constexpr (std::is_floating_point_v<V>) {
    return static_cast<V>(std::get<double>(value));
  } else {
    return std::get<V>(value);
  }
}

template <class R>
std::optional<std::type_index> TargetOf() {
  if constexpr (std::is_same_v<R, GameObject> || std::is_same_v<R, Object>) {
    return std::nullopt;
  } else {
    static_assert(std::is_base_of_v<Component, R>,
                  "references name engine objects, scene objects or components");
    return std::type_index(typeid(R));
  }
}

}  // namespace detail

// Declares a type's members:
//   ComponentTypes::Register<Slider>("Engine.Slider")
//       .Base<Selectable>()
//       .Property<float>("value", &Slider::SetValue)
//       .Property<std::vector<std::string>>("names", &Slider::SetNames)
//       .Reference<RectTransform>("fillRect", &Slider::SetFillRect, kNullable)
//       .Event("onValueChanged", ...)
//       .Method("Rebuild", &Slider::Rebuild);
// Setters are member functions or callables taking (T&, value).
struct NullableTag {};
inline constexpr NullableTag kNullable{};

template <class T>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(ComponentType& type) : type_(&type) {}

  template <class B>
  ComponentTypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "not a base class");
    type_->base_ = std::type_index(typeid(B));
    return *this;
  }

  template <class V, class Setter>
  ComponentTypeBuilder& Property(std::string name, Setter setter) {
    constexpr auto kind = detail::PlainKindOf<V>();
    static_assert(kind.has_value(), "use Enumeration, Reference, ReferenceArray or Asset for this type");
    PropertyDescription property;
    property.name = std::move(name);
    property.kind = *kind;
    if constexpr (*kind == PropertyKind::Integer) {
      using Limits = std::numeric_limits<V>;
      static_assert(Limits::max() <= static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max()),
                    "integers fit 64 signed bits");
      property.min = static_cast<std::int64_t>(Limits::min());
      property.max = static_cast<std::int64_t>(Limits::max());
    }
    property.set = [setter = std::move(setter)](Component& component, const PropertyValue& value) {
      std::invoke(setter, static_cast<T&>(component), detail::FromPropertyValue<V>(value));
    };
    return Add(std::move(property));
  }

  template <class E, class Setter>
  requires std::is_enum_v<E> ComponentTypeBuilder& Enumeration(std::string name,
                                                               std::vector<std::pair<std::string, E>> values,
                                                               Setter setter) {
    PropertyDescription property;
    property.name = std::move(name);
    property.kind = PropertyKind::Enumeration;
    for (auto& [text, value] : values) {
      property.enumerators.emplace_back(std::move(text), static_cast<std::int64_t>(value));
    }
    property.set = [setter = std::move(setter)](Component& component, const PropertyValue& value) {
      std::invoke(setter, static_cast<T&>(component), static_cast<E>(std::get<std::int64_t>(value)));
    };
    return Add(std::move(property));
  }

  // R is GameObject, a component type or Object (a scene object or any
  // component, as each reference says); the setter takes R*.
  template <class R, class Setter>
  ComponentTypeBuilder& Reference(std::string name, Setter setter) {
    return AddReference<R>(std::move(name), std::move(setter), false);
  }
  template <class R, class Setter>
  ComponentTypeBuilder& Reference(std::string name, Setter setter, NullableTag) {
    return AddReference<R>(std::move(name), std::move(setter), true);
  }

  // The setter takes std::vector<R*>.
  template <class R, class Setter>
  ComponentTypeBuilder& ReferenceArray(std::string name, Setter setter) {
    PropertyDescription property;
    property.name = std::move(name);
    property.kind = PropertyKind::ReferenceArray;
    property.target = detail::TargetOf<R>();
    property.any_object = std::is_same_v<R, Object>;
    property.set = [setter = std::move(setter)](Component& component, const PropertyValue& value) {
      std::vector<R*> targets;
      for (Object* target : std::get<std::vector<Object*>>(value)) {
        targets.push_back(dynamic_cast<R*>(target));
      }
      std::invoke(setter, static_cast<T&>(component), std::move(targets));
    };
    return Add(std::move(property));
  }

  // A is the asset's engine type; the setter takes std::shared_ptr<A>.
  template <class A, class Setter>
  ComponentTypeBuilder& Asset(std::string name, std::string asset_kind, Setter setter) {
    return AddAsset<A>(std::move(name), std::move(asset_kind), std::move(setter), false);
  }
  template <class A, class Setter>
  ComponentTypeBuilder& Asset(std::string name, std::string asset_kind, Setter setter, NullableTag) {
    return AddAsset<A>(std::move(name), std::move(asset_kind), std::move(setter), true);
  }

  // The adder takes (T&, std::function<void()>).
  template <class Adder>
  ComponentTypeBuilder& Event(std::string name, Adder adder) {
    type_->events_.push_back(
        {std::move(name), [adder = std::move(adder)](Component& component, std::function<void()> listener) {
           std::invoke(adder, static_cast<T&>(component), std::move(listener));
         }});
    return *this;
  }

  template <class F>
  ComponentTypeBuilder& Method(std::string name, F function) {
    type_->methods_.push_back({std::move(name), [function = std::move(function)](Component& component) {
                                 std::invoke(function, static_cast<T&>(component));
                               }});
    return *this;
  }

 private:
  ComponentTypeBuilder& Add(PropertyDescription property);

  template <class R, class Setter>
  ComponentTypeBuilder& AddReference(std::string name, Setter setter, bool nullable) {
    PropertyDescription property;
    property.name = std::move(name);
    property.kind = PropertyKind::Reference;
    property.target = detail::TargetOf<R>();
    property.any_object = std::is_same_v<R, Object>;
    property.nullable = nullable;
    property.set = [setter = std::move(setter)](Component& component, const PropertyValue& value) {
      std::invoke(setter, static_cast<T&>(component), dynamic_cast<R*>(std::get<Object*>(value)));
    };
    return Add(std::move(property));
  }

  template <class A, class Setter>
  ComponentTypeBuilder& AddAsset(std::string name, std::string asset_kind, Setter setter, bool nullable) {
    static_assert(std::is_base_of_v<Object, A>, "assets are engine objects");
    PropertyDescription property;
    property.name = std::move(name);
    property.kind = PropertyKind::Asset;
    property.nullable = nullable;
    property.asset_kind = std::move(asset_kind);
    property.accepts_asset = [](const Object& asset) { return dynamic_cast<const A*>(&asset) != nullptr; };
    property.set = [setter = std::move(setter)](Component& component, const PropertyValue& value) {
      std::invoke(setter, static_cast<T&>(component),
                  std::dynamic_pointer_cast<A>(std::get<std::shared_ptr<Object>>(value)));
    };
    return Add(std::move(property));
  }

  friend class ComponentTypes;
  ComponentType* type_;
};

template <class T>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::Add(PropertyDescription property) {
  type_->properties_.push_back(std::move(property));
  return *this;
}

// The process-wide registry of component types. Engine, framework and program
// folders register their types next to their script exports, at start-up and
// before any template is loaded.
class ComponentTypes {
 public:
  // Throws std::logic_error when the name or the native type is taken.
  template <class T>
  static ComponentTypeBuilder<T> Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "component types derive from engine::Component");
    ComponentType& type = Create(std::move(name), typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      type.create_ = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    }
    type.matches_ = [](const Component& component) {
      if constexpr (std::is_same_v<T, Component>) {
        return true;
      } else {
        return dynamic_cast<const T*>(&component) != nullptr;
      }
    };
    type.is_transform_ = std::is_base_of_v<Transform, T>;
    return ComponentTypeBuilder<T>(type);
  }

  // A type that templates and scripts can name (as a reference target, for
  // lookups) but never add, for components their owner creates once (the
  // framework's managers, the program's boot components).
  template <class T>
  static ComponentTypeBuilder<T> Describe(std::string name) {
    auto builder = Register<T>(std::move(name));
    builder.type_->create_ = nullptr;
    return builder;
  }

  static const ComponentType* Find(std::string_view name) noexcept;
  static const ComponentType* Find(std::type_index native) noexcept;
  template <class T>
  static const ComponentType* Find() noexcept {
    return Find(std::type_index(typeid(T)));
  }

 private:
  static ComponentType& Create(std::string name, std::type_index native);
};

}  // namespace engine

#pragma once

// Property values for native readers and writers (the JSON helper): scalars
// and text travel as FieldValue, everything else only through std::any.

#include <any>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/scripting/detail/members.hpp"
#include "platform/scripting/type_info.hpp"

namespace scripting::detail {

template <class V>
inline constexpr bool kIsOptional = false;
template <class V>
inline constexpr bool kIsOptional<std::optional<V>> = true;

template <class V>
constexpr FieldKind FieldKindOf() {
  if constexpr (kIsOptional<V>) {
    return FieldKindOf<typename V::value_type>();
  } else if constexpr (std::is_same_v<V, bool>) {
    return FieldKind::Boolean;
  } else if constexpr (std::is_enum_v<V> || (std::is_integral_v<V> && std::is_signed_v<V>)) {
    return FieldKind::Integer;
  } else if constexpr (std::is_integral_v<V>) {
    return FieldKind::Unsigned;
  } else if constexpr (std::is_floating_point_v<V>) {
    return FieldKind::Float;
  } else if constexpr (std::is_same_v<V, std::string>) {
    return FieldKind::Text;
  } else {
    return FieldKind::Other;
  }
}

template <class V>
FieldValue ToFieldValue(const V& value) {
  if constexpr (kIsOptional<V>) {
    return value ? ToFieldValue(*value) : FieldValue{};
  } else if constexpr (FieldKindOf<V>() == FieldKind::Boolean) {
    return value;
  } else if constexpr (FieldKindOf<V>() == FieldKind::Integer) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (FieldKindOf<V>() == FieldKind::Unsigned) {
    return static_cast<std::uint64_t>(value);
  } else if constexpr (FieldKindOf<V>() == FieldKind::Float) {
    return static_cast<double>(value);
  } else if constexpr (FieldKindOf<V>() == FieldKind::Text) {
    return value;
  } else {
    return FieldValue{};
  }
}

template <class I>
I FieldInteger(const FieldValue& value, const std::string& name) {
  auto out_of_range = [&]() -> I { throw std::invalid_argument("value of '" + name + "' is out of range"); };
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    return std::in_range<I>(*i) ? static_cast<I>(*i) : out_of_range();
  }
  if (const auto* u = std::get_if<std::uint64_t>(&value)) {
    return std::in_range<I>(*u) ? static_cast<I>(*u) : out_of_range();
  }
  if (const auto* d = std::get_if<double>(&value)) {
    if (std::floor(*d) != *d || !std::isfinite(*d)) {
      throw std::invalid_argument("value of '" + name + "' is not an integer");
    }
    if (*d < static_cast<double>(std::numeric_limits<I>::min()) ||
        *d >= static_cast<double>(std::numeric_limits<I>::max()) + 1.0) {
      return out_of_range();
    }
    return static_cast<I>(*d);
  }
  throw std::invalid_argument("'" + name + "' takes an integer");
}

template <class V>
V FromFieldValue(const FieldValue& value, const std::string& name) {
  if constexpr (kIsOptional<V>) {
    if (std::holds_alternative<std::monostate>(value)) {
      return std::nullopt;
    }
    return FromFieldValue<typename V::value_type>(value, name);
  } else if constexpr (FieldKindOf<V>() == FieldKind::Boolean) {
    if (const auto* b = std::get_if<bool>(&value)) {
      return *b;
    }
    throw std::invalid_argument("'" + name + "' takes a boolean");
  } else if constexpr (std::is_enum_v<V>) {
    return static_cast<V>(FieldInteger<std::underlying_type_t<V>>(value, name));
  } else if constexpr (std::is_integral_v<V>) {
    return FieldInteger<V>(value, name);
  } else if constexpr (std::is_floating_point_v<V>) {
    if (const auto* d = std::get_if<double>(&value)) {
      // Converting a finite number beyond V's range is undefined.
      if (std::isfinite(*d) && std::fabs(*d) > static_cast<double>(std::numeric_limits<V>::max())) {
        throw std::invalid_argument("'" + name + "' is out of range");
      }
      return static_cast<V>(*d);
    }
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
      return static_cast<V>(*i);
    }
    if (const auto* u = std::get_if<std::uint64_t>(&value)) {
      return static_cast<V>(*u);
    }
    throw std::invalid_argument("'" + name + "' takes a number");
  } else if constexpr (std::is_same_v<V, std::string>) {
    if (const auto* s = std::get_if<std::string>(&value)) {
      return *s;
    }
    throw std::invalid_argument("'" + name + "' takes a text");
  } else {
    throw std::invalid_argument("'" + name + "' is not a plain value; use SetAny");
  }
}

template <class V>
V FromAny(const std::any& value, const std::string& name) {
  if (const V* held = std::any_cast<V>(&value)) {
    return *held;
  }
  throw std::invalid_argument("'" + name + "' takes a value of another type");
}

// The native accessors of a property with values of type V: functions of V
// only, so the properties of one value type share them; each property adds
// just its reader and writer.
template <class V>
struct PropertyAccess {
  std::shared_ptr<const void> state;  // what `read` and `write` work with
  V (*read)(const void* state, const void* object) = nullptr;
  void (*write)(const void* state, void* object, V value) = nullptr;  // null: read-only
  std::string name;

  static const PropertyAccess& Of(const void* access) { return *static_cast<const PropertyAccess*>(access); }
  V Read(const void* object) const { return read(state.get(), object); }

  static FieldValue Get(const void* access, const void* object) {
    return ToFieldValue<V>(Of(access).Read(object));
  }
  static std::any GetAny(const void* access, const void* object) { return std::any(Of(access).Read(object)); }
  static void Set(const void* access, void* object, const FieldValue& value) {
    const PropertyAccess& self = Of(access);
    self.write(self.state.get(), object, FromFieldValue<V>(value, self.name));
  }
  static void SetAny(const void* access, void* object, const std::any& value) {
    const PropertyAccess& self = Of(access);
    self.write(self.state.get(), object, FromAny<V>(value, self.name));
  }
};

template <class V>
PropertyNative MakePropertyNative(PropertyAccess<V> access) {
  using Access = PropertyAccess<V>;
  PropertyNative native;
  native.kind = FieldKindOf<V>();
  native.get = &Access::Get;
  if constexpr (std::is_copy_constructible_v<V>) {
    native.get_any = &Access::GetAny;
    if (access.write != nullptr) {
      native.set = &Access::Set;
      native.set_any = &Access::SetAny;
    }
  }
  native.access = MakeErased<Access>(std::move(access));
  return native;
}

}  // namespace scripting::detail

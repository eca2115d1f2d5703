#pragma once

// The registry of exported types as native code sees it. Lua's C API stays
// out: the state is only named here.

#include <any>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

struct lua_State;

namespace scripting {

class TypeInfo;

// How instances of a registered type live between Lua and native code.
enum class TypeKind {
  Record,        // shared through std::shared_ptr; one userdata per object
  EngineObject,  // derived from engine::Object; held weakly, reads as destroyed
  Value,         // copied into the userdata (vectors, colours, rectangles)
  Enum,          // plain integers
  Static,        // no instances
};

// Operators of a type, exported as Lua metamethods.
enum class Op { Add, Sub, Mul, Div, Mod, Unm, Eq, Lt, Le, Len, Concat, ToString };

// A property value read or written from native code without a Lua state.
using FieldValue = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string>;
enum class FieldKind { Boolean, Integer, Unsigned, Float, Text, Other };

namespace detail {
struct Box;
class Context;
struct DeclaredMembers;
struct DeclaredProperty;
struct SealedMembers;
struct ValueOps;
using CastFn = void* (*)(void*);
}  // namespace detail

// A property or field as native code sees it (the JSON helper fills and writes
// records through these). `object` points to an object of the type whose
// Properties() produced this entry.
class PropertyInfo {
 public:
  PropertyInfo(const detail::DeclaredProperty* property, std::vector<detail::CastFn> path)
      : property_(property), path_(std::move(path)) {}

  const std::string& Name() const noexcept;
  bool IsField() const noexcept;
  FieldKind Kind() const noexcept;
  bool CanWrite() const noexcept;

  // Kind Other reads as std::monostate; use GetAny for those.
  FieldValue Get(const void* object) const;
  // Converts like a script assignment; throws std::invalid_argument on a value
  // of the wrong kind or out of range, std::logic_error on a read-only member.
  void Set(void* object, const FieldValue& value) const;
  std::any GetAny(const void* object) const;
  void SetAny(void* object, const std::any& value) const;

 private:
  void* Resolve(const void* object) const;

  const detail::DeclaredProperty* property_;
  std::vector<detail::CastFn> path_;
};

class TypeInfo {
 public:
  using ToAny = std::any (*)(const detail::Box& box);

  TypeInfo(std::string full_name, TypeKind kind, std::optional<std::type_index> native_type);
  ~TypeInfo();
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  const std::string& FullName() const noexcept { return full_name_; }
  // The last segment of the full name.
  std::string_view Name() const noexcept;
  TypeKind Kind() const noexcept { return kind_; }
  const std::optional<std::type_index>& NativeType() const noexcept { return native_type_; }

  // True for the type itself and for types derived from `other`.
  bool IsA(const TypeInfo* other) const;
  // Instance properties and fields in declaration order, base classes first.
  std::vector<PropertyInfo> Properties() const;
  std::optional<PropertyInfo> FindProperty(std::string_view name) const;
  // A default-constructed instance of a value type; empty for other kinds and
  // for value types without a default constructor.
  std::any MakeDefault() const;

  // Registration side (used by the class builders).
  detail::DeclaredMembers& Declare();
  void SetValueOps(const detail::ValueOps& ops);
  void SetToAny(ToAny to_any) { to_any_ = to_any; }

  // Binding side: the merged members. Seals the type (and its bases) on first
  // use; throws std::logic_error when a base class is not registered.
  const detail::SealedMembers& Sealed() const;
  // The merged members when already sealed, else null; never throws.
  const detail::SealedMembers* SealedView() const noexcept {
    return sealed_view_.load(std::memory_order_acquire);
  }
  const detail::ValueOps& Values() const noexcept { return *value_ops_; }
  ToAny ToAnyFunction() const noexcept { return to_any_; }

 private:
  void CollectProperties(std::vector<PropertyInfo>& out, const std::vector<detail::CastFn>& path) const;

  std::string full_name_;
  TypeKind kind_;
  std::optional<std::type_index> native_type_;
  std::unique_ptr<detail::ValueOps> value_ops_;
  ToAny to_any_ = nullptr;
  std::unique_ptr<detail::DeclaredMembers> declared_;
  mutable std::mutex seal_mutex_;
  mutable std::unique_ptr<detail::SealedMembers> sealed_;
  mutable std::atomic<const detail::SealedMembers*> sealed_view_{nullptr};
};

// The process-wide table of exported types. Types are registered at start-up,
// before the environments that use them are created; reads are thread-safe.
class TypeRegistry {
 public:
  using AnyPusher = void (*)(lua_State* L, detail::Context& context, const std::any& value);

  static const TypeInfo* Find(std::string_view full_name);
  static const TypeInfo* Find(std::type_index native_type);
  static std::vector<const TypeInfo*> All();

  // Throws std::logic_error when the name is taken.
  static TypeInfo& Create(std::string full_name, TypeKind kind, std::optional<std::type_index> native_type);
  static void AddAnyPusher(std::type_index held_type, AnyPusher pusher);
  static AnyPusher FindAnyPusher(std::type_index held_type);
};

// The registered type of T, set when T is registered.
template <class T>
struct TypeSlot {
  static inline const TypeInfo* info = nullptr;
  static const TypeInfo* Get() noexcept { return info; }
};

template <class T>
const TypeInfo* TypeOf() {
  return TypeSlot<std::remove_cv_t<T>>::Get();
}

}  // namespace scripting

#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/scripting/lua_headers.hpp"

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

using CastFn = void* (*)(void*);

// One native callable as Lua sees it. `run` converts the arguments at
// [first, first + count) (and the receiver at `self` when not 0), calls, and
// pushes the results without raising; it returns the number of results or -1
// with the error left in the context.
struct Overload {
  std::string name;
  std::string (*describe)() = nullptr;  // parameter list for messages
  int min_args = 0;
  int max_args = 0;
  int (*run)(lua_State* L, const Overload& self, int self_index, int first, int count) = nullptr;
  int (*score)(lua_State* L, int first, int count) = nullptr;
  std::shared_ptr<const void> callable;
};

struct PropertyNative {
  FieldKind kind = FieldKind::Other;
  std::function<FieldValue(const void*)> get;
  std::function<void(void*, const FieldValue&)> set;
  std::function<std::any(const void*)> get_any;
  std::function<void(void*, const std::any&)> set_any;
};

struct DeclaredProperty {
  std::string name;
  bool is_field = false;
  const Overload* getter = nullptr;
  const Overload* setter = nullptr;
  PropertyNative native;
};

struct DeclaredMethod {
  std::string name;
  const Overload* overload = nullptr;
};

struct DeclaredStaticProperty {
  std::string name;
  const Overload* getter = nullptr;
  const Overload* setter = nullptr;
};

struct DeclaredConstant {
  std::string name;
  FieldValue value;
};

struct BaseLink {
  const TypeInfo* const* slot;  // filled when the base is registered
  CastFn cast;                  // derived pointer to base pointer
};

struct ValueOps {
  std::size_t size = 0;
  std::size_t align = 0;
  void (*copy)(void* destination, const void* source) noexcept = nullptr;
  void (*destroy)(void* object) noexcept = nullptr;
  // A default-constructed value, for arrays made by type at run time.
  std::any (*make_default)() = nullptr;
};

// What a registration declares, in declaration order.
struct DeclaredMembers {
  std::deque<Overload> overloads;  // storage; members point into it
  std::vector<BaseLink> bases;
  std::vector<const Overload*> constructors;
  std::vector<DeclaredMethod> methods;
  std::vector<DeclaredMethod> static_methods;
  std::vector<DeclaredProperty> properties;
  std::vector<DeclaredStaticProperty> static_properties;
  std::vector<DeclaredConstant> constants;
  std::vector<std::pair<Op, const Overload*>> operators;
  const Overload* index_get = nullptr;
  const Overload* index_set = nullptr;
};

struct MethodSet {
  std::string name;  // qualified
  std::vector<const Overload*> overloads;
  std::string_view Member() const { return std::string_view(name).substr(name.rfind('.') + 1); }
};

struct PropertyMember {
  std::string name;
  const Overload* getter = nullptr;
  const Overload* setter = nullptr;
};

struct ResolvedBase {
  const TypeInfo* type;
  CastFn cast;
};

// Members with those of the base classes merged in: what a Lua environment
// builds its tables from. Immutable once built.
struct SealedMembers {
  std::vector<ResolvedBase> bases;
  std::deque<MethodSet> method_sets;
  std::vector<MethodSet*> methods;
  std::vector<MethodSet*> static_methods;
  std::deque<PropertyMember> properties;
  std::deque<PropertyMember> static_properties;
  std::vector<DeclaredConstant> constants;
  MethodSet constructors;
  std::vector<std::pair<Op, MethodSet*>> operators;
  const Overload* index_get = nullptr;
  const Overload* index_set = nullptr;
};

void* UpCast(const TypeInfo* from, void* object, const TypeInfo* to);
// Inheritance distance from `from` to `to` (0 for the same type), or -1.
int Distance(const TypeInfo* from, const TypeInfo* to);

}  // namespace detail

// A property or field as native code sees it (the JSON helper fills and writes
// records through these). `object` points to an object of the type whose
// Properties() produced this entry.
class PropertyInfo {
 public:
  PropertyInfo(const detail::DeclaredProperty* property, std::vector<detail::CastFn> path)
      : property_(property), path_(std::move(path)) {}

  const std::string& Name() const noexcept { return property_->name; }
  bool IsField() const noexcept { return property_->is_field; }
  FieldKind Kind() const noexcept { return property_->native.kind; }
  bool CanWrite() const noexcept { return static_cast<bool>(property_->native.set_any); }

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

  // Registration side (used by the class builders).
  detail::DeclaredMembers& Declare();
  void SetValueOps(detail::ValueOps ops) { value_ops_ = ops; }
  void SetToAny(ToAny to_any) { to_any_ = to_any; }

  // Binding side: the merged members. Seals the type (and its bases) on first
  // use; throws std::logic_error when a base class is not registered.
  const detail::SealedMembers& Sealed() const;
  // The merged members when already sealed, else null; never throws.
  const detail::SealedMembers* SealedView() const noexcept {
    return sealed_view_.load(std::memory_order_acquire);
  }
  const detail::ValueOps& Values() const noexcept { return value_ops_; }
  ToAny ToAnyFunction() const noexcept { return to_any_; }

 private:
  void CollectProperties(std::vector<PropertyInfo>& out, const std::vector<detail::CastFn>& path) const;

  std::string full_name_;
  TypeKind kind_;
  std::optional<std::type_index> native_type_;
  detail::ValueOps value_ops_;
  ToAny to_any_ = nullptr;
  detail::DeclaredMembers declared_;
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

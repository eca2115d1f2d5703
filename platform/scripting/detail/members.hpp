#pragma once

// What a registration declares about a type, and the merged view (base class
// members included) that a Lua environment builds its tables from.

#include <any>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scripting/type_info.hpp"

namespace scripting::detail {

// One native callable as Lua sees it. `run` converts the arguments at
// [first, first + count) (and the receiver at `self_index` when not 0),
// calls, and pushes the results without raising; it returns the number of
// results or -1 with the error (named after `name`) left in the context.
// `score` rates how well Lua arguments fit, for choosing among overloads.
struct Overload {
  using Run = int (*)(lua_State* L, Context& context, const void* callable, const std::string& name,
                      int self_index, int first, int count) noexcept;
  using Score = int (*)(lua_State* L, int first, int count);

  std::string name;
  std::string (*describe)() = nullptr;  // parameter list for messages
  int min_args = 0;
  int max_args = 0;
  Run run = nullptr;
  Score score = nullptr;
  std::shared_ptr<const void> callable;
};

// A property as native code reads and writes it: functions of the value type
// over `access`, which knows the property's own reader and writer. `set` and
// `set_any` are null for read-only properties, `get_any` for values that
// cannot be copied.
struct PropertyNative {
  FieldKind kind = FieldKind::Other;
  std::shared_ptr<const void> access;
  FieldValue (*get)(const void* access, const void* object) = nullptr;
  void (*set)(const void* access, void* object, const FieldValue& value) = nullptr;
  std::any (*get_any)(const void* access, const void* object) = nullptr;
  void (*set_any)(const void* access, void* object, const std::any& value) = nullptr;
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

// Members with those of the base classes merged in. Immutable once built.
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

void* UpCastToBase(const TypeInfo* from, void* object, const TypeInfo* to);
int DistanceToBase(const TypeInfo* from, const TypeInfo* to);
// Objects are mostly used as their own type: that case costs no call.
inline void* UpCast(const TypeInfo* from, void* object, const TypeInfo* to) {
  return from == to ? object : UpCastToBase(from, object, to);
}
// Inheritance distance from `from` to `to` (0 for the same type), or -1.
inline int Distance(const TypeInfo* from, const TypeInfo* to) {
  return from == to ? 0 : DistanceToBase(from, to);
}

template <class T>
void DeleteErased(const void* object) noexcept {
  delete static_cast<const T*>(object);
}

// Shared ownership of an object only its creator knows the type of. The
// deleter is a plain function pointer, so every T shares one control block
// type (make_shared would instantiate one per T).
template <class T, class... A>
std::shared_ptr<const void> MakeErased(A&&... args) {
  return std::shared_ptr<const void>(static_cast<const void*>(new T{std::forward<A>(args)...}),
                                     &DeleteErased<T>);
}

}  // namespace scripting::detail

#pragma once

// Objects of registered classes as arguments (resolved to the object in the
// userdata) and as staged values (one userdata per object, by its actual
// registered type, or a copy for value types). Shared by the converters of
// classes and of lists, and by the parameters of native calls.

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/scripting/detail/convert_fwd.hpp"

namespace scripting::detail {

template <class T>
const TypeInfo* RequireType() {
  const TypeInfo* type = TypeOf<T>();
  if (type == nullptr) {
    throw std::logic_error(std::string("native type ") + typeid(T).name() + " is not exported to Lua");
  }
  return type;
}

template <class T>
inline constexpr bool kIsEngineObject = std::is_base_of_v<engine::Object, T>;

template <class T>
inline constexpr bool kSharesFromThis = requires(T& object) {
  object.weak_from_this();
};

// An object argument, kept alive for the duration of the call.
template <class T>
struct ObjectArg {
  T* object = nullptr;
  const Box* box = nullptr;
  std::shared_ptr<engine::Object> keep;
};

template <class T>
int ScoreObject(lua_State* L, int idx, bool nullable) noexcept {
  if (IsNoneOrNil(L, idx)) {
    return nullable ? kNilAsNone : kNoMatch;
  }
  const Box* box = TestBox(L, idx);
  if (box == nullptr) {
    return kNoMatch;
  }
  try {
    const TypeInfo* type = TypeOf<T>();
    if (type == nullptr) {
      return kNoMatch;
    }
    int distance = Distance(box->type, type);
    return distance < 0 ? kNoMatch : kExact - std::min(distance, kExact / 2);
  } catch (...) {
    return kNoMatch;
  }
}

template <class T>
ObjectArg<T> GetObject(lua_State* L, int idx, bool nullable) {
  ObjectArg<T> argument;
  if (nullable && IsNoneOrNil(L, idx)) {
    return argument;
  }
  const TypeInfo* type = RequireType<T>();
  const Box* box = TestBox(L, idx);
  if (box == nullptr || Distance(box->type, type) < 0) {
    throw ArgError(WrongType(L, idx, type->FullName()));
  }
  void* live = LiveObject(*box, &argument.keep);
  argument.object = static_cast<T*>(UpCast(box->type, live, type));
  argument.box = box;
  return argument;
}

// The registered type and address of an object: its most derived registered
// type when T is polymorphic (records pushed as a base are seen as what they
// are), with the most derived address as its identity.
template <class T>
void Resolve(Context& context, T* object, const TypeInfo*& type, void*& address, const void*& key) {
  type = RequireType<T>();
  address = const_cast<void*>(static_cast<const void*>(object));
  key = address;
  if constexpr (std::is_polymorphic_v<T>) {
    key = dynamic_cast<const void*>(object);
    // By address: comparing type_info objects may compare their names.
    const std::type_info& actual = typeid(*object);
    if (&actual != &typeid(T)) {
      const TypeInfo* derived = context.DynamicType(actual);
      if (derived != nullptr && derived != type && derived->IsA(type)) {
        type = derived;
        address = const_cast<void*>(key);
      }
    }
  }
  type->Sealed();
}

// Stages a shared object. Engine objects are held weakly unless `owned`: an
// object nobody else holds would die at once.
template <class T>
void StageShared(lua_State* L, Context& context, const std::shared_ptr<T>& shared, bool owned) {
  std::shared_ptr<std::remove_const_t<T>> object = std::const_pointer_cast<std::remove_const_t<T>>(shared);
  if constexpr (kIsEngineObject<T>) {
    if (object == nullptr || object->IsDestroyed()) {
      PushNil(L);
      return;
    }
  } else if (object == nullptr) {
    PushNil(L);
    return;
  }
  const TypeInfo* type = nullptr;
  void* address = nullptr;
  const void* key = nullptr;
  Resolve<std::remove_const_t<T>>(context, object.get(), type, address, key);
  // Built aside first: an object Lua has a userdata for is pushed at once.
  Staged pending;
  pending.kind = Staged::Kind::Object;
  pending.type = type;
  pending.object = address;
  pending.key = key;
  if constexpr (kIsEngineObject<T>) {
    std::shared_ptr<engine::Object> engine_object = object;
    pending.engine_object = engine_object.get();
    pending.weak = engine_object;
    if (owned) {
      pending.strong = std::move(engine_object);
    }
  } else {
    pending.strong = std::move(object);
  }
  if (PushCachedObject(L, context, pending)) {
    return;
  }
  Staged& staged = context.Stage(PushPlaceholder(L));
  staged.kind = pending.kind;
  staged.type = pending.type;
  staged.object = pending.object;
  staged.key = pending.key;
  staged.engine_object = pending.engine_object;
  staged.strong = std::move(pending.strong);
  staged.weak = std::move(pending.weak);
}

template <class T>
void StageValue(lua_State* L, Context& context, const T& value) {
  const TypeInfo* type = RequireType<T>();
  type->Sealed();
  Staged& staged = context.Stage(PushPlaceholder(L));
  staged.kind = Staged::Kind::Value;
  staged.type = type;
  if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) <= Staged::kInlineValue && alignof(T) <= 16) {
    std::memcpy(staged.value, &value, sizeof(T));
    staged.inline_value = true;
  } else {
    auto copy = std::make_shared<T>(value);
    staged.object = copy.get();
    staged.strong = std::move(copy);
  }
}

}  // namespace scripting::detail

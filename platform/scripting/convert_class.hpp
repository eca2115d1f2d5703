/*
 * Finds the native object behind a Lua userdata, and decides how a native object is held when it
 * goes to Lua. Arguments are checked by inheritance distance and cast to the address of the wanted
 * class. For pushes, Pusher chooses by the C++ form (value, reference, pointer or member), and
 * PushByValue and PushReference then choose between copy, weak handle and shared ownership. All of
 * these end in StageShared or StageValue, which push nil and describe the intended userdata in the
 * Context's stage.
 */
#pragma once

// Native objects and values of registered classes: arguments resolve to the
// object in the userdata; pushes give one userdata per object (by its actual
// registered type) or a copy for value types.

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

#include "platform/scripting/convert.hpp"

namespace scripting::detail {

// For places where an unregistered class is a programming error. ScoreObject calls TypeOf directly
// instead, so that there it just means no match.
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
  // object and box both stay null when a nullable argument was nil; the shared_ptr converter
  // relies on that to return null. box points at the record of the userdata, so it is only for use
  // while the argument is on the stack.
  T* object = nullptr;
  const Box* box = nullptr;
  std::shared_ptr<engine::Object> keep;
};

template <class T>
int ScoreObject(lua_State* L, int idx, bool nullable) noexcept {
  if (lua_isnoneornil(L, idx)) {
    return nullable ? kNilAsNone : kNoMatch;
  }
  const Box* box = TestBox(L, idx);
  if (box == nullptr) {
    return kNoMatch;
  }
  // The function is noexcept, so an exception escaping from the type lookup would end the program;
  // it counts as no match instead.
  try {
    const TypeInfo* type = TypeOf<T>();
    if (type == nullptr) {
      return kNoMatch;
    }
    int distance = Distance(box->type, type);
    // The exact class scores 100, its direct base 99 and the next 98, so the closest overload
    // wins. The deduction stops at 50, which keeps even a distant base above nil (30).
    return distance < 0 ? kNoMatch : kExact - std::min(distance, kExact / 2);
  } catch (...) {
    return kNoMatch;
  }
}

template <class T>
ObjectArg<T> GetObject(lua_State* L, int idx, bool nullable) {
  ObjectArg<T> argument;
  if (nullable && lua_isnoneornil(L, idx)) {
    return argument;
  }
  const TypeInfo* type = RequireType<T>();
  const Box* box = TestBox(L, idx);
  // Nil for a parameter that isn't nullable also ends here, as a value without a box.
  if (box == nullptr || Distance(box->type, type) < 0) {
    throw ArgError(WrongType(L, idx, type->FullName()));
  }
  void* live = LiveObject(*box, &argument.keep);
  // A base subobject can lie at a different address than the whole object, so the pointer is
  // adjusted from the box's type to T and not merely reinterpreted.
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
    // Casting to void gives the address of the whole object, so one object pushed through two
    // different bases gets the same key.
    key = dynamic_cast<const void*>(object);
    const std::type_info& actual = typeid(*object);
    if (actual != typeid(T)) {
      const TypeInfo* derived = context.DynamicType(actual);
      // If the actual class has no registered type that is also a T, the object is pushed as a T
      // at its T address.
      if (derived != nullptr && derived->IsA(type)) {
        type = derived;
        // Type and address must change together, because a later UpCast starts from the address
        // that belongs to the box's type.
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
  // Const is dropped here, so a const object looks the same to Lua as any other.
  std::shared_ptr<std::remove_const_t<T>> object = std::const_pointer_cast<std::remove_const_t<T>>(shared);
  if constexpr (kIsEngineObject<T>) {
    // Destroyed engine objects reach Lua as nil even while something still holds their memory.
    if (object == nullptr || object->IsDestroyed()) {
      lua_pushnil(L);
      return;
    }
  } else if (object == nullptr) {
    lua_pushnil(L);
    return;
  }
  const TypeInfo* type = nullptr;
  void* address = nullptr;
  const void* key = nullptr;
  // Has to run before object is moved into the stage below, since it reads the raw pointer.
  Resolve<std::remove_const_t<T>>(context, object.get(), type, address, key);
  lua_pushnil(L);
  Staged& staged = context.Stage(lua_gettop(L));
  staged.kind = Staged::Kind::Object;
  staged.type = type;
  staged.object = address;
  staged.key = key;
  if constexpr (kIsEngineObject<T>) {
    std::shared_ptr<engine::Object> engine_object = object;
    staged.engine_object = engine_object.get();
    // The weak reference is set for owned objects too; ownership only adds a strong one. It and
    // the raw pointer are taken before the move empties engine_object.
    staged.weak = engine_object;
    if (owned) {
      staged.strong = std::move(engine_object);
    }
  } else {
    staged.strong = std::move(object);
  }
}

template <class T>
void StageValue(lua_State* L, Context& context, const T& value) {
  const TypeInfo* type = RequireType<T>();
  type->Sealed();
  lua_pushnil(L);
  Staged& staged = context.Stage(lua_gettop(L));
  staged.kind = Staged::Kind::Value;
  staged.type = type;
  // Small values that can be copied byte by byte are kept inside the stage entry, which saves an
  // allocation. Larger, more strictly aligned or non-trivial ones get a copy on the heap.
  if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) <= Staged::kInlineValue && alignof(T) <= 16) {
    std::memcpy(staged.value, &value, sizeof(T));
    staged.inline_value = true;
  } else {
    auto copy = std::make_shared<T>(value);
    // The address is saved before copy is moved from, and stays valid because strong owns the
    // object.
    staged.object = copy.get();
    staged.strong = std::move(copy);
  }
}

// Pushes an object given by value: value types are copied, other objects move
// into shared ownership by Lua.
template <class T, class U>
void PushByValue(lua_State* L, Context& context, U&& value) {
  const TypeInfo* type = RequireType<T>();
  // The kind is known only at run time but copyability at compile time, hence the nested test: it
  // lets classes without a copy constructor compile, and they go on to the cases below.
  if (type->Kind() == TypeKind::Value) {
    if constexpr (std::is_copy_constructible_v<T>) {
      StageValue<T>(L, context, value);
      return;
    }
  }
  if constexpr (std::is_constructible_v<T, U&&>) {
    // Lua has to own this object, as the new shared_ptr is its only holder.
    StageShared<T>(L, context, std::make_shared<T>(std::forward<U>(value)), true);
  } else {
    throw std::logic_error("'" + type->FullName() + "' cannot be handed to Lua by value");
  }
}

// Pushes an object given by reference. Engine objects travel as handles,
// value types as copies; other objects are shared through shared_from_this
// when they have it, and copied otherwise (a reference alone says nothing
// about how long the object lives).
template <class T>
void PushReference(lua_State* L, Context& context, T& object) {
  if constexpr (kIsEngineObject<T>) {
    std::shared_ptr<T> shared = std::dynamic_pointer_cast<T>(object.shared_from_this());
    StageShared<T>(L, context, shared, false);
  } else {
    const TypeInfo* type = RequireType<T>();
    if (type->Kind() != TypeKind::Value) {
      if constexpr (kSharesFromThis<T>) {
        // The lock comes back empty when no shared_ptr owns the object, for example one on the
        // stack, and the object is then handed over by value.
        if (auto shared = std::static_pointer_cast<T>(object.weak_from_this().lock())) {
          StageShared<T>(L, context, shared, true);
          return;
        }
      }
    }
    // Passed as an lvalue, so the caller's object is copied and never moved from.
    PushByValue<T>(L, context, object);
  }
}

template <class T>
requires kIsNativeClass<T>
struct Converter<T, void> {
  static constexpr bool kNullable = false;
  using Storage = ObjectArg<T>;
  static int Score(lua_State* L, int idx) noexcept { return ScoreObject<T>(L, idx, false); }
  static Storage Get(lua_State* L, int idx) { return GetObject<T>(L, idx, false); }
  static T& Pass(Storage& storage) { return *storage.object; }
  template <class U>
  static void Push(lua_State* L, Context& context, U&& value) {
    PushByValue<T>(L, context, std::forward<U>(value));
  }
  static std::string Name() {
    // Uses TypeOf so that building an error message doesn't itself throw for an unregistered
    // class.
    const TypeInfo* type = TypeOf<T>();
    return type != nullptr ? type->FullName() : "native object";
  }
};

template <class T>
requires kIsNativeClass<T>
struct Converter<std::shared_ptr<T>> {
  static constexpr bool kNullable = true;
  using Storage = std::shared_ptr<T>;
  static int Score(lua_State* L, int idx) noexcept { return ScoreObject<T>(L, idx, true); }
  static Storage Get(lua_State* L, int idx) {
    ObjectArg<T> argument = GetObject<T>(L, idx, true);
    if (argument.box == nullptr) {
      return nullptr;
    }
    if (argument.keep) {
      // Shares the reference count of keep but points at the T inside, which may have another
      // address than the engine::Object.
      return Storage(argument.keep, argument.object);
    }
    if (argument.box->strong) {
      return Storage(argument.box->strong, argument.object);
    }
    if constexpr (std::is_copy_constructible_v<T>) {
      // Later changes to this copy don't show in the Lua value.
      return std::make_shared<T>(*argument.object);  // a value type: a copy of its own
    } else {
      throw ArgError("'" + Converter<T>::Name() + "' cannot be shared");
    }
  }
  static void Push(lua_State* L, Context& context, const Storage& value) {
    // A count of 1 means the value being pushed is the only owner, as with a newly created engine
    // object, so Lua must hold it strongly. With other owners a weak hold is enough. Classes that
    // aren't engine objects are always owned.
    StageShared<T>(L, context, value, !kIsEngineObject<T> || value.use_count() == 1);
  }
  static std::string Name() { return Converter<T>::Name(); }
};

// Handles: a destroyed object passes as an empty handle.
template <class T>
struct Converter<engine::Handle<T>> {
  static constexpr bool kNullable = true;
  using Storage = engine::Handle<T>;
  static int Score(lua_State* L, int idx) noexcept { return ScoreObject<T>(L, idx, true); }
  static Storage Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
      return {};
    }
    const TypeInfo* type = RequireType<T>();
    const Box* box = TestBox(L, idx);
    // The type is checked before the object's state, so a value of the wrong class is an error
    // even if its object is already gone.
    if (box == nullptr || Distance(box->type, type) < 0) {
      throw ArgError(WrongType(L, idx, type->FullName()));
    }
    // Locking before the IsDestroyed test keeps the object in memory while it is examined.
    std::shared_ptr<engine::Object> locked = box->weak.lock();
    if (!locked || locked->IsDestroyed()) {
      return {};
    }
    return Storage(std::shared_ptr<T>(locked, static_cast<T*>(UpCast(box->type, box->object, type))));
  }
  static void Push(lua_State* L, Context& context, const Storage& value) {
    // A handle never makes Lua an owner, even if the pointer locked here is the last one.
    StageShared<T>(L, context, value.Lock(), false);
  }
  static std::string Name() { return Converter<T>::Name(); }
};

// Plain values go to the Converter of the type without const; the owner argument matters only for
// members.
template <class T>
struct Pusher {
  template <class U>
  static void Push(lua_State* L, Context& context, U&& value, const std::shared_ptr<void>*) {
    Converter<std::remove_cv_t<T>>::Push(L, context, std::forward<U>(value));
  }
};

template <class T>
struct Pusher<T&> {
  static void Push(lua_State* L, Context& context, T& value, const std::shared_ptr<void>*) {
    using V = std::remove_cv_t<T>;
    if constexpr (kIsNativeClass<V>) {
      PushReference<V>(L, context, const_cast<V&>(value));
    } else {
      Converter<V>::Push(L, context, value);
    }
  }
};

// A data member of an object, read through a field: shared with the object
// that holds it (its address lives as long as that object).
template <class M>
struct MemberRef {
  M* member;
};

template <class T>
inline constexpr bool kIsList = false;
// Byte vectors are left out because they cross as Lua strings, not as lists.
template <class T>
inline constexpr bool kIsList<std::vector<T>> = !std::is_same_v<T, std::uint8_t>;

template <class M>
struct Pusher<MemberRef<M>> {
  static void Push(lua_State* L, Context& context, MemberRef<M> field, const std::shared_ptr<void>* owner) {
    using V = std::remove_cv_t<M>;
    V& value = const_cast<V&>(*field.member);
    bool shared = owner != nullptr && *owner != nullptr;
    if constexpr (kIsNativeClass<V>) {
      // Value types are copied even when an owner is known, so changing such a field's value in
      // Lua doesn't change the object it was read from.
      if (shared && RequireType<V>()->Kind() != TypeKind::Value) {
        // This shared_ptr counts on the owner but points at the member, so Lua holding the member
        // keeps the whole object alive.
        StageShared<V>(L, context, std::shared_ptr<V>(*owner, &value), true);
        return;
      }
    } else if constexpr (kIsList<V>) {
      // With an owner, Lua gets the vector that sits in the object and not a converted copy.
      if (shared) {
        StageShared<V>(L, context, std::shared_ptr<V>(*owner, &value), true);
        return;
      }
    }
    // Without an owner nothing guarantees the member's lifetime, so it is treated like any other
    // reference.
    Pusher<V&>::Push(L, context, value, nullptr);
  }
};

template <class T>
struct Pusher<T&&> : Pusher<T> {};

template <class T>
struct Pusher<T*> {
  static void Push(lua_State* L, Context& context, T* value, const std::shared_ptr<void>*) {
    using V = std::remove_cv_t<T>;
    // Text and type pointers are sorted out first, since neither counts as a native class and both
    // would fail the assertion below.
    if constexpr (std::is_same_v<V, char>) {
      Converter<const char*>::Push(L, context, value);
    } else if constexpr (std::is_same_v<V, TypeInfo>) {
      Converter<const TypeInfo*>::Push(L, context, value);
    } else {
      static_assert(kIsNativeClass<V>, "pointers cross to Lua only for exported classes");
      if (value == nullptr) {
        lua_pushnil(L);
      } else {
        // A pointer follows the rules for references, so an object that can't be shared may reach
        // Lua as a copy.
        PushReference<V>(L, context, const_cast<V&>(*value));
      }
    }
  }
};

}  // namespace scripting::detail

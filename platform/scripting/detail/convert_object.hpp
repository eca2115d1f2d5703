/*
 * Hands registered objects to and from Lua and decides, by type and by how the object is given,
 * whether the other side gets a copy, shared ownership or a handle. Arguments are found through
 * their box and cast to the wanted type. Results enter through Pusher, which picks a route by
 * value category: plain values go to the Converter, references and pointers to PushReference, and
 * data members to a pointer that shares ownership with their owner. PushReference falls back to
 * PushByValue when an object cannot be shared.
 */
#pragma once

// Converters of registered classes: objects and values, shared pointers and
// engine handles, and the pushers of results by value, reference and pointer.

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scripting/detail/convert_fwd.hpp"
#include "platform/scripting/detail/objects.hpp"

namespace scripting::detail {

// Pushes an object given by value: value types are copied, other objects move
// into shared ownership by Lua.
template <class T, class U>
void PushByValue(lua_State* L, Context& context, U&& value) {
  const TypeInfo* type = RequireType<T>();
  // The kind is known only at run time, while copyability is a compile-time fact, so both are
  // tested. A value type that cannot be copied falls through to shared ownership.
  if (type->Kind() == TypeKind::Value) {
    if constexpr (std::is_copy_constructible_v<T>) {
      StageValue<T>(L, context, value);
      return;
    }
  }
  // U decides between copy and move: an lvalue copies into the new shared object, an rvalue moves.
  // A type that allows neither still compiles and raises logic_error when such a push is
  // attempted.
  if constexpr (std::is_constructible_v<T, U&&>) {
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
    // shared_from_this yields a pointer to the class that declares it, so it is cast back to T
    // before staging.
    std::shared_ptr<T> shared = std::dynamic_pointer_cast<T>(object.shared_from_this());
    StageShared<T>(L, context, shared, false);
  } else {
    const TypeInfo* type = RequireType<T>();
    if (type->Kind() != TypeKind::Value) {
      if constexpr (kSharesFromThis<T>) {
        // lock() gives null for an object that no shared_ptr owns, such as a local or a plain
        // member; the push then falls through to the copy below.
        if (auto shared = std::static_pointer_cast<T>(object.weak_from_this().lock())) {
          StageShared<T>(L, context, shared, true);
          return;
        }
      }
    }
    // object is an lvalue, so PushByValue copies it and leaves the caller's object intact.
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
  // Gives the callee the object itself, so its changes are visible to the script. The reference is
  // tied to the storage, which has to stay alive for the duration of the call.
  static T& Pass(Storage& storage) { return *storage.object; }
  template <class U>
  static void Push(lua_State* L, Context& context, U&& value) {
    PushByValue<T>(L, context, std::forward<U>(value));
  }
  static std::string Name() {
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
    // Ownership is sought in order: the reference taken while reading the argument, then the one
    // held by the box. Both results share that ownership but point at the T inside. With neither,
    // a copyable type is copied, and later native changes do not reach the script's object.
    if (argument.keep) {
      return Storage(argument.keep, argument.object);
    }
    if (argument.box->strong) {
      return Storage(argument.box->strong, argument.object);
    }
    if constexpr (std::is_copy_constructible_v<T>) {
      return std::make_shared<T>(*argument.object);  // a value type: a copy of its own
    } else {
      throw ArgError("'" + Converter<T>::Name() + "' cannot be shared");
    }
  }
  static void Push(lua_State* L, Context& context, const Storage& value) {
    // An engine object is normally pushed without ownership. When this pointer is its sole owner
    // (a count of 1), the object would die once the caller lets go, so Lua takes ownership
    // instead.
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
    if (IsNoneOrNil(L, idx)) {
      return {};
    }
    const TypeInfo* type = RequireType<T>();
    const Box* box = TestBox(L, idx);
    // A negative distance means that the boxed type is not T or derived from it. This is an error,
    // unlike a destroyed object, which gives an empty handle.
    if (box == nullptr || Distance(box->type, type) < 0) {
      throw ArgError(WrongType(L, idx, type->FullName()));
    }
    // The lock is taken before box->object is used and held while the handle is built, so the
    // object cannot be freed in between. UpCast adjusts the address for T, and the new pointer
    // shares ownership with locked.
    std::shared_ptr<engine::Object> locked = box->weak.lock();
    if (!locked || locked->IsDestroyed()) {
      return {};
    }
    return Storage(std::shared_ptr<T>(locked, static_cast<T*>(UpCast(box->type, box->object, type))));
  }
  static void Push(lua_State* L, Context& context, const Storage& value) {
    // Pushing a handle does not make Lua an owner.
    StageShared<T>(L, context, value.Lock(), false);
  }
  static std::string Name() { return Converter<T>::Name(); }
};

template <class T>
struct Pusher {
  template <class U>
  static void Push(lua_State* L, Context& context, U&& value, const std::shared_ptr<void>*) {
    // The owner argument is ignored here; it matters for MemberRef, which needs it to keep the
    // enclosing object alive.
    Converter<std::remove_cv_t<T>>::Push(L, context, std::forward<U>(value));
  }
};

template <class T>
struct Pusher<T&> {
  static void Push(lua_State* L, Context& context, T& value, const std::shared_ptr<void>*) {
    using V = std::remove_cv_t<T>;
    // Registered classes keep their identity where PushReference can share them; other types are
    // converted from their current value. The const_cast means that constness is not carried over
    // to Lua.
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

// Byte vectors do not count as lists, matching the constraint on the by-value list converter.
template <class T>
inline constexpr bool kIsList = false;
template <class T>
inline constexpr bool kIsList<std::vector<T>> = !std::is_same_v<T, std::uint8_t>;

template <class M>
struct Pusher<MemberRef<M>> {
  static void Push(lua_State* L, Context& context, MemberRef<M> field, const std::shared_ptr<void>* owner) {
    using V = std::remove_cv_t<M>;
    V& value = const_cast<V&>(*field.member);
    bool shared = owner != nullptr && *owner != nullptr;
    if constexpr (kIsNativeClass<V>) {
      // Sharing needs an owner and a type that is not a value type. The aliasing pointer refers to
      // the member but keeps the whole owner alive, so a script may hold the member after dropping
      // the owner. Value types are copied, so changing the copy leaves the owner's field as it
      // was.
      if (shared && RequireType<V>()->Kind() != TypeKind::Value) {
        StageShared<V>(L, context, std::shared_ptr<V>(*owner, &value), true);
        return;
      }
    } else if constexpr (kIsList<V>) {
      // With an owner, scripts edit the member list in place; without one, the call below pushes a
      // copy.
      if (shared) {
        StageShared<V>(L, context, std::shared_ptr<V>(*owner, &value), true);
        return;
      }
    }
    Pusher<V&>::Push(L, context, value, nullptr);
  }
};

template <class T>
struct Pusher<T&&> : Pusher<T> {};

template <class T>
struct Pusher<T*> {
  static void Push(lua_State* L, Context& context, T* value, const std::shared_ptr<void>*) {
    using V = std::remove_cv_t<T>;
    // Pointers to char and TypeInfo have converters of their own, since they stand for text and
    // type objects and not for an object to share. For the remaining pointers null becomes nil,
    // and the pointee follows the rules for references.
    if constexpr (std::is_same_v<V, char> || std::is_same_v<V, TypeInfo>) {
      Converter<const V*>::Push(L, context, value);
    } else {
      static_assert(kIsNativeClass<V>, "pointers cross to Lua only for exported classes");
      if (value == nullptr) {
        PushNil(L);
      } else {
        PushReference<V>(L, context, const_cast<V&>(*value));
      }
    }
  }
};

}  // namespace scripting::detail

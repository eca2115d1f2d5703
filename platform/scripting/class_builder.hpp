#pragma once

// Registration of exported types:
//
//   scripting::Class<Timer>("Brem.TimerHelper")
//       .Base<engine::Object>()
//       .Constructor<>()
//       .Method("Start", &Timer::Start)
//       .Method("Add", &Timer::Add, scripting::Defaults(1))
//       .Property("Count", &Timer::Count)
//       .Property("Interval", &Timer::Interval, &Timer::SetInterval)
//       .Field("mName", &Timer::mName)
//       .Static("Create", &Timer::Create)
//       .StaticProperty("Default", &Timer::Default)
//       .Constant("MaxCount", 16);
//
// Registering a name twice adds an overload. Register before creating the Lua
// environments that use the type.

#include <any>
#include <concepts>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/scripting/detail/convert.hpp"
#include "platform/scripting/detail/field_value.hpp"
#include "platform/scripting/detail/invoke.hpp"
#include "platform/scripting/detail/members.hpp"
#include "platform/scripting/lua_value.hpp"
#include "platform/scripting/type_info.hpp"

namespace scripting {

// Tag for types whose instances Lua holds as copies (vectors, colours).
struct ValueSemantics {};
// Passed as the second constructor argument of Class to choose copied instances over shared ones.
inline constexpr ValueSemantics kValueType{};

// Values for the trailing parameters a Lua caller may leave out.
template <class... D>
struct DefaultArgs {
  std::tuple<D...> values;
};

template <class... D>
DefaultArgs<std::decay_t<D>...> Defaults(D&&... values) {
  return {{std::forward<D>(values)...}};
}

namespace detail {

// Static members, shared by classes and static classes.
template <class Self>
class StaticMembers {
 public:
  // The qualified name is built in a separate statement before the name is moved into the entry;
  // joining the two would risk reading an emptied string.
  template <class F, class... D>
  Self& Static(std::string name, F function, DefaultArgs<D...> defaults = {}) {
    const Overload* overload =
        Add(MakeOverload<false>(Qualify(name), std::move(function), std::move(defaults.values)));
    Members().static_methods.push_back({std::move(name), overload});
    return This();
  }

  // Read-only from Lua: assignment raises an error.
  template <class G>
  Self& StaticProperty(std::string name, G getter) {
    const Overload* get = Add(MakeOverload<false>(Qualify(name), std::move(getter), std::tuple<>()));
    // The null in the setter's place is what marks the property as read-only.
    Members().static_properties.push_back({std::move(name), get, nullptr});
    return This();
  }

  template <class G, class S>
  Self& StaticProperty(std::string name, G getter, S setter) {
    const Overload* get = Add(MakeOverload<false>(Qualify(name), std::move(getter), std::tuple<>()));
    const Overload* set = Add(MakeOverload<false>(Qualify(name), std::move(setter), std::tuple<>()));
    Members().static_properties.push_back({std::move(name), get, set});
    return This();
  }

  template <class V>
  Self& StaticField(std::string name, V* variable) {
    // The lambdas capture the pointer and read the variable on each call, so Lua sees its current
    // value and the variable must outlive the registration. A const variable gets no setter, since
    // assigning to it would not compile.
    if constexpr (std::is_const_v<V>) {
      return StaticProperty(std::move(name), [variable]() -> const V& { return *variable; });
    } else {
      return StaticProperty(
          std::move(name), [variable]() -> const V& { return *variable; },
          [variable](V value) { *variable = std::move(value); });
    }
  }

  // Taking a pointer to const lets a variable that native code still changes be exposed without a
  // setter.
  template <class V>
  Self& ReadOnlyStaticField(std::string name, const V* variable) {
    return StaticProperty(std::move(name), [variable]() -> const V& { return *variable; });
  }

  // Booleans, numbers, enumerations and text.
  template <class V>
  Self& Constant(std::string name, const V& value) {
    // Text is tested first because a string literal arrives as a char array, which the check in
    // the other branch is not meant for. It is copied into a std::string, so the constant does not
    // depend on the caller's buffer.
    if constexpr (std::is_convertible_v<const V&, std::string_view> && !std::is_same_v<V, bool>) {
      Members().constants.push_back({std::move(name), FieldValue(std::string(std::string_view(value)))});
    } else {
      static_assert(FieldKindOf<V>() != FieldKind::Other, "constants are booleans, numbers or text");
      Members().constants.push_back({std::move(name), ToFieldValue(value)});
    }
    return This();
  }

  const TypeInfo* Type() const noexcept { return type_; }

 protected:
  explicit StaticMembers(TypeInfo& type) : type_(&type) {}

  DeclaredMembers& Members() { return type_->Declare(); }
  // Gives the full name handed to MakeOverload, such as Brem.TimerHelper.Start.
  std::string Qualify(const std::string& member) const { return type_->FullName() + "." + member; }
  // Returns the address of the stored overload, which the member entries keep. The overloads
  // container must therefore not move its elements as it grows.
  const Overload* Add(Overload overload) {
    Members().overloads.push_back(std::move(overload));
    return &Members().overloads.back();
  }
  // Valid because a builder passes itself as Self and derives from this class, so chained calls
  // return the full builder type.
  Self& This() { return static_cast<Self&>(*this); }

  // Not owned: it points at the TypeInfo that TypeRegistry::Create returned.
  TypeInfo* type_;
};

}  // namespace detail

template <class T>
class Class : public detail::StaticMembers<Class<T>> {
  using Base_ = detail::StaticMembers<Class<T>>;
  using Base_::Add;
  using Base_::Members;
  using Base_::Qualify;
  using Base_::This;

 public:
  // Records (shared) or, for types derived from engine::Object, engine objects.
  explicit Class(std::string full_name)
      : Base_(Create(std::move(full_name),
                     detail::kIsEngineObject<T> ? TypeKind::EngineObject : TypeKind::Record)) {}

  // Value types: copied into their userdata, compared with their operator==.
  Class(std::string full_name, ValueSemantics) : Base_(Create(std::move(full_name), TypeKind::Value)) {
    // The copy and destroy functions below are noexcept, so an exception escaping from T would end
    // the program.
    static_assert(std::is_nothrow_copy_constructible_v<T> && std::is_nothrow_destructible_v<T>,
                  "value types copy and destroy without throwing");
    detail::ValueOps ops;
    ops.size = sizeof(T);
    ops.align = alignof(T);
    // Constructs into raw storage, which the caller must provide with the size and alignment given
    // above and with no live object in it.
    ops.copy = [](void* destination, const void* source) noexcept {
      new (destination) T(*static_cast<const T*>(source));
    };
    // For a trivially destructible T the destroy entry keeps its initial value, as make_default
    // does when T has no default constructor.
    if constexpr (!std::is_trivially_destructible_v<T>) {
      ops.destroy = [](void* object) noexcept { static_cast<T*>(object)->~T(); };
    }
    if constexpr (std::is_default_constructible_v<T>) {
      ops.make_default = []() -> std::any { return T(); };
    }
    this->type_->SetValueOps(ops);
    // Equality is registered only if T has a usable operator==, and goes through Operator like one
    // added by hand.
    if constexpr (std::equality_comparable<T>) {
      Operator(Op::Eq, [](const T& a, const T& b) { return a == b; });
    }
  }

  template <class B>
  Class& Base() {
    static_assert(std::is_base_of_v<B, T>, "not a base class");
    // Stores the address of the base's slot, not its present content, so B may be registered after
    // T. The cast must go through T first: with several bases, B can start at another address
    // inside the object, which a direct cast from void* would miss.
    Members().bases.push_back(
        {&TypeSlot<B>::info, [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); }});
    return *this;
  }

  template <class... A>
  Class& Constructor() {
    // The kind is known only at run time, so a copyable T has both lambdas compiled and the test
    // below picks one: value types are returned as T, others as a shared_ptr. The compile-time
    // check keeps the first lambda away from types that cannot be copied.
    if constexpr (std::is_copy_constructible_v<T>) {
      if (this->type_->Kind() == TypeKind::Value) {
        return Constructor([](A... args) { return T(std::move(args)...); });
      }
    }
    return Constructor([](A... args) { return std::make_shared<T>(std::move(args)...); });
  }

  // A factory returning T or std::shared_ptr<T>.
  template <class F, class... D>
  Class& Constructor(F factory, DefaultArgs<D...> defaults = {}) {
    // Constructors have no member name, so the overload carries the type's full name.
    Members().constructors.push_back(Add(detail::MakeOverload<false>(
        this->type_->FullName(), std::move(factory), std::move(defaults.values))));
    return *this;
  }

  // A member function, or a function taking the object first.
  template <class F, class... D>
  Class& Method(std::string name, F function, DefaultArgs<D...> defaults = {}) {
    // BindReceiver brings member functions and free functions taking the object to one form. The
    // true argument marks an overload that takes a receiver, unlike the false used for statics and
    // operators.
    const detail::Overload* overload = Add(detail::MakeOverload<true>(
        Qualify(name), detail::BindReceiver<T>(std::move(function)), std::move(defaults.values)));
    Members().methods.push_back({std::move(name), overload});
    return *this;
  }

  // Read-only from Lua.
  template <class G>
  Class& Property(std::string name, G getter) {
    auto get = detail::BindReceiver<T>(std::move(getter));
    // One getter serves both Lua and native code here; the nullptr makes AddProperty leave out the
    // setter at compile time.
    return AddProperty(std::move(name), false, get, nullptr, get);
  }

  template <class G, class S>
  Class& Property(std::string name, G getter, S setter) {
    auto get = detail::BindReceiver<T>(std::move(getter));
    return AddProperty(std::move(name), false, get, detail::BindReceiver<T>(std::move(setter)), get);
  }

  // A data member of T or of a base class of T.
  template <class M, class C>
  Class& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "a member of another class");
    // Lua's getter hands out a reference to the member inside the object, valid only while that
    // object lives, whereas the reader gives native code the plain value.
    auto getter = [member](T& self) { return detail::MemberRef<M>{&(self.*member)}; };
    auto reader = [member](T& self) -> const M& { return self.*member; };
    // Assigning to a const member would not compile, so the setter lambda has to stay in the other
    // branch.
    if constexpr (std::is_const_v<M>) {
      return AddProperty(std::move(name), true, getter, nullptr, reader);
    } else {
      return AddProperty(
          std::move(name), true, getter, [member](T& self, M value) { self.*member = std::move(value); },
          reader);
    }
  }

  template <class M, class C>
  Class& ReadOnlyField(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "a member of another class");
    auto getter = [member](T& self) { return detail::MemberRef<M>{&(self.*member)}; };
    auto reader = [member](T& self) -> const M& { return self.*member; };
    // The member itself may be mutable; leaving out the setter is what prevents assignment. It
    // still counts as a field.
    return AddProperty(std::move(name), true, getter, nullptr, reader);
  }

  // A function of both operands (the object may be either); unary operators
  // and ToString take one.
  template <class F>
  Class& Operator(Op op, F function) {
    // Entries are appended, so several functions for one operator stay side by side. The overload
    // has no receiver because the object may be the second operand.
    Members().operators.emplace_back(
        op, Add(detail::MakeOverload<false>(Qualify("operator"), std::move(function), std::tuple<>())));
    return *this;
  }

  // obj[i] with an integer key (lists).
  template <class G, class S>
  Class& Indexer(G get, S set) {
    // These are single slots, not lists: a second call to Indexer replaces the earlier pair.
    Members().index_get = Add(
        detail::MakeOverload<true>(Qualify("[]"), detail::BindReceiver<T>(std::move(get)), std::tuple<>()));
    Members().index_set = Add(
        detail::MakeOverload<true>(Qualify("[]"), detail::BindReceiver<T>(std::move(set)), std::tuple<>()));
    return *this;
  }

 private:
  // Runs while the base class is being initialised, before the builder itself exists, so it is
  // static and works only through the registry.
  static TypeInfo& Create(std::string full_name, TypeKind kind) {
    TypeInfo& type = TypeRegistry::Create(std::move(full_name), kind, std::type_index(typeid(T)));
    // Publishes the type in the slot that Base reads when another class names T as its base.
    TypeSlot<T>::info = &type;
    type.SetToAny(&ToAny);
    // Pushers are keyed by the exact type held in the std::any, so the shared pointer, the handle
    // and the plain value each need an entry.
    TypeRegistry::AddAnyPusher(typeid(std::shared_ptr<T>), &PushShared);
    if constexpr (detail::kIsEngineObject<T>) {
      TypeRegistry::AddAnyPusher(typeid(engine::Handle<T>), &PushHandle);
    }
    // Engine objects travel as handles only; copying one (a component holding
    // owners of its parts) would not even compile.
    if constexpr (std::is_copy_constructible_v<T> && !detail::kIsEngineObject<T>) {
      TypeRegistry::AddAnyPusher(typeid(T), &PushCopy);
    }
    return type;
  }

  // Wraps a boxed object for native code. The box's address must be that of a T, since the cast
  // from void* checks nothing.
  static std::any ToAny(const detail::Box& box) {
    auto* object = static_cast<T*>(box.object);
    if constexpr (detail::kIsEngineObject<T>) {
      std::shared_ptr<engine::Object> locked = box.weak.lock();
      // The new pointer shares the locked owner's reference count but points at the T. If the
      // object is gone the handle is made from null, and the stale address is never followed.
      return engine::Handle<T>(locked ? std::shared_ptr<T>(locked, object) : nullptr);
    } else {
      if (box.strong) {
        // Shares ownership with the box, so the object lives as long as either side holds it.
        return std::shared_ptr<T>(box.strong, object);
      }
      if constexpr (std::is_copy_constructible_v<T>) {
        // A box without an owner gives a copy, independent of later changes to the original; a
        // type that cannot be copied gives an empty std::any.
        return *object;
      } else {
        return std::any();
      }
    }
  }

  static void PushShared(lua_State* L, detail::Context& context, const std::any& value) {
    // Casting to a const reference avoids copying the pointer out of the std::any. It throws on a
    // mismatch, so the function must be used only for the type it was registered under.
    detail::Converter<std::shared_ptr<T>>::Push(L, context, std::any_cast<const std::shared_ptr<T>&>(value));
  }
  static void PushHandle(lua_State* L, detail::Context& context, const std::any& value) {
    detail::Converter<engine::Handle<T>>::Push(L, context, std::any_cast<const engine::Handle<T>&>(value));
  }
  static void PushCopy(lua_State* L, detail::Context& context, const std::any& value) {
    detail::Converter<T>::Push(L, context, std::any_cast<const T&>(value));
  }

  // `reader` reads the value for native code (getters that Lua uses may hand
  // out member references instead).
  template <class G, class S, class Read>
  Class& AddProperty(std::string name, bool is_field, G getter, S setter, Read reader) {
    detail::DeclaredProperty property;
    property.name = name;
    property.is_field = is_field;
    property.getter = Add(detail::MakeOverload<true>(Qualify(name), std::move(getter), std::tuple<>()));
    if constexpr (!std::is_null_pointer_v<S>) {
      // The setter is copied here because it is needed again below, where it can be moved; the
      // getter has no second use and is moved at once.
      property.setter = Add(detail::MakeOverload<true>(Qualify(name), setter, std::tuple<>()));
    }
    property.native = Native(name, std::move(reader), std::move(setter));
    Members().properties.push_back(std::move(property));
    return *this;
  }

  // The native-side accessors of a property, through FieldValue and std::any.
  template <class Read, class S>
  static detail::PropertyNative Native(const std::string& name, Read reader, S setter) {
    using V = std::remove_cvref_t<decltype(reader(std::declval<T&>()))>;
    struct State {
      Read reader;
      S setter;
    };
    detail::PropertyAccess<V> access;
    access.state = detail::MakeErased<State>(std::move(reader), std::move(setter));
    access.read = [](const void* state, const void* object) -> V {
      return static_cast<const State*>(state)->reader(*static_cast<T*>(const_cast<void*>(object)));
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      access.write = [](const void* state, void* object, V value) {
        static_cast<const State*>(state)->setter(*static_cast<T*>(object), std::move(value));
      };
    }
    access.name = name;
    return detail::MakePropertyNative<V>(std::move(access));
  }
};

// Enumerations: a table of integer constants; parameters of the enumeration
// type take any integer.
template <class E>
class Enum : public detail::StaticMembers<Enum<E>> {
 public:
  explicit Enum(std::string full_name) : detail::StaticMembers<Enum<E>>(Create(std::move(full_name))) {}

  // An enumerator is stored as an ordinary constant, so nothing beyond Constant is needed.
  Enum& Value(std::string name, E value) { return this->Constant(std::move(name), value); }

 private:
  static TypeInfo& Create(std::string full_name) {
    TypeInfo& type = TypeRegistry::Create(std::move(full_name), TypeKind::Enum, std::type_index(typeid(E)));
    // Links the C++ enumeration to its TypeInfo, as Class does for its own type.
    TypeSlot<E>::info = &type;
    return type;
  }
};

// A class with static members only and no native type of its own.
class StaticClass : public detail::StaticMembers<StaticClass> {
 public:
  // The empty last argument stands for the absent native type; no TypeSlot is filled, so there is
  // nothing for Base to refer to.
  explicit StaticClass(std::string full_name)
      : detail::StaticMembers<StaticClass>(TypeRegistry::Create(std::move(full_name), TypeKind::Static, {})) {
  }
};

// Exports the native list of T now, so that a list held in a std::any (an
// "object" result) can be handed to Lua like any other exported value.
template <class T>
void ExportList() {
  (void)detail::ListTypeOf<T>();
}

// Runs REGISTER_TYPES once per process, whichever thread asks first: exported
// types are process-wide data, and every registration function of a folder
// may be called by each host and test that needs it. One call site, one run
// (each lambda is a type of its own).
template <class Register>
void RegisterOnce(Register&& register_types) {
  static const bool registered = (register_types(), true);
  (void)registered;
}

}  // namespace scripting

// The list types register themselves through Class, so their bodies come
// after it.
#include "platform/scripting/impl/list_type.hpp"

#pragma once

// Calls from Lua into native callables: argument conversion, default
// arguments, output parameters, overload scores, and the error texts.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/scripting/detail/convert_fwd.hpp"
#include "platform/scripting/detail/members.hpp"
#include "platform/scripting/detail/objects.hpp"

namespace scripting::detail {

template <class... T>
struct TypeList {};

template <class M>
struct CallOperator;
template <class R, class L, class... P>
struct CallOperator<R (L::*)(P...)> {
  using Result = R;
  using Params = TypeList<P...>;
};
template <class R, class L, class... P>
struct CallOperator<R (L::*)(P...) const> : CallOperator<R (L::*)(P...)> {};
template <class R, class L, class... P>
struct CallOperator<R (L::*)(P...) noexcept> : CallOperator<R (L::*)(P...)> {};
template <class R, class L, class... P>
struct CallOperator<R (L::*)(P...) const noexcept> : CallOperator<R (L::*)(P...)> {};

// Result and parameters of a callable as Lua calls it; member functions take
// their receiver as the first parameter.
template <class F>
struct Signature : CallOperator<decltype(&F::operator())> {};
template <class R, class... P>
struct Signature<R (*)(P...)> {
  using Result = R;
  using Params = TypeList<P...>;
};
template <class R, class... P>
struct Signature<R (*)(P...) noexcept> : Signature<R (*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...)> {
  using Result = R;
  using Params = TypeList<C&, P...>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) noexcept> : Signature<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const> {
  using Result = R;
  using Params = TypeList<const C&, P...>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const noexcept> : Signature<R (C::*)(P...) const> {};

template <class List>
struct SplitFirst;
template <class First, class... Rest>
struct SplitFirst<TypeList<First, Rest...>> {
  using Head = First;
  using Tail = TypeList<Rest...>;
};

// How one parameter is filled: inputs by value or const reference.
template <class P, class Enable = void>
struct ParamTraits {
  using Value = std::remove_cvref_t<P>;
  using Conv = Converter<Value>;
  static constexpr bool kOut = false;
  static constexpr bool kNullable = Conv::kNullable;
  using Storage = typename Conv::Storage;
  static int Score(lua_State* L, int idx) noexcept { return Conv::Score(L, idx); }
  static Storage Get(lua_State* L, int idx) { return Conv::Get(L, idx); }
  static decltype(auto) Pass(Storage& storage) {
    constexpr bool kMove =
        std::is_rvalue_reference_v<P> || (!std::is_reference_v<P> && !std::is_copy_constructible_v<Value>);
    if constexpr (requires { Conv::Pass(storage); }) {
      if constexpr (kMove) {
        return std::move(Conv::Pass(storage));  // a move-only object (a routine) is taken out of its userdata
      } else {
        return Conv::Pass(storage);
      }
    } else if constexpr (std::is_lvalue_reference_v<P>) {
      return (storage);
    } else {
      return std::move(storage);
    }
  }
  static std::string Name() { return Conv::Name(); }
};

// Non-const references: the object itself for exported classes, otherwise an
// output parameter.
template <class T>
struct ParamTraits<T&, std::enable_if_t<!std::is_const_v<T>>> {
  static constexpr bool kOut = !kIsNativeClass<T>;
  static constexpr bool kNullable = false;
  using Storage = std::conditional_t<kOut, T, ObjectArg<T>>;
  static int Score(lua_State* L, int idx) noexcept { return ScoreObject<T>(L, idx, false); }
  static Storage Get(lua_State* L, int idx) { return GetObject<T>(L, idx, false); }
  static T& Pass(Storage& storage) {
    if constexpr (kOut) {
      return storage;
    } else {
      return *storage.object;
    }
  }
  static std::string Name() { return Converter<T>::Name(); }
};

template <class T>
struct ParamTraits<T*, std::enable_if_t<kIsNativeClass<std::remove_cv_t<T>>>> {
  using Value = std::remove_cv_t<T>;
  static_assert(kIsNativeClass<Value>, "pointer parameters are for exported classes");
  static constexpr bool kOut = false;
  static constexpr bool kNullable = true;
  using Storage = ObjectArg<Value>;
  static int Score(lua_State* L, int idx) noexcept { return ScoreObject<Value>(L, idx, true); }
  static Storage Get(lua_State* L, int idx) { return GetObject<Value>(L, idx, true); }
  static T* Pass(Storage& storage) { return storage.object; }
  static std::string Name() { return Converter<Value>::Name() + " or nil"; }
};

template <class T>
struct ParamTraits<Out<T>, void> {
  static constexpr bool kOut = true;
  static constexpr bool kNullable = false;
  using Storage = T;
  static Out<T> Pass(Storage& storage) { return Out<T>(storage); }
  static std::string Name() { return Converter<T>::Name(); }
};

// The receiver of an instance member.
template <class S>
struct SelfTraits;
template <class C>
struct SelfTraits<C&> {
  using Class = std::remove_const_t<C>;
  using Storage = ObjectArg<Class>;
  static Storage Get(lua_State* L, int idx) { return GetObject<Class>(L, idx, false); }
  static C& Pass(Storage& storage) { return *storage.object; }
  static const std::shared_ptr<void>* Owner(const Storage& storage) { return &storage.box->strong; }
};
template <class C>
struct SelfTraits<C*> : SelfTraits<C&> {
  static C* Pass(typename SelfTraits<C&>::Storage& storage) { return storage.object; }
};

template <bool kInstance, class All>
struct SplitSelf {
  using Self = void;
  using Params = All;
};
template <class All>
struct SplitSelf<true, All> {
  using Self = typename SplitFirst<All>::Head;
  using Params = typename SplitFirst<All>::Tail;
};

// Room for a native call's results. Lua gives every C function kMinStack
// free slots, which covers the common case without asking.
template <int kSlots>
void EnsureStack(lua_State* L) {
  if constexpr (kSlots + 4 > kMinStack) {
    if (!CheckStack(L, kSlots)) {
      throw std::runtime_error("Lua stack overflow");
    }
  }
}

using ScoreFn = int (*)(lua_State* L, int idx) noexcept;
using NameFn = std::string (*)();

// The parameter list "(a, b, [c])" of an overload, for messages.
std::string DescribeParameters(const NameFn* names, const bool* outs, int count, int required);
// The score of the arguments at [first, first + count) against parameters
// that take `inputs` arguments, `required` of them at least.
int ScoreArguments(lua_State* L, int first, int count, const ScoreFn* scores, const bool* outs,
                   int parameters, int required, int inputs) noexcept;

template <class P>
constexpr ScoreFn ScoreOf() {
  if constexpr (ParamTraits<P>::kOut) {
    return nullptr;
  } else {
    return &ParamTraits<P>::Score;
  }
}

// The values of a parameter list by position. An aggregate: building and
// reading it costs no functions of its own, where std::tuple brings several
// per element to every unoptimised build.
template <std::size_t I, class T>
struct Slot {
  T value;
};
template <class Indices, class... T>
struct Slots;
template <std::size_t... I, class... T>
struct Slots<std::index_sequence<I...>, T...> : Slot<I, T>... {};

template <std::size_t I, class... T>
using NthType = std::tuple_element_t<I, std::tuple<T...>>;

// What a parameter list (with its default values) means to Lua callers:
// shared by every callable with these parameters and defaults.
template <class Params, class Defaults>
struct Parameters;

template <class... P, class... D>
struct Parameters<TypeList<P...>, std::tuple<D...>> {
  static constexpr bool kOut[sizeof...(P) + 1] = {ParamTraits<P>::kOut..., false};
  static constexpr bool kNullable[sizeof...(P) + 1] = {(ParamTraits<P>::kOut || ParamTraits<P>::kNullable)...,
                                                       false};
  static constexpr int kOuts = (0 + ... + (ParamTraits<P>::kOut ? 1 : 0));
  static constexpr int kInputs = static_cast<int>(sizeof...(P)) - kOuts;
  static constexpr int kDefaults = static_cast<int>(sizeof...(D));
  static_assert(kDefaults <= kInputs, "more default values than parameters");
  using Storages = Slots<std::index_sequence_for<P...>, typename ParamTraits<P>::Storage...>;
  template <std::size_t I>
  using StorageAt = typename ParamTraits<NthType<I, P...>>::Storage;

  static constexpr int InputIndex(std::size_t parameter) {
    int index = 0;
    for (std::size_t i = 0; i < parameter; ++i) {
      index += kOut[i] ? 0 : 1;
    }
    return index;
  }

  // Arguments up to the last one that is neither defaulted nor nullable.
  static constexpr int MinArgs() {
    int required = 0;
    for (std::size_t i = 0; i < sizeof...(P); ++i) {
      int input = InputIndex(i);
      if (!kOut[i] && !kNullable[i] && input < kInputs - kDefaults) {
        required = input + 1;
      }
    }
    return required;
  }
  static constexpr int kMinArgs = MinArgs();

  static int Score(lua_State* L, int first, int count) noexcept {
    static constexpr ScoreFn kScores[sizeof...(P) + 1] = {ScoreOf<P>()..., nullptr};
    return ScoreArguments(L, first, count, kScores, kOut, static_cast<int>(sizeof...(P)), kMinArgs, kInputs);
  }

  static std::string Describe() {
    static constexpr NameFn kNames[sizeof...(P) + 1] = {&ParamTraits<P>::Name..., nullptr};
    return DescribeParameters(kNames, kOut, static_cast<int>(sizeof...(P)), kMinArgs);
  }

  template <std::size_t I>
  static auto Get(lua_State* L, const std::tuple<D...>& defaults, int first, int count, int& argument) {
    using T = ParamTraits<NthType<I, P...>>;
    using Storage = typename T::Storage;
    if constexpr (T::kOut) {
      return Storage{};
    } else {
      constexpr int input = InputIndex(I);
      argument = input + 1;
      if (input < count) {
        return Storage(T::Get(L, first + input));
      }
      constexpr int default_index = input - (kInputs - kDefaults);
      if constexpr (default_index >= 0) {
        return Storage(std::get<default_index>(defaults));
      } else if constexpr (T::kNullable) {
        return Storage{};
      } else {
        throw ArgError(T::Name() + " expected, got no value");
      }
    }
  }

  template <std::size_t I>
  static void PushOut(lua_State* L, Context& context, Storages& storages) {
    using T = ParamTraits<NthType<I, P...>>;
    if constexpr (T::kOut) {
      Pusher<typename T::Storage&>::Push(L, context, static_cast<Slot<I, StorageAt<I>>&>(storages).value,
                                         nullptr);
    }
  }
};

template <class F, class Defaults, class Self, class Params>
struct Invoker;

// The call of one callable: converts the arguments, calls, pushes the results
// and output parameters. Self is void for static callables.
template <class F, class... D, class Self, class... P>
struct Invoker<F, std::tuple<D...>, Self, TypeList<P...>> {
  using R = typename Signature<F>::Result;
  using Args = Parameters<TypeList<P...>, std::tuple<D...>>;
  static constexpr bool kHasSelf = !std::is_void_v<Self>;

  struct Callable {
    F function;
    std::tuple<D...> defaults;
  };

  static int Run(lua_State* L, Context& context, const void* callable, const std::string& name,
                 int self_index, int first, int count) noexcept {
    if (count > Args::kInputs) [[unlikely]] {
      return TooManyArguments(context, name, Args::kInputs, count);
    }
    const auto& target = *static_cast<const Callable*>(callable);
    int argument = -1;
    try {
      if constexpr (kHasSelf) {
        argument = 0;
        auto self = SelfTraits<Self>::Get(L, self_index);
        return CallAndPush(L, context, target, SelfTraits<Self>::Owner(self), first, count, argument,
                           std::index_sequence_for<P...>{}, SelfTraits<Self>::Pass(self));
      } else {
        return CallAndPush(L, context, target, nullptr, first, count, argument,
                           std::index_sequence_for<P...>{});
      }
    } catch (...) {
      return CallFailed(context, name, argument);
    }
  }

 private:
  template <class... SelfArg, std::size_t... I>
  static int CallAndPush(lua_State* L, Context& context, const Callable& callable,
                         [[maybe_unused]] const std::shared_ptr<void>* owner, [[maybe_unused]] int first,
                         [[maybe_unused]] int count, int& argument, std::index_sequence<I...>,
                         SelfArg&&... self) {
    typename Args::Storages storages{{Args::template Get<I>(L, callable.defaults, first, count, argument)}...};
    argument = -1;
    constexpr int kResults = (std::is_void_v<R> ? 0 : 1) + Args::kOuts;
    if constexpr (std::is_void_v<R>) {
      callable.function(
          std::forward<SelfArg>(self)...,
          ParamTraits<P>::Pass(static_cast<Slot<I, typename Args::template StorageAt<I>>&>(storages).value)...);
      EnsureStack<kResults>(L);
    } else {
      decltype(auto) result = callable.function(
          std::forward<SelfArg>(self)...,
          ParamTraits<P>::Pass(static_cast<Slot<I, typename Args::template StorageAt<I>>&>(storages).value)...);
      EnsureStack<kResults>(L);
      Pusher<R>::Push(L, context, std::forward<R>(result), owner);
    }
    if constexpr (Args::kOuts > 0) {
      (Args::template PushOut<I>(L, context, storages), ...);
    }
    return kResults;
  }
};

// Member functions declared by a base class of T, bound as members of T (the
// receiver is checked against the class that exports them).
template <class T, class F, class Params>
struct ReceiverAdapter;
template <class T, class F, class Self, class... P>
struct ReceiverAdapter<T, F, TypeList<Self, P...>> {
  using R = typename Signature<F>::Result;
  using Receiver = std::conditional_t<std::is_const_v<std::remove_reference_t<Self>>, const T&, T&>;
  static auto Make(F function) {
    return [function](Receiver self, P... args) -> R { return (self.*function)(std::forward<P>(args)...); };
  }
};

template <class T, class F>
auto BindReceiver(F function) {
  if constexpr (std::is_member_function_pointer_v<F>) {
    return ReceiverAdapter<T, F, typename Signature<F>::Params>::Make(function);
  } else {
    return function;
  }
}

// The parts of an overload that do not depend on the callable's type.
struct OverloadShape {
  std::string (*describe)();
  int min_args;
  int max_args;
  Overload::Run run;
  Overload::Score score;
};
Overload NewOverload(std::string name, const OverloadShape& shape, std::shared_ptr<const void> callable);

// An overload of a callable; instance members take their receiver as the
// first parameter.
template <bool kInstance, class F, class... D>
Overload MakeOverload(std::string name, F function, std::tuple<D...> defaults) {
  using Split = SplitSelf<kInstance, typename Signature<F>::Params>;
  using Call = Invoker<F, std::tuple<D...>, typename Split::Self, typename Split::Params>;
  using Args = typename Call::Args;
  using Callable = typename Call::Callable;
  static constexpr OverloadShape kShape{&Args::Describe, Args::kMinArgs, Args::kInputs, &Call::Run,
                                        &Args::Score};
  // As MakeErased does, without a function of its own for each callable.
  return NewOverload(std::move(name), kShape,
                     std::shared_ptr<const void>(
                         static_cast<const void*>(new Callable{std::move(function), std::move(defaults)}),
                         &DeleteErased<Callable>));
}

}  // namespace scripting::detail

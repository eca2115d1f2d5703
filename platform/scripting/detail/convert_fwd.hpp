#pragma once

// The forward header of the converters: what each of them builds on. The
// converters themselves follow in the order detail/convert.hpp gives them;
// none includes another.

#include <any>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/callback.hpp"
#include "platform/engine/object.hpp"
#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/detail/stack.hpp"
#include "platform/scripting/out.hpp"

namespace scripting {

class LuaValue;
class LuaTable;
class TypeInfo;

namespace detail {

// Converter<T> moves values of type T between Lua and native code:
//   kNullable     nil (or a missing argument) is accepted
//   Storage       what a Lua argument becomes for the duration of a call
//   Score(L, i)   how well the Lua value fits (kNoMatch when it does not)
//   Get(L, i)     the Storage, or ArgError
//   Push(L, c, v) pushes without raising (values that allocate are staged)
//   Name()        the Lua-side name for messages
template <class T, class Enable = void>
struct Converter;

// Pushes results and arguments, references and pointers included.
template <class T>
struct Pusher;

inline constexpr int kNoMatch = -1;
inline constexpr int kExact = 100;
inline constexpr int kIntegerAsFloat = 60;
inline constexpr int kListFromTable = 50;
inline constexpr int kIntegralFloat = 40;
inline constexpr int kNilAsNone = 30;
inline constexpr int kAnyValue = 10;

// "<expected> expected, got <what is at idx>".
std::string WrongType(lua_State* L, int idx, std::string_view expected);

template <class T>
struct IsBuiltin : std::false_type {};
template <class... A>
struct IsBuiltin<std::basic_string<A...>> : std::true_type {};
template <class... A>
struct IsBuiltin<std::basic_string_view<A...>> : std::true_type {};
template <class... A>
struct IsBuiltin<std::vector<A...>> : std::true_type {};
template <class T>
struct IsBuiltin<std::optional<T>> : std::true_type {};
template <class T>
struct IsBuiltin<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsBuiltin<engine::Handle<T>> : std::true_type {};
template <class S>
struct IsBuiltin<engine::Callback<S>> : std::true_type {};
template <class T>
struct IsBuiltin<Out<T>> : std::true_type {};
template <class C, class D>
struct IsBuiltin<std::chrono::time_point<C, D>> : std::true_type {};
template <class R, class P>
struct IsBuiltin<std::chrono::duration<R, P>> : std::true_type {};
template <>
struct IsBuiltin<std::any> : std::true_type {};
template <>
struct IsBuiltin<LuaValue> : std::true_type {};
template <>
struct IsBuiltin<LuaTable> : std::true_type {};
template <>
struct IsBuiltin<TypeInfo> : std::true_type {};

// A class exported through the type registry (as opposed to a value the
// binding converts itself).
template <class T>
inline constexpr bool kIsNativeClass = std::is_class_v<T> && !IsBuiltin<std::remove_cv_t<T>>::value;

}  // namespace detail
}  // namespace scripting

/*
 * Moves std::vector values across the boundary in two ways. The by-value converter builds a new
 * vector from a Lua table or copies the one inside a list handle; the shared_ptr converter also
 * builds from a table, but for a handle it returns a pointer to the very same container. Both push
 * through StageShared, so scripts receive a handle, not a table. TypeSlot supplies the type
 * description those handles need.
 */
#pragma once

// Native lists (std::vector) reach Lua as handles to the native container:
// indexed from 0 like the native side, with Count/Length, and entries that
// may be none. Lua tables are accepted where a list is expected.

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/scripting/detail/convert_fwd.hpp"
#include "platform/scripting/detail/objects.hpp"
#include "platform/scripting/detail/transfer.hpp"

namespace scripting {
namespace detail {

// Registers the list type of T on first use (impl/list_type.hpp).
template <class T>
const TypeInfo* ListTypeOf();

// The C++ name of T, readable.
template <class T>
std::string NativeTypeName() {
  int status = 0;
  char* readable = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  // The text is copied into name before the buffer is freed. __cxa_demangle allocates with malloc,
  // hence std::free, which also accepts the null left by a failure; in that case the raw typeid
  // name is used.
  std::string name = status == 0 && readable != nullptr ? readable : typeid(T).name();
  std::free(readable);
  return name;
}

template <class T>
std::string ElementName() {
  // bool has to be tested first because it is an integral type too. Other integers are named by
  // sign and width: a 4-byte signed type gives "int32", a 2-byte unsigned one "uint16".
  if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_integral_v<T>) {
    return std::string(std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * 8);
  } else if constexpr (std::is_same_v<T, float>) {
    return "float";
  } else if constexpr (std::is_same_v<T, double>) {
    return "double";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (kIsNativeClass<T>) {
    const TypeInfo* type = TypeOf<T>();
    return type != nullptr ? type->FullName() : NativeTypeName<T>();
  } else {
    return NativeTypeName<T>();
  }
}

[[noreturn]] void ThrowElementError(std::int64_t element, const ArgError& error);

template <class T>
std::vector<T> ListFromTable(lua_State* L, int idx) {
  // A relative index such as -1 would point at the pushed element as soon as the loop pushes one,
  // so it is made absolute first.
  idx = AbsoluteIndex(L, idx);
  std::vector<T> list;
  auto size = static_cast<std::int64_t>(RawLength(L, idx));
  list.reserve(static_cast<std::size_t>(size));
  // Lua element i lands in native slot i - 1. A nil element goes through Converter<T>::Get like
  // the rest, so it is accepted only when T's converter accepts nil.
  for (std::int64_t i = 1; i <= size; ++i) {
    PushRawElement(L, idx, i);
    try {
      auto storage = Converter<T>::Get(L, -1);
      list.push_back(TakeValue<T>(storage));
    } catch (const ArgError& error) {
      // The element is popped before the error is raised again with its 1-based position, so the
      // stack is back at its earlier height.
      Pop(L, 1);
      ThrowElementError(i, error);
    }
    Pop(L, 1);
  }
  return list;
}

template <class T>
requires(!std::is_same_v<T, std::uint8_t>) struct Converter<std::vector<T>> {
  using List = std::vector<T>;
  static constexpr bool kNullable = false;
  using Storage = List;
  static int Score(lua_State* L, int idx) noexcept {
    // A table scores 50, below an exact match, because it has to be converted element by element.
    return TypeAt(L, idx) == StackType::Table ? kListFromTable : ScoreObject<List>(L, idx, false);
  }
  static List Get(lua_State* L, int idx) {
    if (TypeAt(L, idx) == StackType::Table) {
      return ListFromTable<T>(L, idx);
    }
    // Copies the whole vector: changes the callee makes to its argument do not show in the
    // script's list.
    return *GetObject<List>(L, idx, false).object;
  }
  static void Push(lua_State* L, Context& context, List value) {
    StageShared<List>(L, context, std::make_shared<List>(std::move(value)), true);
  }
  static std::string Name() { return "List<" + ElementName<T>() + ">"; }
};

// A shared list: scripts and native code see the same container.
template <class T>
struct Converter<std::shared_ptr<std::vector<T>>> {
  using List = std::vector<T>;
  static constexpr bool kNullable = true;
  using Storage = std::shared_ptr<List>;
  static int Score(lua_State* L, int idx) noexcept {
    return TypeAt(L, idx) == StackType::Table ? kListFromTable : ScoreObject<List>(L, idx, true);
  }
  static Storage Get(lua_State* L, int idx) {
    if (TypeAt(L, idx) == StackType::Table) {
      return std::make_shared<List>(ListFromTable<T>(L, idx));
    }
    ObjectArg<List> list = GetObject<List>(L, idx, true);
    // The aliasing constructor shares ownership with the box while pointing at the list, so the
    // container outlives the box if native code keeps the pointer. An absent box stands for nil
    // and gives a null pointer.
    return list.box == nullptr ? nullptr : Storage(list.box->strong, list.object);
  }
  static void Push(lua_State* L, Context& context, const Storage& value) {
    StageShared<List>(L, context, value, true);
  }
  static std::string Name() { return Converter<List>::Name(); }
};

}  // namespace detail

template <class T>
struct TypeSlot<std::vector<T>> {
  static inline const TypeInfo* info = nullptr;
  // Goes through ListTypeOf for as long as info is null, so a list type needs no registration up
  // front.
  static const TypeInfo* Get() { return info != nullptr ? info : detail::ListTypeOf<T>(); }
};

}  // namespace scripting

#pragma once

// Lua values held by native code: any value, the results of a call, a table
// driven by native code.

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/scripting/lua_error.hpp"

struct lua_State;

namespace scripting {

enum class LuaType {
  Nil,
  Boolean,
  Integer,
  Number,
  String,
  Table,
  Function,
  Userdata,
  Thread,
  LightUserdata
};

// The name Lua's type() gives a value of the type ("nil", "number", ...).
std::string LuaTypeName(LuaType type);

namespace detail {
class Context;
struct Ref;
}  // namespace detail

class LuaResults;

// Any Lua value held by native code. Nil, booleans, numbers and strings are
// held as copies and usable anywhere; tables, functions, userdata and threads
// are references into their environment, usable on its thread while it lives.
class LuaValue {
 public:
  LuaValue() = default;
  LuaValue(std::nullptr_t) {}              // NOLINT(google-explicit-constructor)
  LuaValue(bool value) : value_(value) {}  // NOLINT(google-explicit-constructor)
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>) LuaValue(I value)
      : value_(static_cast<std::int64_t>(value)) {}            // NOLINT(google-explicit-constructor)
  LuaValue(double value) : value_(value) {}                    // NOLINT(google-explicit-constructor)
  LuaValue(std::string value) : value_(std::move(value)) {}    // NOLINT(google-explicit-constructor)
  LuaValue(const char* value) : value_(std::string(value)) {}  // NOLINT(google-explicit-constructor)

  LuaType Type() const noexcept;
  bool IsNil() const noexcept { return Type() == LuaType::Nil; }
  bool IsFunction() const noexcept { return Type() == LuaType::Function; }
  bool IsTable() const noexcept { return Type() == LuaType::Table; }
  // Lua truthiness: false only for nil and false.
  bool ToBoolean() const noexcept;
  // The string held, or null.
  const std::string* String() const noexcept { return std::get_if<std::string>(&value_); }
  // Integers only / any number.
  std::optional<std::int64_t> Integer() const noexcept;
  std::optional<double> Number() const noexcept;
  // The Lua object's address for reference values, null for the others.
  const void* Identity() const noexcept;

  // Converts like a native parameter of type T; throws LuaError when the value
  // does not fit.
  template <class T>
  T As() const;

  // Calls the value (a function) and returns its results, none when it
  // returned nothing; throws LuaError with the Lua traceback on failure.
  template <class... A>
  LuaResults Call(A&&... args) const;
  // Calls and converts the first result to R (bool: Lua truthiness).
  template <class R, class... A>
  R Invoke(A&&... args) const;

  // Equal when both are the same primitive value or the same Lua object.
  friend bool operator==(const LuaValue& a, const LuaValue& b) noexcept;

  // Binding side: reads the value at idx / pushes without raising.
  static LuaValue Capture(lua_State* L, int idx);
  void Push(lua_State* L, detail::Context& context) const;
  const detail::Ref* Reference() const noexcept;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<detail::Ref>> value_;
};

// The results of a chunk or call: none, one or many values.
class LuaResults {
 public:
  LuaResults() = default;
  explicit LuaResults(std::vector<LuaValue> values) : values_(std::move(values)) {}

  // True when the chunk or call returned nothing (not an empty list).
  bool None() const noexcept { return values_.empty(); }
  std::size_t Size() const noexcept { return values_.size(); }
  // Missing results read as nil.
  const LuaValue& operator[](std::size_t index) const noexcept;
  // The first result read as a boolean (Lua truthiness); false for none.
  bool ToBoolean() const noexcept { return !values_.empty() && values_.front().ToBoolean(); }
  template <class T>
  T As(std::size_t index = 0) const {
    return (*this)[index].template As<T>();
  }
  // None, or the list of values.
  std::optional<std::vector<LuaValue>> List() const;
  const std::vector<LuaValue>& Values() const noexcept { return values_; }

 private:
  std::vector<LuaValue> values_;
};

// A Lua table held by native code, typically a script object that native code
// drives: fields by name, methods looked up once (misses too) and called with
// the table as their first argument.
class LuaTable {
 public:
  LuaTable() = default;
  // Throws LuaError when the value is neither a table nor nil.
  explicit LuaTable(LuaValue table);

  explicit operator bool() const noexcept { return state_ != nullptr; }
  const LuaValue& Value() const noexcept;

  // Field access with Lua semantics (metamethods apply); LuaError on failure.
  LuaValue Get(std::string_view key) const;
  template <class T>
  T Get(std::string_view key) const {
    return Get(key).template As<T>();
  }
  template <class T>
  void Set(std::string_view key, const T& value) const;

  // The cached value of the method (nil when absent).
  const LuaValue& Method(std::string_view name) const;
  bool HasMethod(std::string_view name) const { return Method(name).IsFunction(); }
  // Calls table:name(args...); an absent method is skipped and gives none.
  template <class... A>
  LuaResults CallMethod(std::string_view name, A&&... args) const;
  void ClearMethodCache() const;

  friend bool operator==(const LuaTable& a, const LuaTable& b) noexcept { return a.Value() == b.Value(); }

 private:
  struct State {
    LuaValue table;
    std::map<std::string, LuaValue, std::less<>> methods;
  };
  std::shared_ptr<State> state_;
};

}  // namespace scripting

// The bodies of the member templates above (As, Call, Invoke, Set,
// CallMethod) come last: they need the converters, which need these classes
// complete.
#include "platform/scripting/impl/lua_value.hpp"

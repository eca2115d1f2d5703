#pragma once

// A debug check of the binding's entry points (the C functions Lua calls): on
// a normal return the stack must hold what it held on entry plus what the
// entry point says it pushed, so a forgotten pop fails loudly in tests.
//
// A Lua error leaves an entry point by longjmp, past every destructor, so the
// guard owns nothing and does nothing on its own: it is trivially
// destructible, and only the explicit Leave on the normal return checks. An
// error return is never counted as an imbalance.

#include <type_traits>

#include "platform/scripting/detail/stack.hpp"

namespace scripting::detail {

#ifdef NDEBUG

class StackGuard {
 public:
  StackGuard(lua_State*, const char*, const char* = nullptr) noexcept {}
  int Leave(int results) const noexcept { return results; }
  int Leave(int, int results) const noexcept { return results; }
};

#else

// Reports the entry point (and the member it ran) with the expected and the
// actual stack height, then aborts like a failed assertion.
[[noreturn]] void ReportStackImbalance(const char* entry, const char* member, int expected,
                                       int actual) noexcept;

class StackGuard {
 public:
  StackGuard(lua_State* L, const char* entry, const char* member = nullptr) noexcept
      : L_(L), entry_(entry), member_(member), top_(Top(L)) {}

  // A normal return whose results are exactly the values it pushed.
  int Leave(int results) const noexcept { return Leave(results, results); }
  // A normal return after pushing `pushed` values (negative when the entry
  // point consumed its arguments), the top `results` of them its results.
  int Leave(int pushed, int results) const noexcept {
    int actual = Top(L_);
    if (actual != top_ + pushed) [[unlikely]] {
      ReportStackImbalance(entry_, member_, top_ + pushed, actual);
    }
    return results;
  }

 private:
  lua_State* L_;
  const char* entry_;
  const char* member_;
  int top_;
};

#endif

static_assert(std::is_trivially_destructible_v<StackGuard>, "a Lua error may longjmp past the guard");

}  // namespace scripting::detail

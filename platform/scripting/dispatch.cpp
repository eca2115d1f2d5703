/*
 * Chooses which native overload a Lua call runs. A single overload runs at once; otherwise
 * candidates are filtered by argument count and ranked by score. If none fits, an error is stored
 * in the Context and -1 is returned. Nothing may throw out of here, so the error helpers fall back
 * to a fixed text.
 */
#include <string>

#include "platform/scripting/context.hpp"

namespace scripting::detail {

namespace {

// Names integers apart from other numbers, as overloads may differ only in that: (1, "a") gives
// "(integer, string)".
std::string ArgumentList(lua_State* L, int first, int count) {
  std::string list = "(";
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      list += ", ";
    }
    int idx = first + i;
    list += lua_isinteger(L, idx) ? std::string("integer") : TypeNameAt(L, idx);
  }
  return list + ")";
}

void NoOverload(lua_State* L, Context& context, const MethodSet& set, int first, int count) noexcept {
  try {
    std::string message =
        "no overload of '" + set.name + "' takes " + ArgumentList(L, first, count) + "; it takes ";
    for (std::size_t i = 0; i < set.overloads.size(); ++i) {
      message += i == 0 ? "" : " or ";
      message += set.overloads[i]->describe();
    }
    context.SetError(message, true);
  } catch (...) {
    context.SetError("no matching overload", true);
  }
}

// An instance method called with '.' instead of ':' (or on a non-object).
void BadSelf(lua_State* L, Context& context, const MethodSet& set, int self_index) noexcept {
  try {
    // Cuts the method name at the last dot: "Shape.area" gives "Shape". A name without a dot is
    // used whole.
    std::string type(std::string_view(set.name).substr(0, set.name.rfind('.')));
    context.SetError(
        "bad self for '" + set.name + "' (" + type + " expected, got " + TypeNameAt(L, self_index) + ")",
        true);
  } catch (...) {
    context.SetError("bad self", true);
  }
}

}  // namespace

int Dispatch(lua_State* L, Context& context, const MethodSet& set, int self_index, int first,
             int count) noexcept {
  if (count < 0) {
    count = 0;
  }
  // Skipping the score lets the overload's own checks name the bad argument, which is clearer than
  // "no overload".
  if (set.overloads.size() == 1) {
    const Overload& only = *set.overloads.front();
    return only.run(L, only, self_index, first, count);
  }
  // Highest score wins; on a tie the overload registered first (derived
  // classes before their bases).
  const Overload* best = nullptr;
  // Equal to kNoMatch, so with the strict comparison below an overload that doesn't match is never
  // picked.
  int best_score = -1;
  for (const Overload* overload : set.overloads) {
    if (count < overload->min_args || count > overload->max_args) {
      continue;
    }
    int score = overload->score(L, first, count);
    if (score > best_score) {
      best = overload;
      best_score = score;
    }
  }
  if (best == nullptr) {
    // A positive self_index means that a self is expected; if no native object is there, that is
    // reported before the arguments.
    if (self_index > 0 && TestBox(L, self_index) == nullptr) {
      BadSelf(L, context, set, self_index);
    } else {
      NoOverload(L, context, set, first, count);
    }
    return -1;
  }
  return best->run(L, *best, self_index, first, count);
}

}  // namespace scripting::detail

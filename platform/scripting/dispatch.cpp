// Native callables run from Lua: the choice among overloads, and the error
// texts of failed calls.

#include <algorithm>
#include <exception>
#include <string>

#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/detail/invoke.hpp"
#include "platform/scripting/detail/state.hpp"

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

void SetArgumentError(Context& context, const std::string& name, int argument, const char* message) noexcept {
  try {
    if (argument > 0) {
      context.SetError("bad argument #" + std::to_string(argument) + " to '" + name + "' (" + message + ")",
                       true);
    } else if (argument == 0) {
      context.SetError("bad self for '" + name + "' (" + message + ")", true);
    } else {
      context.SetError("bad call to '" + name + "' (" + message + ")", true);
    }
  } catch (...) {
    context.SetError(message, true);
  }
}

}  // namespace

int TooManyArguments(Context& context, const std::string& name, int most, int count) noexcept {
  try {
    SetArgumentError(
        context, name, -1,
        ("at most " + std::to_string(most) + " arguments expected, got " + std::to_string(count)).c_str());
  } catch (...) {
    context.SetError("too many arguments", true);
  }
  return -1;
}

int CallFailed(Context& context, const std::string& name, int argument) noexcept {
  try {
    throw;
  } catch (const ArgError& error) {
    SetArgumentError(context, name, argument, error.what());
  } catch (const std::exception& error) {
    context.SetError(error.what(), false);
  } catch (...) {
    context.SetError("unknown native exception", false);
  }
  return -1;
}

int Dispatch(lua_State* L, Context& context, const MethodSet& set, int self_index, int first,
             int count) noexcept {
  if (count < 0) {
    count = 0;
  }
  if (set.overloads.size() == 1) {
    return RunOverload(L, context, *set.overloads.front(), self_index, first, count);
  }
  // Highest score wins; on a tie the overload registered first (derived
  // classes before their bases).
  const Overload* best = nullptr;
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
    if (self_index > 0 && TestBox(L, self_index) == nullptr) {
      BadSelf(L, context, set, self_index);
    } else {
      NoOverload(L, context, set, first, count);
    }
    return -1;
  }
  return RunOverload(L, context, *best, self_index, first, count);
}

int ScoreArguments(lua_State* L, int first, int count, const ScoreFn* scores, const bool* outs,
                   int parameters, int required, int inputs) noexcept {
  if (count < required || count > inputs) {
    return kNoMatch;
  }
  int total = 0;
  for (int i = 0, input = 0; i < parameters && input < count; ++i) {
    if (outs[i]) {
      continue;
    }
    int score = scores[i](L, first + input);
    if (score < 0) {
      return kNoMatch;
    }
    total += score;
    ++input;
  }
  // Ties go to the overload that leaves fewer parameters to defaults.
  return total * 16 + (15 - std::min(inputs - count, 15));
}

std::string DescribeParameters(const NameFn* names, const bool* outs, int count, int required) {
  std::string list = "(";
  for (int i = 0, input = 0; i < count; ++i) {
    if (outs[i]) {
      continue;
    }
    list += input == 0 ? "" : ", ";
    if (input >= required) {
      list += '[';
      list += names[i]();
      list += ']';
    } else {
      list += names[i]();
    }
    ++input;
  }
  return list + ")";
}

Overload NewOverload(std::string name, const OverloadShape& shape, std::shared_ptr<const void> callable) {
  Overload overload;
  overload.name = std::move(name);
  overload.describe = shape.describe;
  overload.min_args = shape.min_args;
  overload.max_args = shape.max_args;
  overload.run = shape.run;
  overload.score = shape.score;
  overload.callable = std::move(callable);
  return overload;
}

}  // namespace scripting::detail

/*
 * Converts between Lua values and std::any, and words the errors for arguments that do not fit.
 * Reading picks the native type from the Lua type, while pushing compares the exact type held in
 * the any and asks the registry last. A class is pushed as a nil placeholder with a staged entry,
 * which is replaced by the class table when the call finishes.
 */
#include "platform/scripting/convert.hpp"

#include <cstdint>

#include "platform/scripting/convert_callback.hpp"

namespace scripting::detail {

std::string WrongType(lua_State* L, int idx, std::string_view expected) {
  std::string message(expected);
  return message + " expected, got " + TypeNameAt(L, idx);
}

// Nil and a missing argument both give an empty any. Numbers keep their Lua subtype: 3 becomes an
// int64_t and 3.0 a double. Whatever has no native form here, such as a function, is captured as a
// LuaValue.
std::any GetAny(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TBOOLEAN:
      return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER:
      if (lua_isinteger(L, idx)) {
        return static_cast<std::int64_t>(lua_tointeger(L, idx));
      }
      return static_cast<double>(lua_tonumber(L, idx));
    case LUA_TSTRING:
      return std::string(GetStringView(L, idx));
    default:
      if (const Box* box = TestBox(L, idx); box != nullptr && box->type->ToAnyFunction() != nullptr) {
        return box->type->ToAnyFunction()(*box);
      }
      return LuaValue::Capture(L, idx);
  }
}

namespace {

// The fold stops at the first type that matches exactly, having pushed the integer as part of the
// test. When it returns false, nothing has been pushed.
template <class... I>
bool PushIntegerAny(lua_State* L, const std::any& value) {
  return ((value.type() == typeid(I)
               ? (lua_pushinteger(L, static_cast<lua_Integer>(std::any_cast<I>(value))), true)
               : false) ||
          ...);
}

}  // namespace

void PushAny(lua_State* L, Context& context, const std::any& value) {
  const std::type_info& type = value.type();
  if (!value.has_value()) {
    lua_pushnil(L);
  } else if (type == typeid(bool)) {
    lua_pushboolean(L, std::any_cast<bool>(value));
  } else if (PushIntegerAny<int, unsigned, long, unsigned long, long long, unsigned long long, short,
                            unsigned short, signed char, unsigned char>(L, value)) {
  } else if (type == typeid(double)) {
    lua_pushnumber(L, std::any_cast<double>(value));
  } else if (type == typeid(float)) {
    lua_pushnumber(L, std::any_cast<float>(value));
  } else if (type == typeid(std::string)) {
    StageText(L, context, std::any_cast<const std::string&>(value));
  } else if (type == typeid(const char*)) {
    Converter<const char*>::Push(L, context, std::any_cast<const char*>(value));
  } else if (type == typeid(LuaValue)) {
    std::any_cast<const LuaValue&>(value).Push(L, context);
  } else if (type == typeid(LuaTable)) {
    std::any_cast<const LuaTable&>(value).Value().Push(L, context);
  } else if (TypeRegistry::AnyPusher pusher = TypeRegistry::FindAnyPusher(std::type_index(type))) {
    pusher(L, context, value);
  } else {
    throw std::invalid_argument(std::string("a native value of type ") + type.name() +
                                " cannot be handed to Lua");
  }
}

void Converter<const TypeInfo*>::Push(lua_State* L, Context& context, const TypeInfo* type) {
  lua_pushnil(L);
  if (type == nullptr) {
    return;
  }
  // Sealing happens here because PushClassTable needs a sealed type and runs later, when only
  // memory errors may be raised.
  type->Sealed();
  Staged& staged = context.Stage(lua_gettop(L));
  staged.kind = Staged::Kind::Class;
  staged.type = type;
}

// Names from index `required` on are bracketed as optional: a, b and c with required 2 give "(a,
// b, [c])", and no names give "()".
std::string JoinNames(const std::vector<std::string>& names, int required) {
  std::string list = "(";
  for (std::size_t i = 0; i < names.size(); ++i) {
    bool optional = static_cast<int>(i) >= required;
    list += i == 0 ? "" : ", ";
    list += optional ? "[" + names[i] + "]" : names[i];
  }
  return list + ")";
}

// A positive `argument` is a position, 0 means self and a negative one the call as a whole: 2,
// "Move" and "number expected, got nil" give "bad argument #2 to 'Move' (number expected, got
// nil)". If building the text runs out of memory, the bare message is stored.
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

const std::string& CallbackName() {
  static const std::string name = "callback";
  return name;
}

}  // namespace scripting::detail

// The compiled halves of the converters.

#include "platform/scripting/detail/convert.hpp"
#include "platform/scripting/detail/state.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace scripting::detail {

// Converts between Lua stack values and C++ values whose type is known only at run time, and
// builds the error texts for failed conversions. GetAny chooses by the Lua type of the slot,
// PushAny by the type_info inside the std::any. Numbers and booleans go straight onto the stack,
// while text and class tables leave a nil placeholder and an entry in the context's stage, which
// is pushed after the native frames have unwound. The closure helpers at the end recognise
// functions that have crossed between the two sides before, by their C thunk or by their identity.
std::string WrongType(lua_State* L, int idx, std::string_view expected) {
  std::string message(expected);
  return message + " expected, got " + TypeNameAt(L, idx);
}

// The Lua subtype decides the C++ type: 3 becomes std::int64_t, 3.0 becomes double and "3" stays a
// std::string. A native object whose type has no ToAnyFunction is captured as a LuaValue like a
// table or function.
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
    // No branch has pushed anything when this throws, so the stack is as the caller left it.
    throw std::invalid_argument(std::string("a native value of type ") + type.name() +
                                " cannot be handed to Lua");
  }
}

void Converter<const TypeInfo*>::Push(lua_State* L, Context& context, const TypeInfo* type) {
  lua_pushnil(L);
  if (type == nullptr) {
    return;
  }
  // PushClassTable needs a sealed type and may raise only memory errors, so sealing happens here,
  // before the value is staged.
  type->Sealed();
  Staged& staged = context.Stage(lua_gettop(L));
  staged.kind = Staged::Kind::Class;
  staged.type = type;
}

double IntegralNumberAt(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TNUMBER) {
    throw ArgError(WrongType(L, idx, "number"));
  }
  lua_Number number = lua_tonumber(L, idx);
  // floor(infinity) equals infinity, so the finiteness test is needed as well. 3.0 passes and 3.5
  // fails; an integer beyond 2^53 may be rounded by the double.
  if (!std::isfinite(number) || std::floor(number) != number) {
    throw ArgError("number has no integer representation");
  }
  return static_cast<double>(number);
}

void ThrowOutOfRange(lua_State* L, int idx, const std::string& type) {
  char text[64];
  if (lua_isinteger(L, idx)) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(lua_tointeger(L, idx)));
  } else {
    // 17 significant digits tell any two doubles apart, and the longest result fits well within
    // the buffer.
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(lua_tonumber(L, idx)));
  }
  throw ArgError(std::string("number ") + text + " is out of range for " + type);
}

void ThrowElementError(std::int64_t element, const ArgError& error) {
  throw ArgError("element " + std::to_string(element) + ": " + error.what());
}

void ThrowBadResult(const ArgError& error) {
  throw LuaError(std::string("bad result from Lua (") + error.what() + ")");
}

const std::string& CallbackName() {
  static const std::string name = "callback";
  return name;
}

const std::shared_ptr<void>* NativeClosureAt(lua_State* L, int idx, CFunction thunk) noexcept {
  if (lua_tocfunction(L, idx) != thunk) {
    return nullptr;
  }
  // Counts on closures over `thunk` carrying their holder as upvalue 1. The pointer outlives the
  // pop because the closure still references the holder, but it must not be used after the closure
  // is collected.
  lua_getupvalue(L, idx, 1);
  const auto* holder = static_cast<const std::shared_ptr<void>*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return holder;
}

const std::shared_ptr<void>* RunningClosure(lua_State* L) noexcept {
  return static_cast<const std::shared_ptr<void>*>(lua_touserdata(L, lua_upvalueindex(1)));
}

bool PushKnownFunction(lua_State* L, Context& context, const void* identity) noexcept {
  PushVault(L, context, kFunctions);
  // A hit leaves just the function on the stack, a miss leaves nothing. The table's values are
  // weak, so a collected function reads as nil and counts as a miss.
  if (lua_rawgetp(L, -1, identity) == LUA_TFUNCTION) {
    lua_remove(L, -2);  // the Lua function this callback was made from
    return true;
  }
  lua_pop(L, 2);
  return false;
}

std::shared_ptr<Ref> FunctionReference(lua_State* L, int idx) {
  // The owner is allocated before the registry reference is taken, so a failed allocation cannot
  // strand a reference.
  auto function = std::make_shared<Ref>(ContextOf(L).anchor, LuaType::Function, lua_topointer(L, idx));
  function->ref = ProtectedRef(L, idx);
  return function;
}

}  // namespace scripting::detail

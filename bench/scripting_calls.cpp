// Cost of the binding against hand-written Lua C API code doing the same work:
// a static method, an instance method and a property read from Lua, and a
// native call into a Lua function. Goal: at most 1.5 times a lean binding
// from Lua, at most 1.2 times a raw lua_pcall with a traceback handler from
// native code.
//
// The lean binding finds a member with one lookup in a table of methods and
// getters held as an upvalue, as ours does; the old-style one, printed for
// comparison, checks each receiver with luaL_checkudata (a registry lookup by
// name per call), and its native call has no message handler. A static method
// has no receiver to check, so it has no old-style column.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/scripting/lua_headers.hpp"
#include "platform/scripting/scripting.hpp"

namespace {

struct Point {
  int x = 3;
  int Get() const { return x; }
};

int RawAdd(lua_State* L) {
  lua_Integer a = luaL_checkinteger(L, 1);
  lua_Integer b = luaL_checkinteger(L, 2);
  lua_pushinteger(L, a + b);
  return 1;
}

int RawGetX(lua_State* L, Point* point) {
  lua_pushinteger(L, point->x);
  return 1;
}

using Getter = int (*)(lua_State* L, Point* point);

// Lean: the userdata starts with the address of kLeanTag, which no other
// userdata holds (the binding's own check is as cheap).
const char kLeanTag = 0;

struct LeanBox {
  const void* tag;
  Point* point;
};

Point* LeanCheck(lua_State* L) {
  auto* box = static_cast<LeanBox*>(lua_touserdata(L, 1));
  if (box == nullptr || lua_rawlen(L, 1) != sizeof(LeanBox) || box->tag != &kLeanTag) {
    luaL_argerror(L, 1, "LeanPoint expected");
  }
  return box->point;
}

int LeanGet(lua_State* L) {
  Point* point = LeanCheck(L);
  lua_pushinteger(L, point->Get());
  return 1;
}

// __index: upvalue (members: methods as functions, getters as light
// userdata); a method checks its receiver itself.
int LeanIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  switch (lua_rawget(L, lua_upvalueindex(1))) {
    case LUA_TFUNCTION:
      return 1;
    case LUA_TLIGHTUSERDATA: {
      auto getter = reinterpret_cast<Getter>(lua_touserdata(L, -1));
      lua_pop(L, 1);
      return getter(L, LeanCheck(L));
    }
    default:
      return 0;
  }
}

// Old style: the metatable found by name in the registry on every use.
constexpr const char* kOldPoint = "OldPoint";

int OldGet(lua_State* L) {
  auto* point = *static_cast<Point**>(luaL_checkudata(L, 1, kOldPoint));
  lua_pushinteger(L, point->Get());
  return 1;
}

int OldIndex(lua_State* L) {
  auto* point = *static_cast<Point**>(luaL_checkudata(L, 1, kOldPoint));
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
    return 1;
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) {
    auto getter = reinterpret_cast<Getter>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return getter(L, point);
  }
  return 0;
}

void InstallLeanBinding(lua_State* L, Point* point) {
  lua_pushcfunction(L, RawAdd);
  lua_setglobal(L, "raw_add");
  auto* box = static_cast<LeanBox*>(lua_newuserdatauv(L, sizeof(LeanBox), 0));
  *box = LeanBox{&kLeanTag, point};
  lua_newtable(L);  // metatable
  lua_newtable(L);  // members
  lua_pushcfunction(L, LeanGet);
  lua_setfield(L, -2, "Get");
  lua_pushlightuserdata(L, reinterpret_cast<void*>(&RawGetX));
  lua_setfield(L, -2, "X");
  lua_pushcclosure(L, LeanIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "lean_point");
}

void InstallOldBinding(lua_State* L, Point* point) {
  luaL_newmetatable(L, kOldPoint);
  lua_newtable(L);  // methods
  lua_pushcfunction(L, OldGet);
  lua_setfield(L, -2, "Get");
  lua_newtable(L);  // getters
  lua_pushlightuserdata(L, reinterpret_cast<void*>(&RawGetX));
  lua_setfield(L, -2, "X");
  lua_pushcclosure(L, OldIndex, 2);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  *static_cast<Point**>(lua_newuserdatauv(L, sizeof(Point*), 0)) = point;
  luaL_setmetatable(L, kOldPoint);
  lua_setglobal(L, "old_point");
}

int Traceback(lua_State* L) {
  luaL_traceback(L, L, lua_tostring(L, 1), 1);
  return 1;
}

constexpr int kCalls = 1'000'000;
constexpr int kRounds = 9;

using Work = std::function<void()>;

double Nanoseconds(const Work& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / kCalls;
}

// Rounds of the sides alternate, so that load on the machine hits them alike;
// the best round of each counts.
void Compare(const char* name, const Work& ours, const Work& lean, const Work& old = nullptr) {
  double best[3] = {1e300, 1e300, 1e300};
  for (int round = 0; round < kRounds; ++round) {
    best[0] = std::min(best[0], Nanoseconds(ours));
    best[1] = std::min(best[1], Nanoseconds(lean));
    if (old) {
      best[2] = std::min(best[2], Nanoseconds(old));
    }
  }
  std::printf("%-26s %9.1f %9.1f %7.2f", name, best[0], best[1], best[0] / best[1]);
  if (old) {
    std::printf(" %9.1f %7.2f\n", best[2], best[0] / best[2]);
  } else {
    std::printf(" %9s %7s\n", "-", "-");
  }
}

auto LuaLoop(scripting::LuaEnvironment& env, const std::string& setup, const std::string& body) {
  std::string code = setup + "\nfor i = 1, " + std::to_string(kCalls) + " do " + body + " end";
  return [&env, code] { env.DoString(code, "bench"); };
}

}  // namespace

int main() {
  scripting::Class<Point>("Bench.Point")
      .Method("Get", &Point::Get)
      .Field("X", &Point::x)
      .Static("Add", [](int a, int b) { return a + b; });

  scripting::LuaEnvironment env;
  auto point = std::make_shared<Point>();
  env.SetGlobal("point", point);
  InstallLeanBinding(env.State(), point.get());
  InstallOldBinding(env.State(), point.get());
  env.DoString("function plus_one(x) return x + 1 end", "bench");

  std::printf("%-26s %9s %9s %7s %9s %7s\n", "case (ns per call)", "binding", "lean", "ratio", "old-style",
              "ratio");
  Compare("static method from Lua", LuaLoop(env, "local add = Bench.Point.Add", "add(i, 1)"),
          LuaLoop(env, "local add = raw_add", "add(i, 1)"));
  Compare("instance method from Lua", LuaLoop(env, "local p = point", "p:Get()"),
          LuaLoop(env, "local p = lean_point", "p:Get()"), LuaLoop(env, "local p = old_point", "p:Get()"));
  Compare("property read from Lua", LuaLoop(env, "local p = point", "local x = p.X"),
          LuaLoop(env, "local p = lean_point", "local x = p.X"),
          LuaLoop(env, "local p = old_point", "local x = p.X"));

  auto callback = env.GetGlobal("plus_one").As<engine::Callback<int(int)>>();
  lua_State* L = env.State();
  lua_getglobal(L, "plus_one");
  int function = luaL_ref(L, LUA_REGISTRYINDEX);
  long long sink = 0;
  auto ours = [&] {
    for (int i = 0; i < kCalls; ++i) {
      sink += callback(i);
    }
  };
  auto raw_call = [&](bool with_handler) {
    for (int i = 0; i < kCalls; ++i) {
      if (with_handler) {
        lua_pushcfunction(L, Traceback);
      }
      lua_rawgeti(L, LUA_REGISTRYINDEX, function);
      lua_pushinteger(L, i);
      if (lua_pcall(L, 1, 1, with_handler ? -3 : 0) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        return;
      }
      sink += lua_tointeger(L, -1);
      lua_pop(L, with_handler ? 2 : 1);
    }
  };
  auto with_handler = [&] { raw_call(true); };
  auto without_handler = [&] { raw_call(false); };
  Compare("native call into Lua", ours, with_handler, without_handler);
  luaL_unref(L, LUA_REGISTRYINDEX, function);
  std::printf("goal: ratio to lean <= 1.50 from Lua, <= 1.20 from native code (checksum %lld)\n", sink);
  return 0;
}

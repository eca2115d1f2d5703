// Cost of the binding against hand-written Lua C API code doing the same work:
// a static method, an instance method and a property read from Lua, and a
// native call into a Lua function. Goal: at most 1.5 times the raw cost.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/scripting/lua_headers.hpp"
#include "platform/scripting/scripting.hpp"

namespace {

struct Point {
  int x = 3;
  int Get() const { return x; }
};

// The raw binding: a userdata holding a Point*, its metatable's __index a C
// function looking methods up in one table and getters in another.
constexpr const char* kRawPoint = "RawPoint";

int RawAdd(lua_State* L) {
  lua_Integer a = luaL_checkinteger(L, 1);
  lua_Integer b = luaL_checkinteger(L, 2);
  lua_pushinteger(L, a + b);
  return 1;
}

int RawGet(lua_State* L) {
  auto* point = *static_cast<Point**>(luaL_checkudata(L, 1, kRawPoint));
  lua_pushinteger(L, point->Get());
  return 1;
}

int RawGetX(lua_State* L, Point* point) {
  lua_pushinteger(L, point->x);
  return 1;
}

int RawIndex(lua_State* L) {
  auto* point = *static_cast<Point**>(luaL_checkudata(L, 1, kRawPoint));
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
    return 1;
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) {
    auto getter = reinterpret_cast<int (*)(lua_State*, Point*)>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return getter(L, point);
  }
  return 0;
}

void InstallRawBinding(lua_State* L, Point* point) {
  lua_pushcfunction(L, RawAdd);
  lua_setglobal(L, "raw_add");
  luaL_newmetatable(L, kRawPoint);
  lua_newtable(L);  // methods
  lua_pushcfunction(L, RawGet);
  lua_setfield(L, -2, "Get");
  lua_newtable(L);  // getters
  lua_pushlightuserdata(L, reinterpret_cast<void*>(&RawGetX));
  lua_setfield(L, -2, "X");
  lua_pushcclosure(L, RawIndex, 2);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  *static_cast<Point**>(lua_newuserdatauv(L, sizeof(Point*), 0)) = point;
  luaL_setmetatable(L, kRawPoint);
  lua_setglobal(L, "raw_point");
}

constexpr int kCalls = 1'000'000;
constexpr int kRounds = 9;

template <class Work>
double Nanoseconds(Work& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / kCalls;
}

// Rounds of both alternate, so that load on the machine hits both alike; the
// best round of each counts.
template <class Ours, class Raw>
void Compare(const char* name, Ours ours, Raw raw) {
  double best_ours = 1e300;
  double best_raw = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    best_ours = std::min(best_ours, Nanoseconds(ours));
    best_raw = std::min(best_raw, Nanoseconds(raw));
  }
  std::printf("%-28s %10.1f %10.1f %8.2f\n", name, best_ours, best_raw, best_ours / best_raw);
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
  InstallRawBinding(env.State(), point.get());
  env.DoString("function plus_one(x) return x + 1 end", "bench");

  std::printf("%-28s %10s %10s %8s\n", "case (ns per call)", "binding", "raw", "ratio");
  Compare("static method from Lua", LuaLoop(env, "local add = Bench.Point.Add", "add(i, 1)"),
          LuaLoop(env, "local add = raw_add", "add(i, 1)"));
  Compare("instance method from Lua", LuaLoop(env, "local p = point", "p:Get()"),
          LuaLoop(env, "local p = raw_point", "p:Get()"));
  Compare("property read from Lua", LuaLoop(env, "local p = point", "local x = p.X"),
          LuaLoop(env, "local p = raw_point", "local x = p.X"));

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
  auto raw = [&] {
    for (int i = 0; i < kCalls; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, function);
      lua_pushinteger(L, i);
      if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        return;
      }
      sink += lua_tointeger(L, -1);
      lua_pop(L, 1);
    }
  };
  Compare("native call into Lua", ours, raw);
  luaL_unref(L, LUA_REGISTRYINDEX, function);
  std::printf("goal: ratio <= 1.50 in each case (checksum %lld)\n", sink);
  return 0;
}

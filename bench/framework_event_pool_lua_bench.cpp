// Scripts' events through the real exports against a queue written in Lua:
// both fire the same events from Lua, deliver them once per "frame" to the
// same Lua handlers doing the same work, and are timed in the same run. Ours
// is Brem.LuaCallStatic.FireEvent into the framework's event pool, delivered
// by the pool's update; the baseline keeps table records in a Lua array and a
// Lua function delivers them. Both recycle: the pool takes its records from
// the reference pool and clears them after delivery, the baseline keeps a free
// list of cleared tables and swaps two queue arrays.
//
//   framework_event_pool_lua_bench [EVENTS_PER_FRAME] [FRAMES] [HANDLERS]
//   (defaults 1000, 300, 1)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "bench/bench_folder.hpp"
#include "lua_host/lua_exports.hpp"
#include "platform/engine/world.hpp"
#include "platform/exports/engine_and_framework.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/framework_root.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/scripting/environment.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;

constexpr const char* kScript = R"(
sum = 0
local handlers = {}
for h = 1, handler_count do
  handlers[h] = function(sender, e) sum = sum + e.UserData end
  Brem.LuaCallStatic.AddEvent(Brem.LuaSendEventArgs.EventId, handlers[h])
end

local fire = Brem.LuaCallStatic.FireEvent
function FirePool(n)
  for i = 1, n do fire(1, nil, i) end
end

local queue, delivering, count = {}, {}, 0
local free, free_count = {}, 0
function FireLua(n)
  for i = 1, n do
    local e
    if free_count > 0 then
      e = free[free_count]
      free[free_count] = nil
      free_count = free_count - 1
      e.EventType, e.UserData = 1, i
    else
      e = { EventType = 1, UserData = i }
    end
    count = count + 1
    queue[count] = e
  end
end
function UpdateLua()
  local n = count
  queue, delivering, count = delivering, queue, 0
  for i = 1, n do
    local e = delivering[i]
    delivering[i] = nil
    for h = 1, #handlers do handlers[h](nil, e) end
    e.EventType, e.UserData = -1, nil
    free_count = free_count + 1
    free[free_count] = e
  end
end
)";

struct Options {
  int events = 1000;
  int frames = 300;
  int handlers = 1;
};

int Argument(int argc, char** argv, int index, int fallback) {
  if (argc <= index) {
    return fallback;
  }
  const int value = std::atoi(argv[index]);
  return value > 0 ? value : fallback;
}

template <class Frame>
double NanosecondsPerEvent(const Options& options, Frame frame) {
  const auto start = Clock::now();
  for (int i = 0; i < options.frames; ++i) {
    frame();
  }
  const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
  return elapsed.count() / (static_cast<double>(options.events) * options.frames);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.events = Argument(argc, argv, 1, options.events);
  options.frames = Argument(argc, argv, 2, options.frames);
  options.handlers = Argument(argc, argv, 3, options.handlers);

  const bench::BenchFolder folder("brem_event_lua_bench");

  exports::RegisterEngineAndFramework();
  Brem::RegisterLuaHostExports();
  double best_pool = 1e300;
  double best_lua = 1e300;
  double sums[2] = {0, 0};
  {
    engine::World world;
    framework::BuildFramework(world.CreateGameObject("Framework"));
    world.Step(0.016f);
    framework::EventPool& pool = framework::GameEntry::GetComponent<framework::EventComponent>()->Pool();

    scripting::LuaEnvironment env;
    env.SetGlobal("handler_count", options.handlers);
    env.DoString(kScript, "=bench");
    const scripting::LuaValue fire_pool = env.GetGlobal("FirePool");
    const scripting::LuaValue fire_lua = env.GetGlobal("FireLua");
    const scripting::LuaValue update_lua = env.GetGlobal("UpdateLua");
    const int events = options.events;
    auto pool_frame = [&] {
      fire_pool.Call(events);
      pool.Update();
    };
    auto lua_frame = [&] {
      fire_lua.Call(events);
      update_lua.Call();
    };

    for (int round = 0; round < kRounds; ++round) {
      env.DoString("sum = 0", "=bench");
      best_pool = std::min(best_pool, NanosecondsPerEvent(options, pool_frame));
      sums[0] = env.GetGlobal("sum").As<double>();
      env.DoString("sum = 0", "=bench");
      best_lua = std::min(best_lua, NanosecondsPerEvent(options, lua_frame));
      sums[1] = env.GetGlobal("sum").As<double>();
    }
    framework::GameEntry::ShutdownFramework();
  }

  std::printf("events: %d per frame x %d frames, %d Lua handler(s) each; best of %d rounds\n", options.events,
              options.frames, options.handlers, kRounds);
  std::printf("Lua FireEvent + event pool update: %8.1f ns per event\n", best_pool);
  std::printf("pure-Lua queue (baseline):         %8.1f ns per event\n", best_lua);
  std::printf("ratio (event pool / baseline):     %8.2f\n", best_pool / best_lua);
  if (sums[0] != sums[1]) {
    std::fprintf(stderr, "the two sides did different work (%.0f against %.0f)\n", sums[0], sums[1]);
    return 1;
  }
  return 0;
}

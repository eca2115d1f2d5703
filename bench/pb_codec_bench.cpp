// Encode + decode of a 1 KiB message: pb from Lua (table -> bytes -> a new
// table) against libprotobuf's generated classes alone (object -> bytes -> a
// new object). Prints microseconds per round trip for both and their ratio.

#include <chrono>
#include <cstdio>
#include <string>

#include "pb_message.pb.h"
#include "platform/lua_pb/lua_pb.hpp"
#include "platform/scripting/environment.hpp"
#include "platform/scripting/lua_value.hpp"

namespace {

// Round trips in a timed run, and the divisor in MicrosPerRound, so the work timed on both sides
// must do exactly this many. The warm-ups do a tenth, 2000.
constexpr int kRounds = 20000;

// Schema loading, the table and the first encode happen once when the chunk runs; only the
// returned function is timed. It encodes the same table each time and drops the decoded one, so
// garbage collection that this triggers counts towards the Lua time.
constexpr const char* kLuaSide = R"lua(
  local pb = require "pb"
  assert(pb.load(assert(require("pb.io").read(SCHEMA))))
  local player = { uid = 1234567890123, nickname = "bench player", level = 57, experience = 123456.75,
                   scores = {}, counters = {}, token = string.rep("t", 290), rank = "RANK_GOLD", items = {} }
  for i = 1, 16 do
    player.items[i] = { id = i, name = "item number " .. i, count = i * 1000, bound = i % 2 == 0,
                        attributes = { i, i + 1, i + 2, i + 3 } }
  end
  for i = 1, 40 do player.scores[i] = (i % 2 == 0) and i * 37 or -i * 41 end
  for i = 1, 10 do player.counters["counter" .. i] = i * 3 end
  local bytes = pb.encode(".brem.bench.Player", player)
  return #bytes, function(rounds)
    local encode, decode = pb.encode, pb.decode
    for _ = 1, rounds do
      decode(".brem.bench.Player", encode(".brem.bench.Player", player))
    end
  end
)lua";

// Must match the player table in kLuaSide field by field, or the ratio compares different
// messages.
brem::bench::Player MakePlayer() {
  brem::bench::Player player;
  player.set_uid(1234567890123);
  player.set_nickname("bench player");
  player.set_level(57);
  player.set_experience(123456.75);
  player.set_token(std::string(290, 't'));
  player.set_rank(brem::bench::Player::RANK_GOLD);
  for (int i = 1; i <= 16; ++i) {
    brem::bench::Item* item = player.add_items();
    item->set_id(i);
    item->set_name("item number " + std::to_string(i));
    item->set_count(i * 1000);
    item->set_bound(i % 2 == 0);
    // Starting k at 0 gives i to i + 3, as in the Lua table: item 5 gets 5, 6, 7, 8.
    for (int k = 0; k < 4; ++k) {
      item->add_attributes(i + k);
    }
  }
  for (int i = 1; i <= 40; ++i) {
    // Odd entries are negative: i = 1 gives -41, i = 2 gives 74.
    player.add_scores(i % 2 == 0 ? i * 37 : -i * 41);
  }
  for (int i = 1; i <= 10; ++i) {
    (*player.mutable_counters())["counter" + std::to_string(i)] = i * 3;
  }
  return player;
}

template <class F>
double MicrosPerRound(F&& run) {
  auto start = std::chrono::steady_clock::now();
  run();
  std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / kRounds;
}

}  // namespace

int main() {
  lua_pb::RegisterModules();
  scripting::LuaEnvironment env;
  // Must be set before the chunk runs, because its second line reads the file named here.
  env.SetGlobal("SCHEMA", std::string(BREM_PB_BENCH_SCHEMA));
  scripting::LuaResults side = env.DoString(kLuaSide, "=bench");
  auto lua_size = side.As<int>(0);
  scripting::LuaValue round_trips = side.As<scripting::LuaValue>(1);
  round_trips.Call(kRounds / 10);  // warm-up
  double ours = MicrosPerRound([&] { round_trips.Call(kRounds); });

  brem::bench::Player player = MakePlayer();
  std::string bytes;
  // The output string is shared between rounds and keeps its capacity, while the parsed object is
  // new each time, matching the new table that each Lua decode makes.
  auto round_trip = [&] {
    player.SerializeToString(&bytes);
    brem::bench::Player back;
    back.ParseFromString(bytes);
  };
  // Same share of untimed rounds as the Lua side; it also sizes the output string before timing.
  for (int i = 0; i < kRounds / 10; ++i) {
    round_trip();
  }
  double baseline = MicrosPerRound([&] {
    for (int i = 0; i < kRounds; ++i) {
      round_trip();
    }
  });
  std::printf("message: %d bytes from Lua, %zu bytes from the generated class\n", lua_size, bytes.size());
  std::printf("pb from Lua (encode+decode):       %8.2f us\n", ours);
  std::printf("libprotobuf generated C++ classes: %8.2f us\n", baseline);
  // Above 1 means the Lua side takes longer.
  std::printf("ratio: %.2fx\n", ours / baseline);
  return 0;
}

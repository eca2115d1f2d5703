// The CPU cost of an idle frame of a booted framework (every manager, no
// events, no scripts) against a frame of a bare world holding one empty
// object: both step the same number of frames in the same run, one world
// after the other (only one world lives at a time). It also prints the cost
// of looking the last registered manager up by type.
//
//   framework_idle_frame_bench [FRAMES]   (default 200000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "bench/bench_folder.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/framework_root.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/procedure_component.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr int kLookups = 1'000'000;

double NanosecondsPerFrame(engine::World& world, int frames) {
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    world.Step(0.016f);
  }
  const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
  return elapsed.count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 200000;

  const bench::BenchFolder folder("brem_idle_frame_bench");

  double best_framework = 1e300;
  double best_bare = 1e300;
  double lookup_ns = 0;
  {
    engine::World bare;
    bare.CreateGameObject("Empty");
    for (int round = 0; round < kRounds; ++round) {
      best_bare = std::min(best_bare, NanosecondsPerFrame(bare, frames));
    }
  }
  {
    engine::World booted;
    framework::BuildFramework(booted.CreateGameObject("Framework"));
    for (int round = 0; round < kRounds; ++round) {
      best_framework = std::min(best_framework, NanosecondsPerFrame(booted, frames));
    }
    std::size_t found = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kLookups; ++i) {
      found += framework::GameEntry::GetComponent<framework::ProcedureComponent>() != nullptr;
    }
    const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
    lookup_ns = elapsed.count() / kLookups;
    if (found != kLookups) {
      std::fprintf(stderr, "the lookup missed\n");
      return 1;
    }
    framework::GameEntry::ShutdownFramework();
  }

  std::printf("frames: %d per round, best of %d rounds\n", frames, kRounds);
  std::printf("idle frame of a booted framework: %8.1f ns\n", best_framework);
  std::printf("frame of a bare world (baseline): %8.1f ns\n", best_bare);
  std::printf("ratio (framework / bare world):   %8.2f\n", best_framework / best_bare);
  std::printf("GameEntry::GetComponent<ProcedureComponent>(): %.1f ns per lookup\n", lookup_ns);
  return 0;
}

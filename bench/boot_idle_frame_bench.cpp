// The idle frame of the demo after its start-up against a frame of an empty
// engine world, and the resident memory of the started demo. The demo is
// copied to a temporary folder (it writes its persistent folder), booted as
// bremhost boots it on the fed clock, stepped until the main loop runs, and
// its "ClientUpdate" replaced by an empty function; both worlds step the same
// number of frames without sleeping, one world after the other.
//
//   boot_idle_frame_bench [FRAMES]   (default 100000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

#include "lua_host/lua_component.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/io_service.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/project_file.hpp"
#include "shell/boot_plan.hpp"
#include "shell/boot_root.hpp"
#include "shell/boot_settings.hpp"
#include "shell/host_options.hpp"
#include "shell/procedure_lua.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
// Fed-clock frames the demo may take to reach its main loop, and the frames
// after it that let its fades, timers and sounds run out.
constexpr int kStartFrames = 5000;
constexpr int kSettleFrames = 3000;

double NanosecondsPerFrame(engine::World& world, int frames) {
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    world.Step(0.016f);
  }
  const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
  return elapsed.count() / frames;
}

// VmRSS of /proc/self/status in kB, or -1.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) {
      return std::atol(line.c_str() + 6);
    }
  }
  return -1;
}

Brem::ProcedureLua* MainLoop() {
  auto* procedures = framework::GameEntry::GetComponent<framework::ProcedureComponent>();
  return procedures != nullptr ? dynamic_cast<Brem::ProcedureLua*>(procedures->CurrentProcedure()) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 100000;
  framework::Log::SetLevel(framework::LogLevel::Error);

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("brem_boot_idle_frame_bench_" + std::to_string(::getpid()));
  std::filesystem::copy(BREM_DEMO, folder, std::filesystem::copy_options::recursive);

  double best_bare = 1e300;
  {
    engine::World bare(engine::WorldOptions{engine::ClockMode::Fed});
    bare.CreateGameObject("Empty");
    for (int round = 0; round < kRounds; ++round) {
      best_bare = std::min(best_bare, NanosecondsPerFrame(bare, frames));
    }
  }

  double best_demo = 1e300;
  long resident_kb = -1;
  bool started = false;
  {
    Brem::HostOptions options;
    options.step = true;
    Brem::BootPlan plan = Brem::PlanBoot(framework::ProjectFile::Load(folder), options);
    plan.route_signals = false;
    const Brem::AppliedBootPlan applied = Brem::ApplyBootPlan(plan);
    engine::World world(engine::WorldOptions{engine::ClockMode::Fed});
    const engine::GameObject& root = Brem::BuildBootRoot(world, plan);
    for (int i = 0; i < kStartFrames && MainLoop() == nullptr; ++i) {
      world.Step(0.016f);
    }
    Brem::ProcedureLua* main_loop = MainLoop();
    started = main_loop != nullptr && main_loop->isEntered;
    if (started) {
      auto env = root.GetComponent<Brem::LuaComponent>()->Env();
      env->DoString("function ClientUpdate() end", "=bench");
      main_loop->luaOnUpdate = env->GetGlobal("ClientUpdate");
      for (int i = 0; i < kSettleFrames; ++i) {
        world.Step(0.016f);
      }
      for (int round = 0; round < kRounds; ++round) {
        best_demo = std::min(best_demo, NanosecondsPerFrame(world, frames));
      }
      resident_kb = ResidentKilobytes();
    }
  }
  framework::IoService::Instance().Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!started) {
    std::fprintf(stderr, "the demo did not reach its main loop in %d frames\n", kStartFrames);
    return 1;
  }

  std::printf("frames: %d per round, best of %d rounds\n", frames, kRounds);
  std::printf("idle frame of the started demo:   %8.2f us\n", best_demo / 1000);
  std::printf("frame of an empty world (baseline): %8.2f us\n", best_bare / 1000);
  std::printf("ratio (demo / empty world):        %8.1f\n", best_demo / best_bare);
  std::printf("resident memory of the started demo: %.1f MB (goals: under 20 us a frame, under 30 MB)\n",
              resident_kb / 1024.0);
  return 0;
}

#include "shell/host.hpp"

#include <exception>
#include <optional>
#include <string>

#include "lua_host/lua_component.hpp"
#include "platform/base/files.hpp"
#include "platform/engine/ui_snapshot.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/io_service.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/project_file.hpp"
#include "shell/boot_plan.hpp"
#include "shell/boot_root.hpp"
#include "shell/boot_settings.hpp"
#include "shell/procedure_lua.hpp"
#include "shell/terminal_mirror.hpp"

namespace Brem {

namespace {

// Shuts the shared I/O worker down however the run ends.
struct IoServiceGuard {
  ~IoServiceGuard() { framework::IoService::Instance().Shutdown(); }
};

engine::RunOptions RunLimits(const HostOptions& options) {
  engine::RunOptions run;
  run.frames = options.frames;
  run.seconds = options.seconds;
  run.step = options.step;
  run.fps = options.step ? 0.0 : options.fps.value_or(60.0);
  return run;
}

// Why the scripts cannot go on, or none: the start-up sequence failed, or
// "ClientEnter" raised and the main loop was never entered. The reason, with
// its traceback, was logged when it happened.
std::optional<std::string> ScriptFailure(const engine::GameObject& root) {
  const auto* lua = root.GetComponent<LuaComponent>();
  if (lua != nullptr && lua->StartupError()) {
    return "the scripts failed to start";
  }
  const auto* procedures = root.GetComponent<framework::ProcedureComponent>();
  const auto* main_loop =
      procedures != nullptr ? dynamic_cast<const ProcedureLua*>(procedures->CurrentProcedure()) : nullptr;
  if (main_loop != nullptr && !main_loop->isEntered) {
    return "the scripts failed to enter the main loop";
  }
  return std::nullopt;
}

// Runs frames until the scripts quit, a signal arrives or a limit is reached.
int RunFrames(engine::World& world, const engine::GameObject& root, const HostOptions& options) {
  int status = 0;
  world.AddHook(engine::FramePhase::EndOfFrame, [&status, root = engine::MakeHandle(&root)] {
    const auto object = root.Lock();
    if (status != 0 || !object) {
      return;
    }
    if (const auto failure = ScriptFailure(*object)) {
      framework::Log::Error("bremhost: " + *failure + "; stopping");
      status = 1;
      framework::GameEntry::Shutdown(framework::ShutdownType::Quit);
    }
  });
  // Taken at the end of every frame, since the last one is known only once
  // the run is over, when a quit may have taken the scene down.
  std::string snapshot;
  std::optional<engine::HookId> snapshot_hook;
  if (options.snapshot) {
    snapshot_hook = world.AddHook(engine::FramePhase::EndOfFrame,
                                  [&world, &snapshot] { snapshot = engine::UISnapshotSvg(world); });
  }
  TerminalMirror mirror(world, options);
  const auto frames = world.Run(RunLimits(options));
  if (snapshot_hook) {
    world.RemoveHook(*snapshot_hook);
  }
  framework::Log::Debug("ran " + std::to_string(frames) + " frames");
  if (!world.HasQuit()) {
    world.Shutdown();
  }
  if (options.snapshot) {
    if (snapshot.empty()) {
      snapshot = engine::UISnapshotSvg(world);
    }
    try {
      base::WriteFileAtomically(*options.snapshot, snapshot, base::Permissions::Shareable);
    } catch (const std::exception& error) {
      framework::Log::Error("bremhost: cannot write the snapshot " + options.snapshot->string() + ": " +
                            error.what());
      return 1;
    }
  }
  return mirror.Failed() ? 1 : status;
}

int Run(const HostOptions& options, const std::filesystem::path& default_project) {
  const auto project = framework::ProjectFile::Load(options.project.value_or(default_project));
  const BootPlan plan = PlanBoot(project, options);
  const AppliedBootPlan applied = ApplyBootPlan(plan);

  engine::World world(engine::WorldOptions{options.step ? engine::ClockMode::Fed : engine::ClockMode::Real});
  const engine::GameObject& root = BuildBootRoot(world, plan);
  return RunFrames(world, root, options);
}

}  // namespace

int RunHost(const HostOptions& options, const std::filesystem::path& default_project) {
  IoServiceGuard io_guard;
  try {
    return Run(options, default_project);
  } catch (const std::exception& error) {
    framework::Log::Error(std::string("bremhost: ") + error.what());
    return 1;
  }
}

}  // namespace Brem

#include "shell/host.hpp"

#include <exception>
#include <filesystem>
#include <memory>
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
#include "shell/boot_chain_support.hpp"
#include "platform/window/window_error.hpp"
#include "shell/boot_plan.hpp"
#include "shell/boot_root.hpp"
#include "shell/boot_settings.hpp"
#include "shell/host_audio.hpp"
#include "shell/host_window.hpp"
#include "shell/procedure_lua.hpp"
#include "shell/terminal_mirror.hpp"

namespace Brem {

namespace {

// Shuts the shared I/O worker down however the run ends.
struct IoServiceGuard {
  ~IoServiceGuard() { framework::IoService::Instance().Shutdown(); }
};

// A window paces frames by its display unless --fps says otherwise.
engine::RunOptions RunLimits(const HostOptions& options, const std::optional<HostWindow>& window) {
  engine::RunOptions run;
  run.frames = options.frames;
  run.seconds = options.seconds;
  run.step = options.step;
  run.fps = options.step ? 0.0 : options.fps.value_or(window ? window->FramesPerSecond() : 60.0);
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
HostOutcome RunFrames(engine::World& world, const engine::GameObject& root, const HostOptions& options) {
  HostOutcome outcome;
  world.AddHook(engine::FramePhase::EndOfFrame, [&outcome, root = engine::MakeHandle(&root)] {
    const auto object = root.Lock();
    if (outcome.status != 0 || !object) {
      return;
    }
    if (const auto failure = ScriptFailure(*object)) {
      framework::Log::Error("bremhost: " + *failure + "; stopping");
      outcome.status = 1;
      const auto* lua = object->GetComponent<LuaComponent>();
      outcome.reason = lua != nullptr && lua->StartupError() ? *failure + ": " + *lua->StartupError() : *failure;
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
  std::optional<HostWindow> window;
  if (options.window) {
    window.emplace(world, options, mirror);
  }
  outcome.frames = world.Run(RunLimits(options, window));
  if (mirror.Failed() && outcome.status == 0) {
    outcome.status = 1;
    outcome.reason = "a dialog of the boot chain had no answer";
  }
  if (!BootFailure().empty() && outcome.status == 0) {
    outcome.status = 1;
    outcome.reason = BootFailure();
  }
  if (const auto problem = window ? window->ScreenshotProblem() : std::nullopt; problem && outcome.status == 0) {
    framework::Log::Error("bremhost: --screenshot-after: " + *problem);
    outcome.status = 1;
    outcome.reason = "the screenshot is missing";
  }
  if (snapshot_hook) {
    world.RemoveHook(*snapshot_hook);
  }
  framework::Log::Debug("ran " + std::to_string(outcome.frames) + " frames");
  if (outcome.reason.empty()) {
    outcome.reason = world.HasQuit() ? "quit" : "reached its limit";
  }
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
      return HostOutcome{1, "cannot write the snapshot", outcome.frames};
    }
  }
  return outcome;
}

// An instance of a fleet logs to its own folder unless told otherwise.
void AddInstanceLog(const HostOptions& options, const BootPlan& plan) {
  if (!options.instance || options.log_file) {
    return;
  }
  const auto folder = *plan.application.persistent_data_path;
  std::filesystem::create_directories(folder);
  framework::Log::AddSink(std::make_shared<framework::FileSink>((folder / "bremhost.log").string()));
}

HostOutcome Run(const HostOptions& options, const std::filesystem::path& default_project) {
  const auto project = framework::ProjectFile::Load(options.project.value_or(default_project));
  const BootPlan plan = PlanBoot(project, options);
  AddInstanceLog(options, plan);
  const AppliedBootPlan applied = ApplyBootPlan(plan);

  engine::World world(engine::WorldOptions{options.step ? engine::ClockMode::Fed : engine::ClockMode::Real});
  const engine::GameObject& root = BuildBootRoot(world, plan);
  if (options.audio) {
    try {
      PlaySoundsAloud();
    } catch (const std::exception& error) {
      framework::Log::Error(std::string("bremhost: --audio: ") + error.what());
      return HostOutcome{2, std::string("--audio: ") + error.what(), 0};
    }
  }
  return RunFrames(world, root, options);
}

}  // namespace

HostOutcome RunHostForOutcome(const HostOptions& options, const std::filesystem::path& default_project) {
  IoServiceGuard io_guard;
  // Without a display --window fails before anything else is done.
  std::optional<window::VideoSession> video;
  if (options.window) {
    try {
      video.emplace();
    } catch (const window::WindowError& error) {
      framework::Log::Error(std::string("bremhost: --window: ") + error.what());
      return HostOutcome{2, error.what(), 0};
    }
  }
  try {
    return Run(options, default_project);
  } catch (const std::exception& error) {
    framework::Log::Error(std::string("bremhost: ") + error.what());
    return HostOutcome{1, error.what(), 0};
  }
}

int RunHost(const HostOptions& options, const std::filesystem::path& default_project) {
  return RunHostForOutcome(options, default_project).status;
}

}  // namespace Brem

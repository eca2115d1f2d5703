/*
 * Drives the world frame by frame. Run checks its options, paces the loop and feeds each delta to
 * Step, which advances the clocks and then takes the scene through the phases in a fixed order.
 * Scripts may add or remove components, hooks and calls while these lists are being walked, so the
 * passes use indices, id snapshots or moved-out lists instead of iterators held across a callback.
 * Destruction and a requested quit wait for the end of the frame.
 */
#include "platform/engine/world.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "platform/engine/input.hpp"
#include "platform/engine/notify.hpp"
#include "platform/engine/render_frame.hpp"
#include "platform/engine/repeated_failures.hpp"
#include "platform/engine/routine_scheduler.hpp"
#include "platform/engine/world_internals.hpp"

namespace engine {

namespace {

// Keeps the phase right even if something unexpected leaves a phase early.
class PhaseGuard {
 public:
  explicit PhaseGuard(FramePhase& phase) noexcept : phase_(phase) {}
  PhaseGuard(const PhaseGuard&) = delete;
  PhaseGuard& operator=(const PhaseGuard&) = delete;
  ~PhaseGuard() { phase_ = FramePhase::Idle; }

 private:
  FramePhase& phase_;
};

}  // namespace

bool World::Step(float delta_seconds) {
  if (has_quit_) {
    return false;
  }
  if (phase_ != FramePhase::Idle) {
    throw std::logic_error("World::Step called during a frame");
  }
  // Made only after the nested-call check: a refused inner Step would otherwise reset the outer
  // frame's phase to Idle.
  PhaseGuard guard(phase_);
  // NaN, infinite and negative deltas count as 0; the frame still runs, but no time passes.
  float delta = std::isfinite(delta_seconds) && delta_seconds > 0.0f ? delta_seconds : 0.0f;
  // A delta of 0.02 at scale 0.5 adds 0.01 to the scaled clock and 0.02 to the other two.
  float scaled = delta * time_.time_scale;
  ++time_.frame_count;
  scaled_time_ += scaled;
  unscaled_time_ += delta;
  fed_realtime_ += delta;
  time_.delta_time = scaled;
  time_.unscaled_delta_time = delta;
  // The sums are kept in double and only copied to float, so small deltas are not rounded away in
  // a long run.
  time_.time = static_cast<float>(scaled_time_);
  time_.unscaled_time = static_cast<float>(unscaled_time_);

  phase_ = FramePhase::FrameStart;
  CheckQuitSignal();
  CheckSuspendSignal();
  RunHooks(FramePhase::FrameStart);
  phase_ = FramePhase::Start;
  StartPending();
  phase_ = FramePhase::Update;
  DeliverUpdates(false);
  phase_ = FramePhase::Routines;
  routines_->ResumeFramePass();
  phase_ = FramePhase::LateUpdate;
  DeliverUpdates(true);
  phase_ = FramePhase::Render;
  RenderFrame();
  RunHooks(FramePhase::Render);
  phase_ = FramePhase::EndOfFrame;
  // A quit signal that came during the frame is a request carried out at its
  // end, before the scripts get another update.
  CheckQuitSignal();
  routines_->ResumeEndOfFramePass();
  RunHooks(FramePhase::EndOfFrame);
  RunEndOfFrameCalls();
  // Once a frame, whether or not an event system read the input.
  Input::NextFrame();
  phase_ = FramePhase::Destruction;
  DestroyPending();
  CompactUpdateList();
  phase_ = FramePhase::Idle;
  detail::ReportRepeatedFailures(unscaled_time_);
  // The phase is already Idle here, and pending destruction is done, before the quit tears down
  // the rest of the scene.
  if (quit_requested_) {
    CarryOutQuit();
  }
  // Emptied last, once no script of this frame, nor the quit's notifications, can still be running
  // on a destroyed object.
  graveyard_objects_.clear();
  graveyard_components_.clear();
  return !has_quit_;
}

void World::StartPending() {
  // Components added by a Start start in this pass too.
  for (std::size_t i = 0; i < pending_start_.size(); ++i) {
    std::shared_ptr<Component> component = pending_start_[i].Lock();
    if (!component || component->started_ || !component->IsActiveAndEnabled()) {
      continue;
    }
    // Set before the call, so a Start that fails is not delivered again next frame.
    component->started_ = true;
    detail::Deliver(*component, "Start", [&component] { component->Start(); });
  }
  // Components that are inactive or disabled stay in the list and start in the first pass that
  // finds them enabled.
  std::erase_if(pending_start_, [](const Handle<Component>& handle) {
    auto component = handle.Lock();
    return !component || component->started_;
  });
}

void World::DeliverUpdates(bool late) {
  // The graveyard keeps components alive that destroy themselves meanwhile.
  for (std::size_t i = 0; i < updates_.size(); ++i) {
    Component* component = updates_[i];
    if (component == nullptr || !component->started_ || !component->IsActiveAndEnabled()) {
      continue;
    }
    if (late) {
      detail::Deliver(*component, "LateUpdate", [component] { component->LateUpdate(); });
    } else {
      detail::Deliver(*component, "Update", [component] { component->Update(); });
    }
  }
}

HookId World::AddHook(FramePhase phase, std::function<void()> hook) {
  if (phase != FramePhase::FrameStart && phase != FramePhase::Render && phase != FramePhase::EndOfFrame) {
    throw std::invalid_argument("hooks run at the frame start, after the render or at the end of the frame");
  }
  // Ids count up from 1 and are not reused, so removing an id twice cannot hit a later hook.
  HookId id = next_hook_id_++;
  hooks_.push_back({id, phase, std::move(hook)});
  return id;
}

void World::RemoveHook(HookId id) noexcept {
  std::erase_if(hooks_, [id](const Hook& hook) { return hook.id == id; });
}

void World::RunHooks(FramePhase phase) {
  // Ids are collected first, so a hook added by a running hook waits for the next pass of its
  // phase.
  std::vector<HookId> due;
  for (const Hook& hook : hooks_) {
    if (hook.phase == phase) {
      due.push_back(hook.id);
    }
  }
  for (HookId id : due) {
    // A hook may remove others (or itself) while the hooks run.
    auto found = std::find_if(hooks_.begin(), hooks_.end(), [id](const Hook& hook) { return hook.id == id; });
    if (found == hooks_.end()) {
      continue;
    }
    // The copy keeps the function alive if the hook removes itself or adds another, which can move
    // or destroy the stored one.
    std::function<void()> work = found->work;
    const char* what = phase == FramePhase::FrameStart ? "Frame-start hook"
                       : phase == FramePhase::Render   ? "Render hook"
                                                       : "End-of-frame hook";
    detail::RunGuarded(what, work);
  }
}

void World::CallAtEndOfFrame(std::function<void()> work) {
  end_of_frame_calls_.push_back(std::move(work));
}

void World::RunEndOfFrameCalls() {
  // Taking the list out lets a running call queue more work without disturbing the loop; the new
  // work stays for the next frame.
  auto calls = std::move(end_of_frame_calls_);
  end_of_frame_calls_.clear();
  for (auto& call : calls) {
    detail::RunGuarded("End-of-frame call", call);
  }
}

void World::SetApplicationFocus(bool has_focus) {
  NotifyApplication("OnApplicationFocus",
                    [has_focus](Component& component) { component.OnApplicationFocus(has_focus); });
}

void World::SetApplicationPause(bool paused) {
  NotifyApplication("OnApplicationPause",
                    [paused](Component& component) { component.OnApplicationPause(paused); });
}

std::int64_t World::Run(const RunOptions& options) {
  if (options.step) {
    if (options_.clock != ClockMode::Fed) {
      throw std::invalid_argument("a fixed step needs a world on the fed clock");
    }
    if (!std::isfinite(*options.step) || *options.step <= 0.0) {
      throw std::invalid_argument("the fixed step must be a positive number of seconds");
    }
  } else if (options_.clock == ClockMode::Fed) {
    throw std::invalid_argument("a world on the fed clock runs with a fixed step");
  }
  if (!std::isfinite(options.fps) || options.fps < 0.0) {
    throw std::invalid_argument("frames per second must be 0 (unpaced) or more");
  }
  using Clock = std::chrono::steady_clock;
  const auto period =
      options.fps > 0.0
          ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.fps))
          : Clock::duration::zero();
  auto last = Clock::now();
  auto next_tick = last;
  std::int64_t frames = 0;
  while (!has_quit_) {
    if (options.frames && frames >= *options.frames) {
      break;
    }
    // Compares the world's total unscaled time, not the time since Run began. A fresh world with
    // seconds 1 and step 0.25 runs 4 frames; a second identical Run returns 0.
    if (options.seconds && unscaled_time_ >= *options.seconds) {
      break;
    }
    double delta = 0.0;
    if (options.step) {
      delta = *options.step;
    } else {
      if (period > Clock::duration::zero()) {
        // Ticks follow a fixed grid, so a slightly late frame shortens the next sleep. With a 20
        // ms period and a tick due at 20, waking at 35 keeps the grid and does not sleep, while
        // waking at 50 restarts the grid from 50.
        next_tick += period;
        auto now = Clock::now();
        if (next_tick < now - period) {
          next_tick = now;  // fell far behind: do not try to catch up in a burst
        }
        std::this_thread::sleep_until(next_tick);
      }
      auto now = Clock::now();
      // Measured after the sleep, so the delta covers the previous frame's work as well as the
      // wait.
      delta = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    Step(static_cast<float>(delta));
    ++frames;
  }
  return frames;
}

}  // namespace engine

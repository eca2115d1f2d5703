/*
 * Creates and tears down the one live World and serves its clock and time scale. The constructor
 * claims a global pointer that the destructor gives back. Shutdown and the destructor both end in
 * CarryOutQuit, which has_quit_ keeps to a single run.
 */
#include "platform/engine/world.hpp"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/notify.hpp"
#include "platform/engine/player_prefs.hpp"
#include "platform/engine/routine_scheduler.hpp"
#include "platform/engine/world_internals.hpp"

namespace engine {

namespace {

World* current_world = nullptr;

std::int64_t MonotonicNanoseconds() noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

World::World(WorldOptions options)
    : options_(options),
      start_ticks_(MonotonicNanoseconds()),
      routines_(std::make_unique<RoutineScheduler>(*this)) {
  if (current_world != nullptr) {
    // Throwing from the constructor means the destructor does not run, so current_world still
    // points at the existing world.
    throw std::logic_error("a World already exists; only one lives at a time");
  }
  current_world = this;
}

World::~World() {
  if (!has_quit_) {
    CarryOutQuit();
  }
  // Objects created after the quit still get their destruction notifications.
  while (!roots_.empty()) {
    DestroyObjectNow(*roots_.front());
  }
  routines_->StopEverything();
  graveyard_objects_.clear();
  graveyard_components_.clear();
  current_world = nullptr;
}

World* World::Current() noexcept {
  return current_world;
}

double World::RealtimeExact() const noexcept {
  if (options_.clock == ClockMode::Fed) {
    return fed_realtime_;
  }
  // Subtracting as integers first keeps nanosecond detail that large clock values would lose in a
  // double.
  return static_cast<double>(MonotonicNanoseconds() - start_ticks_) / 1e9;
}

void World::SetTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0.0f) {
    throw std::invalid_argument("time scale must be a finite value of 0 or more, not " +
                                std::to_string(scale));
  }
  time_.time_scale = scale;
}

void World::Shutdown() {
  if (phase_ != FramePhase::Idle) {
    throw std::logic_error("World::Shutdown called during a frame; use RequestQuit");
  }
  if (!has_quit_) {
    CarryOutQuit();
  }
}

void World::CarryOutQuit() {
  // Set before the notifications, so a Shutdown or Step called from OnApplicationQuit does not
  // start a second quit.
  has_quit_ = true;
  NotifyApplication("OnApplicationQuit", [](Component& component) { component.OnApplicationQuit(); });
  while (!roots_.empty()) {
    DestroyObjectNow(*roots_.front());
  }
  routines_->StopEverything();
  CompactUpdateList();
  detail::RunGuarded("Saving player preferences", [] { PlayerPrefs::SaveIfChanged(); });
}

}  // namespace engine

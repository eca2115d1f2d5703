#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

namespace engine {

class Component;
class GameObject;
class World;
class RoutineScheduler;

namespace detail {

enum class WaitKind { None, NextFrame, EndOfFrame, ScaledTime, RealTime, Condition, Routine };

// One started routine: its outermost frame, the innermost frame to resume
// (nested routines), and what it waits for.
struct RoutineState {
  Routine top;
  std::coroutine_handle<> current;
  RoutineScheduler* scheduler = nullptr;
  const GameObject* owner = nullptr;  // compared only; the owner stops its routines before it dies
  Handle<GameObject> owner_handle;
  const Component* starter = nullptr;

  WaitKind wait = WaitKind::None;
  std::int64_t wait_frame = 0;  // frame in which the wait began, or the end of which it waits for
  double wait_until = 0.0;
  std::function<bool()> keep_waiting;
  std::weak_ptr<RoutineState> awaited;

  bool running = false;
  bool stop_requested = false;
  bool finished = false;
};

}  // namespace detail

// The routines of a World, resumed in the order they were started.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(World& world) noexcept : world_(world) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step at once. An empty or already started routine gives a
  // handle that is not running.
  RoutineHandle Start(Routine routine, GameObject& owner, const Component* starter);
  void Stop(const RoutineHandle& routine);
  void StopAll(const GameObject& owner);
  void StopAllStartedBy(const Component& starter);
  void StopEverything();

  // The Routines phase: next-frame, timed, condition and routine waits.
  void ResumeFramePass();
  // The EndOfFrame phase.
  void ResumeEndOfFramePass();

  std::size_t RunningCount() const noexcept;

  // Called by the waits of a suspending routine.
  void BeginWait(detail::RoutineState& state, detail::WaitKind kind);
  void BeginTimedWait(detail::RoutineState& state, detail::WaitKind kind, float seconds);
  void BeginConditionWait(detail::RoutineState& state, std::function<bool()> keep_waiting);
  void BeginRoutineWait(detail::RoutineState& state, std::weak_ptr<detail::RoutineState> awaited);

 private:
  bool IsReady(detail::RoutineState& state);
  void Resume(const std::shared_ptr<detail::RoutineState>& state);
  // Ends the routine and frees its frames; the routine must not be running.
  void Finish(detail::RoutineState& state);
  void ResumeWaitersOf(const detail::RoutineState& finished);
  void Compact();
  template <class Match>
  void StopMatching(Match&& match);

  World& world_;
  std::vector<std::shared_ptr<detail::RoutineState>> routines_;
  int iterating_ = 0;  // loops over routines_ in progress; compaction waits for them
};

}  // namespace engine

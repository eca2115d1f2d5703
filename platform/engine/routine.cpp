/*
 * Runs coroutines as game routines, each a chain of nested frames sharing one RoutineState. Start
 * runs a routine at once up to its first wait; each wait records in the state what it waits for,
 * and the frame passes resume the state when that is due. Resume goes to the innermost frame, and
 * a finishing child transfers control back to its parent. Routines may start or stop others while
 * a pass runs, so the loops go by index, hold a shared_ptr copy and leave removal to Compact once
 * no loop is active.
 */
#include "platform/engine/routine.hpp"

#include <exception>
#include <string>
#include <utility>

#include "platform/engine/game_object.hpp"
#include "platform/engine/repeated_failures.hpp"
#include "platform/engine/report.hpp"
#include "platform/engine/routine_scheduler.hpp"
#include "platform/engine/world.hpp"

namespace engine {

using detail::RoutineState;
using detail::WaitKind;

// --- Routine -----------------------------------------------------------------

Routine::Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    // The frame held so far must be destroyed here, as nothing else would free it once the handle
    // is overwritten.
    if (handle_) {
      handle_.destroy();
    }
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) {
    handle_.destroy();
  }
}

bool Routine::IsStartable() const noexcept {
  // A promise gets its state when it is started or awaited by another routine, so a set state
  // means the frame already belongs to a run.
  return handle_ && handle_.promise().state == nullptr;
}

// The child joins the parent's state and becomes current, so a wait inside it suspends the whole
// chain and the scheduler later resumes the child directly. Returning its handle starts it without
// a nested resume call.
std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
  RoutineState* state = parent.promise().state;
  child_.promise().state = state;
  child_.promise().parent = parent;
  state->current = child_;
  return child_;
}

void Routine::NestedAwaiter::await_resume() const {
  // An exception kept in the child's promise goes on in the parent at the co_await, where it can
  // be caught; uncaught, it climbs until the top frame and is reported by Resume.
  if (child_ && child_.promise().exception) {
    std::rethrow_exception(child_.promise().exception);
  }
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle self) noexcept {
  Handle parent = self.promise().parent;
  if (parent) {
    // Current must point to the parent before it runs, because its next wait will be resumed
    // through current.
    self.promise().state->current = parent;
    return parent;
  }
  // The top frame has no parent; the no-op handle returns control to the resume call in Resume,
  // which then finds the frame done.
  return std::noop_coroutine();
}

// --- Waits -------------------------------------------------------------------

namespace {
RoutineState& StateOf(Routine::Handle routine) {
  return *routine.promise().state;
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle routine) const {
  RoutineState& state = StateOf(routine);
  state.scheduler->BeginWait(state, WaitKind::NextFrame);
}

void EndOfFrame::await_suspend(Routine::Handle routine) const {
  RoutineState& state = StateOf(routine);
  state.scheduler->BeginWait(state, WaitKind::EndOfFrame);
}

void WaitForSeconds::await_suspend(Routine::Handle routine) const {
  RoutineState& state = StateOf(routine);
  state.scheduler->BeginTimedWait(state, WaitKind::ScaledTime, seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle routine) const {
  RoutineState& state = StateOf(routine);
  state.scheduler->BeginTimedWait(state, WaitKind::RealTime, seconds);
}

void WaitUntil::await_suspend(Routine::Handle routine) const {
  RoutineState& state = StateOf(routine);
  // The state stores a test for going on waiting, so the condition is negated. It is captured by
  // copy and does not refer back to this wait object.
  state.scheduler->BeginConditionWait(state, [done = done] { return !done(); });
}

void WaitWhile::await_suspend(Routine::Handle routine) const {
  RoutineState& state = StateOf(routine);
  state.scheduler->BeginConditionWait(state, keep_waiting);
}

bool RoutineHandle::IsRunning() const noexcept {
  auto state = state_.lock();
  return state && !state->finished;
}

void RoutineHandle::await_suspend(Routine::Handle waiter) const {
  RoutineState& state = StateOf(waiter);
  // The awaited routine is held weakly, so waiting for it does not keep its state alive.
  state.scheduler->BeginRoutineWait(state, state_);
}

// --- Scheduler ---------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
  StopEverything();
}

RoutineHandle RoutineScheduler::Start(Routine routine, GameObject& owner, const Component* starter) {
  if (!routine.IsStartable()) {
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  state->scheduler = this;
  state->owner = &owner;
  state->owner_handle = MakeHandle(&owner);
  state->starter = starter;
  state->top = std::move(routine);
  state->top.handle_.promise().state = state.get();
  state->current = state->top.handle_;
  // Listed before the first resume, so a stop called from within the routine's first stretch can
  // find it.
  routines_.push_back(state);
  // Runs on the caller's stack up to the first wait; a routine without waits is already finished
  // when Start returns.
  Resume(state);
  return RoutineHandle(state);
}

void RoutineScheduler::Stop(const RoutineHandle& routine) {
  if (auto state = routine.state_.lock(); state && !state->finished) {
    if (state->running) {
      // A running frame is on the call stack and cannot be destroyed now; Resume sees the flag
      // once the coroutine suspends.
      state->stop_requested = true;  // it ends at its next wait
    } else {
      Finish(*state);
    }
  }
}

template <class Match>
void RoutineScheduler::StopMatching(Match&& match) {
  // Index loop with a copy: freeing a frame may run destructors that start or
  // stop routines.
  ++iterating_;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    std::shared_ptr<RoutineState> state = routines_[i];
    if (state->finished || !match(*state)) {
      continue;
    }
    if (state->running) {
      state->stop_requested = true;
    } else {
      Finish(*state);
    }
  }
  --iterating_;
  Compact();
}

void RoutineScheduler::StopAll(const GameObject& owner) {
  // The owner is only compared by address; its name is read through owner_handle, which can tell
  // that the object is gone.
  StopMatching([&owner](const RoutineState& state) { return state.owner == &owner; });
}

void RoutineScheduler::StopAllStartedBy(const Component& starter) {
  StopMatching([&starter](const RoutineState& state) { return state.starter == &starter; });
}

void RoutineScheduler::StopEverything() {
  StopMatching([](const RoutineState&) { return true; });
}

std::size_t RoutineScheduler::RunningCount() const noexcept {
  std::size_t count = 0;
  for (const auto& state : routines_) {
    count += state->finished ? 0 : 1;
  }
  return count;
}

void RoutineScheduler::BeginWait(RoutineState& state, WaitKind kind) {
  state.wait = kind;
  std::int64_t frame = world_.GetTime().frame_count;
  if (kind == WaitKind::EndOfFrame) {
    // The end of this frame is still ahead only while the frame is running
    // and has not reached it.
    FramePhase phase = world_.Phase();
    bool ahead =
        phase != FramePhase::Idle && phase != FramePhase::EndOfFrame && phase != FramePhase::Destruction;
    // A wait begun in the update part of frame 10 ends in frame 10; one begun during its
    // end-of-frame pass gets 11, so the pass does not resume the same routine again.
    state.wait_frame = ahead ? frame : frame + 1;
  } else {
    state.wait_frame = frame;
  }
}

void RoutineScheduler::BeginTimedWait(RoutineState& state, WaitKind kind, float seconds) {
  // BeginWait also records the frame, so even a wait of zero seconds begun in frame 10 ends in
  // frame 11 at the earliest.
  BeginWait(state, kind);
  double now = kind == WaitKind::ScaledTime ? world_.ScaledTimeExact() : world_.RealtimeExact();
  state.wait_until = now + static_cast<double>(seconds);
}

void RoutineScheduler::BeginConditionWait(RoutineState& state, std::function<bool()> keep_waiting) {
  BeginWait(state, WaitKind::Condition);
  state.keep_waiting = std::move(keep_waiting);
}

void RoutineScheduler::BeginRoutineWait(RoutineState& state, std::weak_ptr<RoutineState> awaited) {
  BeginWait(state, WaitKind::Routine);
  state.awaited = std::move(awaited);
}

// Polled by ResumeFramePass. End-of-frame waits answer false because ResumeEndOfFramePass handles
// them. The frame test comes first, so a condition is not called in the frame its wait began.
bool RoutineScheduler::IsReady(RoutineState& state) {
  std::int64_t frame = world_.GetTime().frame_count;
  switch (state.wait) {
    case WaitKind::None:
    case WaitKind::EndOfFrame:
      return false;
    case WaitKind::NextFrame:
      return frame > state.wait_frame;
    case WaitKind::ScaledTime:
      return frame > state.wait_frame && world_.ScaledTimeExact() >= state.wait_until;
    case WaitKind::RealTime:
      return frame > state.wait_frame && world_.RealtimeExact() >= state.wait_until;
    case WaitKind::Condition:
      return frame > state.wait_frame && !state.keep_waiting();
    case WaitKind::Routine: {
      auto awaited = state.awaited.lock();
      // Needs no later frame. An expired state counts as finished, so waiting for a routine that
      // is already gone does not hang.
      return !awaited || awaited->finished;
    }
  }
  return false;
}

namespace {

std::string OwnerName(const RoutineState& state) {
  if (auto owner = state.owner_handle.Lock()) {
    return "\"" + owner->GetName() + "\"";
  }
  return "a destroyed object";
}

std::string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
  // The old wait is cleared before resuming, because the coroutine may record its next wait before
  // resume returns.
  state->wait = WaitKind::None;
  state->keep_waiting = nullptr;
  state->awaited.reset();
  state->running = true;
  state->current.resume();
  state->running = false;
  // The top frame decides whether the routine is over; current may be a nested frame.
  Routine::Handle top = state->top.handle_;
  if (top.done()) {
    if (top.promise().exception) {
      // Reported before Finish, which destroys the frame that holds the exception.
      ReportFailure("Routine on " + OwnerName(*state) + " failed: " + Describe(top.promise().exception));
    }
    Finish(*state);
    // Waiters go on right away after a normal end or a failure. Those of a stopped routine are not
    // resumed here; the frame pass finds the awaited state finished or gone.
    ResumeWaitersOf(*state);
  } else if (state->stop_requested) {
    Finish(*state);
  }
}

void RoutineScheduler::Finish(RoutineState& state) {
  // Set before the frames are freed, so a destructor that stops this same routine finds it
  // finished and does not enter Finish again.
  state.finished = true;
  state.wait = WaitKind::None;
  state.keep_waiting = nullptr;
  state.awaited.reset();
  // Freeing the frames runs the destructors of the routine's locals.
  Routine frames = std::move(state.top);
}

void RoutineScheduler::ResumeWaitersOf(const RoutineState& finished) {
  ++iterating_;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    std::shared_ptr<RoutineState> waiter = routines_[i];
    if (!waiter->finished && !waiter->running && waiter->wait == WaitKind::Routine &&
        waiter->awaited.lock().get() == &finished) {
      Resume(waiter);
    }
  }
  --iterating_;
}

void RoutineScheduler::ResumeFramePass() {
  ++iterating_;
  // The size is read anew each round, so routines started during the pass are visited too; a frame
  // or time wait they just began is not yet due.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    std::shared_ptr<RoutineState> state = routines_[i];
    if (state->finished || state->running) {
      continue;
    }
    bool ready = false;
    try {
      ready = IsReady(*state);
    } catch (const std::exception& exception) {
      // The exception came from the waiting condition, outside the coroutine, so no promise holds
      // it. The routine is ended and its waiters go on as after any failure.
      ReportFailure("Routine on " + OwnerName(*state) + " failed: " + exception.what());
      Finish(*state);
      ResumeWaitersOf(*state);
      continue;
    }
    if (ready) {
      Resume(state);
    }
  }
  --iterating_;
  Compact();
}

void RoutineScheduler::ResumeEndOfFramePass() {
  ++iterating_;
  std::int64_t frame = world_.GetTime().frame_count;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    std::shared_ptr<RoutineState> state = routines_[i];
    if (!state->finished && !state->running && state->wait == WaitKind::EndOfFrame &&
        state->wait_frame <= frame) {
      Resume(state);
    }
  }
  --iterating_;
  Compact();
}

void RoutineScheduler::Compact() {
  // Only the outermost loop gets past this, when no index into the list is in use.
  if (iterating_ > 0) {
    return;
  }
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& state) { return state->finished; });
}

}  // namespace engine

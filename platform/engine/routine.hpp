#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

namespace detail {
struct RoutineState;
}  // namespace detail

// A frame-stepped sequence: a C++20 coroutine returning Routine. Calling the
// coroutine function only creates the sequence; nothing runs until it is
// started on a scene object (GameObject::StartRoutine or
// Component::StartRoutine), so a native call may hand a routine to a script
// that starts it later. Starting runs the first step at once, inside the start
// call, up to the first wait.
//
//   engine::Routine Blink(Light& light) {
//     for (;;) {
//       light.Toggle();
//       co_await engine::WaitForSeconds(0.5f);
//     }
//   }
//
// Inside a routine, `co_await Other()` runs another routine as a nested step
// (first step at once, the caller continues when it ends, an exception escaping
// it is rethrown in the caller); `co_await handle` waits for a routine started
// elsewhere.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept;
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // True while this value holds a sequence that has not been started.
  bool IsStartable() const noexcept;

  class NestedAwaiter {
   public:
    explicit NestedAwaiter(Handle child) noexcept : child_(child) {}
    bool await_ready() const noexcept { return !child_ || child_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const;

   private:
    Handle child_;
  };
  NestedAwaiter operator co_await() && noexcept { return NestedAwaiter(handle_); }

 private:
  friend struct promise_type;
  friend class RoutineScheduler;
  explicit Routine(Handle handle) noexcept : handle_(handle) {}

  Handle handle_;
};

struct Routine::promise_type {
  detail::RoutineState* state = nullptr;   // the started routine this frame runs in
  Handle parent;                           // the routine awaiting this one when nested
  std::exception_ptr exception;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle self) noexcept;
    void await_resume() const noexcept {}
  };

  Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void return_void() const noexcept {}
  void unhandled_exception() noexcept { exception = std::current_exception(); }
};

// A weak reference to a started routine. Awaiting it inside another routine
// waits until it ends, whether it finished, failed or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;

  // Started and neither finished nor stopped.
  bool IsRunning() const noexcept;

  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(Routine::Handle waiter) const;
  void await_resume() const noexcept {}

  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) noexcept {
    return !a.state_.owner_before(b.state_) && !b.state_.owner_before(a.state_);
  }

 private:
  friend class RoutineScheduler;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineState> state) noexcept : state_(std::move(state)) {}

  std::weak_ptr<detail::RoutineState> state_;
};

// Waits. Each is awaited inside a Routine: `co_await engine::NextFrame();`.

// Resumes in the routine pass of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};

// Resumes at the end of the current frame (of the next one when awaited
// between frames or during the end of a frame).
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};

// Resumes in the first routine pass, at least one frame later, at which the
// scaled time has advanced by `seconds`.
struct WaitForSeconds {
  explicit WaitForSeconds(float wait_seconds) noexcept : seconds(wait_seconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
  float seconds;
};

// Like WaitForSeconds on the real clock (the fed clock in fixed-step runs),
// unaffected by the time scale.
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float wait_seconds) noexcept : seconds(wait_seconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
  float seconds;
};

// Continues at once when the condition already holds; otherwise polls it once
// per frame in the routine pass. An exception from the condition ends the
// routine like one from its body.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> condition) : done(std::move(condition)) {}
  bool await_ready() const { return done(); }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
  std::function<bool()> done;
};

// Waits while the condition holds ("keep waiting" polls, such as animation
// waits).
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> condition) : keep_waiting(std::move(condition)) {}
  bool await_ready() const { return !keep_waiting(); }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
  std::function<bool()> keep_waiting;
};

}  // namespace engine

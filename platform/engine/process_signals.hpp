#pragma once

#include <memory>
#include <thread>
#include <utility>

#include <signal.h>

namespace engine {

// Routes SIGINT and SIGTERM to a quit request of the running world and SIGTSTP
// (the terminal's suspend key) to a pause of the application, for as long as
// the value lives; the handlers in force before come back when it goes. The
// handlers only set flags that the next frame start reads, and on the first
// quit signal call INTERRUPT (which must be async-signal-safe: it stops a
// script stuck in a loop). A second quit signal ends the process at once with
// 128 + the signal's number.
class ProcessSignals {
 public:
  using Interrupt = void (*)() noexcept;
  [[nodiscard]] static ProcessSignals Route(Interrupt interrupt = nullptr);
  ProcessSignals(ProcessSignals&&) noexcept;
  ProcessSignals& operator=(ProcessSignals&&) = delete;
  ProcessSignals(const ProcessSignals&) = delete;
  ProcessSignals& operator=(const ProcessSignals&) = delete;
  ~ProcessSignals();

 private:
  struct Previous;
  explicit ProcessSignals(std::unique_ptr<Previous> previous);

  std::unique_ptr<Previous> previous_;
};

namespace detail {

// Blocks the signals routed above on the calling thread while it lives.
class RoutedSignalsBlocked {
 public:
  RoutedSignalsBlocked() noexcept;
  ~RoutedSignalsBlocked();
  RoutedSignalsBlocked(const RoutedSignalsBlocked&) = delete;
  RoutedSignalsBlocked& operator=(const RoutedSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace detail

// Starts a worker thread with the signals routed above blocked (it inherits
// the mask in force at its creation; the caller's comes back at once), so they
// are handled on the main thread only: the first quit signal's interrupt
// touches the Lua state. Every thread the platform starts is started so.
template <class Body>
std::thread StartWorkerThread(Body&& body) {
  const detail::RoutedSignalsBlocked blocked;
  return std::thread(std::forward<Body>(body));
}

}  // namespace engine

/*
 * Turns process signals into work done later in ordinary code. Apart from a forced exit on a
 * repeated quit request, the handlers only set atomic flags and call an optional interrupt;
 * CheckSuspendSignal and CheckQuitSignal then read and clear the flags. Route installs the
 * handlers and returns an object whose destructor puts the former ones back.
 */
#include "platform/engine/world.hpp"

#include <atomic>
#include <csignal>

#include <unistd.h>

#include "platform/engine/notify.hpp"
#include "platform/engine/process_signals.hpp"

namespace engine {

namespace {

// Set by signal handlers, read by the frame loop; nothing else is safe to do
// inside a handler.
std::atomic<bool> quit_signal{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<int> quit_signals_seen{0};
std::atomic<ProcessSignals::Interrupt> quit_interrupt{nullptr};
static_assert(std::atomic<ProcessSignals::Interrupt>::is_always_lock_free);

// Counts SIGINT and SIGTERM together. The first finds 0 and asks for a quit; the second finds 1
// and exits at once, with 130 for SIGINT (128 + 2). The interrupt runs inside the handler, so it
// must be async-signal-safe.
extern "C" void OnQuitSignal(int signal) {
  if (quit_signals_seen.fetch_add(1, std::memory_order_relaxed) > 0) {
    // The first request was not enough (a script or a shutdown is stuck).
    ::_exit(128 + signal);
  }
  quit_signal.store(true, std::memory_order_relaxed);
  if (const ProcessSignals::Interrupt interrupt = quit_interrupt.load(std::memory_order_relaxed)) {
    interrupt();
  }
}

std::atomic<bool> suspend_signal{false};

extern "C" void OnSuspendSignal(int /*signal*/) {
  suspend_signal.store(true, std::memory_order_relaxed);
}

sigset_t RoutedSignals() noexcept {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGTSTP);
  return signals;
}

}  // namespace

namespace detail {

// The mask belongs to the calling thread and is inherited by threads it creates meanwhile.
// Construct and destroy on the same thread.
RoutedSignalsBlocked::RoutedSignalsBlocked() noexcept {
  const sigset_t signals = RoutedSignals();
  pthread_sigmask(SIG_BLOCK, &signals, &previous_);
}

RoutedSignalsBlocked::~RoutedSignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace detail

struct ProcessSignals::Previous {
  struct sigaction interrupt {};
  struct sigaction terminate {};
  struct sigaction suspend {};
};

ProcessSignals ProcessSignals::Route(Interrupt interrupt) {
  auto previous = std::make_unique<Previous>();
  // The count and the interrupt are set before the handlers go in, so the first signal sees both.
  quit_signals_seen.store(0);
  quit_interrupt.store(interrupt);
  struct sigaction quit {};
  quit.sa_handler = OnQuitSignal;
  sigemptyset(&quit.sa_mask);
  quit.sa_flags = SA_RESTART;
  struct sigaction suspend = quit;
  suspend.sa_handler = OnSuspendSignal;
  sigaction(SIGINT, &quit, &previous->interrupt);
  sigaction(SIGTERM, &quit, &previous->terminate);
  sigaction(SIGTSTP, &suspend, &previous->suspend);
  return ProcessSignals(std::move(previous));
}

ProcessSignals::ProcessSignals(std::unique_ptr<Previous> previous) : previous_(std::move(previous)) {}
// Moving empties the source's pointer, so its destructor restores nothing.
ProcessSignals::ProcessSignals(ProcessSignals&&) noexcept = default;

ProcessSignals::~ProcessSignals() {
  if (previous_) {
    quit_interrupt.store(nullptr);
    sigaction(SIGINT, &previous_->interrupt, nullptr);
    sigaction(SIGTERM, &previous_->terminate, nullptr);
    sigaction(SIGTSTP, &previous_->suspend, nullptr);
  }
}

void World::CheckSuspendSignal() {
  // Reads and clears in one step, so several requests since the last check cause one pause.
  if (!suspend_signal.exchange(false, std::memory_order_relaxed)) {
    return;
  }
  SetApplicationPause(true);
  // SIGSTOP cannot be caught: the process stops here until it is continued.
  ::raise(SIGSTOP);
  SetApplicationPause(false);
}

void World::RaiseQuitSignal() noexcept {
  quit_signal.store(true, std::memory_order_relaxed);
}

void World::CheckQuitSignal() {
  if (!quit_signal.exchange(false, std::memory_order_relaxed)) {
    return;
  }
  // A handler takes the place of RequestQuit, so quitting is then up to it.
  if (quit_signal_handler_) {
    detail::RunGuarded("Quit-signal handler", quit_signal_handler_);
  } else {
    RequestQuit();
  }
}

}  // namespace engine

#include "platform/engine/world.hpp"

#include <atomic>
#include <csignal>

#include "platform/engine/notify.hpp"

namespace engine {

namespace {

// Set by signal handlers, read by the frame loop; nothing else is safe to do
// inside a handler.
std::atomic<bool> quit_signal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnQuitSignal(int /*signal*/) {
  quit_signal.store(true, std::memory_order_relaxed);
}

std::atomic<bool> suspend_signal{false};

extern "C" void OnSuspendSignal(int /*signal*/) {
  suspend_signal.store(true, std::memory_order_relaxed);
}

}  // namespace

void World::InstallQuitSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void World::InstallSuspendSignalHandler() {
  struct sigaction action {};
  action.sa_handler = OnSuspendSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

void World::CheckSuspendSignal() {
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
  if (quit_signal_handler_) {
    detail::RunGuarded("Quit-signal handler", quit_signal_handler_);
  } else {
    RequestQuit();
  }
}

}  // namespace engine

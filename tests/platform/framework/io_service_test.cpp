#include "platform/framework/io_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <boost/asio/post.hpp>
#include <signal.h>

namespace framework_test {
namespace {

using framework::IoService;

constexpr int kRoutedSignals[] = {SIGINT, SIGTERM, SIGTSTP};

sigset_t MaskOfThisThread() {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return mask;
}

// The quit and suspend handlers touch the Lua state: only the main thread may run them.
TEST(IoServiceTest, TheWorkerStartsWithTheRoutedSignalsBlockedAndTheCallerKeepsItsMask) {
  sigset_t routed;
  sigemptyset(&routed);
  for (const int signal : kRoutedSignals) {
    sigaddset(&routed, signal);
  }
  sigset_t before;
  pthread_sigmask(SIG_UNBLOCK, &routed, &before);  // so that a blocked signal on the worker means something

  IoService service;
  std::promise<sigset_t> worker_mask;
  boost::asio::post(service.Context(), [&worker_mask] { worker_mask.set_value(MaskOfThisThread()); });
  auto answer = worker_mask.get_future();
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const sigset_t on_worker = answer.get();
  const sigset_t on_caller = MaskOfThisThread();
  service.Shutdown();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);

  for (const int signal : kRoutedSignals) {
    EXPECT_EQ(sigismember(&on_worker, signal), 1) << "signal " << signal << " reaches the worker";
    EXPECT_EQ(sigismember(&on_caller, signal), 0) << "signal " << signal << " stays blocked on the caller";
  }
}

}  // namespace
}  // namespace framework_test

/*
 * Stops a running Lua script from a signal handler. A one-shot timer raises SIGALRM while a script
 * loops, and the handler asks for an interruption, which comes out of the call as a LuaError. The
 * tests also check that a request does not linger: later chunks run to their end, and a request
 * made while idle has no effect.
 */
#include "platform/scripting/interrupt.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/time.h>

#include <csignal>
#include <string>

#include "platform/scripting/environment.hpp"
#include "platform/scripting/lua_error.hpp"
#include "tests/support/error_message.hpp"

namespace scripting_test {
namespace {

using testing::HasSubstr;

extern "C" void InterruptOnAlarm(int /*signal*/) {
  scripting::InterruptRunningScript();
}

// Raises SIGALRM on this thread after MILLISECONDS, as a quit signal would
// arrive, with the handler of a host.
class AlarmTest : public testing::Test {
 protected:
  void SetUp() override {
    // The old handler is saved in previous_ so that TearDown can put it back.
    struct sigaction action {};
    action.sa_handler = InterruptOnAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous_);
  }
  // The timer is stopped before the old handler returns, because a late SIGALRM under the default
  // action would end the test process.
  void TearDown() override {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous_, nullptr);
  }
  static void AlarmIn(int milliseconds) {
    // The zero interval makes the timer fire once. tv_usec must stay below 1000000, so the delay
    // has to be under 1000 ms; 50 becomes 50000.
    itimerval timer{};
    timer.it_value.tv_usec = milliseconds * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
  }

  struct sigaction previous_ {};
};

TEST_F(AlarmTest, AStuckCallStopsWithInterruptedAndItsTracebackAndLaterCallsRun) {
  scripting::LuaEnvironment env;
  env.DoString("function spin() while true do end end", "stuck");
  AlarmIn(50);
  const std::string error = test_support::MessageOf<scripting::LuaError>([&] { env.Call("spin"); });
  EXPECT_THAT(error, HasSubstr("interrupted"));
  EXPECT_THAT(error, HasSubstr("stack traceback"));
  EXPECT_THAT(error, HasSubstr("spin"));
  // A loop this long would run into an interruption that was still pending.
  EXPECT_EQ(env.DoString("local n = 0 for i = 1, 1000000 do n = n + 1 end return n", "after").As<int>(),
            1000000);
}

TEST_F(AlarmTest, AnInterruptionWhileNothingRunsIsDropped) {
  scripting::LuaEnvironment env;
  scripting::InterruptRunningScript();
  EXPECT_EQ(env.DoString("return 1 + 1", "later").As<int>(), 2);
}

}  // namespace
}  // namespace scripting_test

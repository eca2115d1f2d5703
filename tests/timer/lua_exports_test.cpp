/*
 * Tests timers as Lua scripts use them, through a global bound to a real component. Scripts add
 * handlers to the scaled and the unscaled engine, the fixture steps the world, and the tests read
 * back Lua counters and captured log records. Handlers that are not functions must be refused when
 * they are added.
 */
#include "timer/lua_exports.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/world.hpp"
#include "platform/framework/log.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/script_host.hpp"
#include "timer/timer_component.hpp"

namespace brem_test {
namespace {

using namespace Brem;

// One frame of exactly one 20 ms step.
constexpr float kStep = 20 * 0.001f;

// The component on a fed-clock world, reached by scripts as the global "timer".
class TimerScriptTest : public ::testing::Test {
 protected:
  TimerScriptTest() { host.Env().SetGlobal("timer", &timer); }

  void Steps(int count) {
    for (int i = 0; i < count; ++i) {
      world.Step(kStep);
    }
  }

  test_support::LogCapture log;
  // Declared before the world, so the world and its timers are destroyed while the Lua environment
  // still exists.
  test_support::ScriptHost host{&RegisterTimerExports};
  engine::World world;
  TimerComponent& timer = world.CreateGameObject("Framework").AddComponent<TimerComponent>();
};

struct ResultCase {
  const char* name;
  const char* result;  // the end of the handler
  int runs;            // in 13 steps
  const char* error;   // logged once per run, or none
};

class ScriptResultTest : public TimerScriptTest, public ::testing::WithParamInterface<ResultCase> {};

// The same handler goes to both engines, each with its own counter, so a difference between them
// shows. The result text is spliced in just before the handler's "end".
TEST_P(ScriptResultTest, TheHandlersResultDecidesTheNextRun) {
  const std::string result = GetParam().result;
  host.Run(
      "runs = {0, 0}\n"
      "timer:Add(0, 0, function() runs[1] = runs[1] + 1 " +
      result +
      " end)\n"
      "timer:AddUnscaled(0, 0, function() runs[2] = runs[2] + 1 " +
      result + " end)");
  // Thirteen steps are just enough for the third run of the "Interval" case: its 100 ms result is
  // expected to give runs six steps, or 120 ms, apart.
  Steps(13);
  EXPECT_EQ(host.Eval<int>("return runs[1]"), GetParam().runs);
  EXPECT_EQ(host.Eval<int>("return runs[2]"), GetParam().runs);
  if (GetParam().error == nullptr) {
    EXPECT_EQ(log.Count(framework::LogLevel::Error), 0u);
  } else {
    // Two errors, one from each engine: a handler whose result is refused is not run again.
    EXPECT_EQ(log.Count(framework::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(framework::LogLevel::Error, GetParam().error));
  }
}

// The last argument uses each case's name as the test name suffix, so names must be unique and
// purely alphanumeric or underscore.
INSTANTIATE_TEST_SUITE_P(
    Results, ScriptResultTest,
    ::testing::Values(ResultCase{"Nothing", "", 1, nullptr}, ResultCase{"Nil", "return nil", 1, nullptr},
                      ResultCase{"Zero", "return 0", 1, nullptr},
                      ResultCase{"Interval", "return 100", 3, nullptr},  // steps 1, 7 and 13
                      ResultCase{"Text", "return 'x'", 1, "number expected, got string"}),
    [](const ::testing::TestParamInfo<ResultCase>& param_info) { return param_info.param.name; });

TEST_F(TimerScriptTest, HandlerThatIsNotAFunctionIsRefused) {
  using ::testing::HasSubstr;
  EXPECT_THAT(host.ErrorOf("timer:Add(0, 0, 5)"), HasSubstr("function"));
  // An explicit nil and a missing argument must give the same message, while a number is refused
  // as not being a function.
  EXPECT_THAT(host.ErrorOf("timer:AddUnscaled(0, 0, nil)"), HasSubstr("timer handler is none"));
  EXPECT_THAT(host.ErrorOf("timer:Add(0, 0)"), HasSubstr("timer handler is none"));
}

}  // namespace
}  // namespace brem_test

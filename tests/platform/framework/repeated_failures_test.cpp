/*
 * Makes an event handler or a state machine fail in the same way every frame and checks what
 * reaches the log. The first failure is logged in full, later ones are summed up in count lines,
 * and after a quiet spell the same failure is logged in full again. Each source is a function that
 * starts the failing and returns the call that stops it, so one parameterized test serves both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/framework/event_component.hpp"
#include "platform/framework/fsm_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"

namespace framework_test {
namespace {

using namespace framework;

// The line breaks matter: the test separates the first line, which count lines repeat, from the
// traceback.
const char* const kLuaError = "main.lua:3: attempt to index a nil value\nstack traceback:\n\tmain.lua:3: in function 'OnTick'";

class TickEventArgs : public GameEventArgs {
 public:
  int Id() const override { return EventIdOf<TickEventArgs>(); }
  void Clear() override {}
};

class BrokenState : public FsmState {
 public:
  void OnUpdate(Fsm&, float, float) override { throw std::runtime_error(kLuaError); }
};

// Makes something of the framework fail the same way every frame; the call it
// returns makes it stop.
using FailingEveryFrame = std::function<std::function<void()>(engine::World&)>;

struct Source {
  const char* name;
  FailingEveryFrame start;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for the parameter.
void PrintTo(const Source& source, std::ostream* out) {
  *out << source.name;
}

std::function<void()> HandlerOfAnEventFiredEveryFrame(engine::World& world) {
  auto& events = *GameEntry::GetComponent<EventComponent>();
  const int id = EventIdOf<TickEventArgs>();
  // Kept in a variable because Unsubscribe needs the same handler that was subscribed.
  const auto handler = EventHandler::Make(
      [](const std::any&, const std::shared_ptr<GameEventArgs>&) { throw std::runtime_error(kLuaError); });
  events.Subscribe(id, handler);
  const engine::HookId hook = world.AddHook(engine::FramePhase::FrameStart, [&events] {
    events.Fire({}, ReferencePool::Acquire<TickEventArgs>());
  });
  // The id, handler and hook are copied because they are locals that end with this function; the
  // world and the component are used by reference and must still exist when the call is made.
  return [&world, &events, id, handler, hook] {
    world.RemoveHook(hook);
    events.Unsubscribe(id, handler);
  };
}

std::function<void()> StateMachineUpdate(engine::World&) {
  auto& machines = *GameEntry::GetComponent<FsmComponent>();
  machines.CreateFsm("broken", {std::make_shared<BrokenState>()})->Start<BrokenState>();
  return [&machines] { machines.DestroyFsm("broken"); };
}

class RepeatedFailures : public testing::TestWithParam<Source> {
 protected:
  void Frames(int count) {
    for (int frame = 0; frame < count; ++frame) {
      framework.World().Step(1.0f / 60.0f);
    }
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const auto& record : log.Records()) {
      if (record.level == LogLevel::Error) {
        errors.push_back(record.message);
      }
    }
    return errors;
  }

  // Declared before the framework and so destroyed after it, which lets the capture see messages
  // logged during teardown.
  test_support::LogCapture log;
  test_support::FrameworkRoot framework;
};

TEST_P(RepeatedFailures, AreLoggedOnceWithTheTracebackThenCountedEverySecond) {
  auto stop = GetParam().start(framework.World());
  Frames(300);  // five seconds
  stop();
  Frames(150);  // the last count comes, then a second without it: it is forgotten

  const auto errors = Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find(kLuaError), std::string::npos) << errors[0];
  const std::string first_line = errors[0].substr(0, errors[0].find('\n'));
  // Escapes the characters that are special in a regular expression, so "main.lua" becomes
  // "main\.lua" and its dot matches just a dot. The one capture group is the number of repeats.
  const std::regex count_line(std::regex_replace(first_line, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                              R"( \(repeated (\d+) times\))");
  std::size_t repeats = 0;
  for (std::size_t i = 1; i < errors.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(errors[i], match, count_line)) << errors[i];
    const std::size_t count = std::stoul(match[1]);
    EXPECT_TRUE(count >= 1 && count <= 60) << "one count line a second: " << errors[i];
    repeats += count;
  }
  // The 300 frames give one full report and 299 repeats.
  EXPECT_EQ(repeats, 299u) << "every failure after the first is counted";
  // At no more than 60 repeats a line, 299 need at least five lines; a sixth is allowed because
  // the seconds of the log need not line up with the first failure.
  EXPECT_GE(errors.size(), 1u + 5u);
  EXPECT_LE(errors.size(), 1u + 6u);

  log.Clear();
  stop = GetParam().start(framework.World());
  Frames(1);
  stop();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find(kLuaError), std::string::npos) << "after a quiet second it is news again";
  Frames(150);
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Framework, RepeatedFailures,
                         testing::Values(Source{"EventHandler", HandlerOfAnEventFiredEveryFrame},
                                         Source{"StateMachine", StateMachineUpdate}),
                         [](const testing::TestParamInfo<Source>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace framework_test

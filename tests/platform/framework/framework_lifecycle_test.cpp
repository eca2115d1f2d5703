/*
 * Checks the order in which components, procedures and shutdown requests act as a world is stepped
 * frame by frame, and how GameEntry finds components. In the fixture tests, a program component
 * and two procedures write their notifications through Note into a shared journal, and the tests
 * compare that list after each Step. GameEntry's registry and its pending request are reached
 * through static calls, so a test sees the framework that its own fixture or local root has built.
 * The remaining tests cover registration, the time scale and the log helper.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/framework_root.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/main_thread_queue.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/setting_component.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/log_capture.hpp"

namespace framework_test {
namespace {

using namespace framework;

using test_support::FrameworkRoot;
using Journal = std::vector<std::string>;

// The component and procedures are created by type, without constructor arguments, so they reach
// the current test's list through this pointer. It is null outside the fixture, and Note then
// drops the entry.
Journal* journal = nullptr;

void Note(const std::string& entry) {
  if (journal != nullptr) {
    journal->push_back(entry);
  }
}

// Stands for a program component added after the framework (the Lua host).
class ProgramComponent : public engine::Component {
 protected:
  void Awake() override { Note("Program.Awake"); }
  void Start() override { Note("Program.Start"); }
  void Update() override { Note("Program.Update"); }
  void OnApplicationQuit() override {
    // Looks at the pool at quit time to show that the framework was shut down before the program
    // component hears of the quit. A missing event component would read as "running".
    auto* event = GameEntry::GetComponent<EventComponent>();
    Note(std::string("Program.Quit(event pool ") +
         (event && event->IsShutDown() ? "shut down)" : "running)"));
  }
  void OnDestroy() override { Note("Program.Destroy"); }
};

class ProcedureLaunch;
// Declared ahead because ProcedureLaunch names it in ChangeState before its definition.
class ProcedureMain;

class ProcedureLaunch : public ProcedureBase {
 protected:
  void OnInit(Fsm&) override { Note("Launch.init"); }
  void OnEnter(Fsm&) override { Note("Launch.enter"); }
  void OnUpdate(Fsm& owner, float, float) override {
    Note("Launch.update");
    // Leaves on its first update, so two steps bring a test to ProcedureMain: the first enters
    // Launch, the second switches. Main gets its first update in the third.
    ChangeState<ProcedureMain>(owner);
  }
  void OnLeave(Fsm&, bool is_shutdown) override {
    Note(is_shutdown ? "Launch.leave(shutdown)" : "Launch.leave");
  }
  void OnDestroy(Fsm&) override { Note("Launch.destroy"); }
};

class ProcedureMain : public ProcedureBase {
 public:
  bool quit_on_update = false;

 protected:
  void OnInit(Fsm&) override { Note("Main.init"); }
  void OnEnter(Fsm&) override { Note("Main.enter"); }
  void OnUpdate(Fsm&, float elapsed, float real_elapsed) override {
    // Times ten and cut to an integer, so the journal holds short, stable text: a 0.1 s frame at
    // double speed gives "2,1".
    Note("Main.update(" + std::to_string(static_cast<int>(elapsed * 10)) + "," +
         std::to_string(static_cast<int>(real_elapsed * 10)) + ")");
    if (quit_on_update) {
      // This only records the request. The call returns and the frame goes on, which the next
      // entry proves.
      GameEntry::Shutdown(ShutdownType::Quit);
      Note("Main.after quit request");
    }
  }
  void OnLeave(Fsm&, bool is_shutdown) override { Note(is_shutdown ? "Main.leave(shutdown)" : "Main.leave"); }
  void OnDestroy(Fsm&) override { Note("Main.destroy"); }
};

class FrameworkLifecycle : public testing::Test {
 protected:
  // The journal must be set before anything is built, because adding ProgramComponent already
  // notes "Program.Awake". That component is added last so that it comes after the framework's
  // own.
  void SetUp() override {
    journal = &entries;
    framework = std::make_unique<FrameworkRoot>();
    auto* procedures = framework->Root().GetComponent<ProcedureComponent>();
    procedures->AddProcedure<ProcedureLaunch>();
    main = &procedures->AddProcedure<ProcedureMain>();
    procedures->SetEntranceProcedure<ProcedureLaunch>();
    framework->Root().AddComponent<ProgramComponent>();
  }
  void TearDown() override {
    // The world's destruction still writes quit and destroy entries, so the journal is detached
    // only afterwards. A test that has already reset the framework makes this a no-op.
    framework.reset();
    journal = nullptr;
  }

  Journal entries;
  std::unique_ptr<FrameworkRoot> framework;
  ProcedureMain* main = nullptr;
};

TEST_F(FrameworkLifecycle, EntranceIsEnteredAfterEveryComponentStarted) {
  EXPECT_EQ(entries, (Journal{"Program.Awake"}))
      << "creation notifications run when the components are added";
  // In the first frame the entrance is entered after Program.Update, so a procedure can count on
  // every component having started. From the second frame on, procedures act before
  // Program.Update.
  framework->World().Step(0.1f);
  EXPECT_EQ(entries, (Journal{"Program.Awake", "Launch.init", "Main.init", "Program.Start", "Program.Update",
                              "Launch.enter"}));
  entries.clear();
  framework->World().Step(0.1f);
  EXPECT_EQ(entries, (Journal{"Launch.update", "Launch.leave", "Main.enter", "Program.Update"}));
  entries.clear();
  GameEntry::GetComponent<BaseComponent>()->SetGameSpeed(2.0f);
  framework->World().Step(0.1f);
  EXPECT_EQ(entries, (Journal{"Main.update(2,1)", "Program.Update"})) << "scaled, then real frame time";
}

TEST_F(FrameworkLifecycle, QuitRequestIsCarriedOutAtTheFrameBoundaryInShutdownOrder) {
  framework->World().Step(0.1f);
  framework->World().Step(0.1f);
  entries.clear();
  main->quit_on_update = true;
  EXPECT_FALSE(framework->World().Step(0.1f)) << "the world quits at the end of that frame";
  // The rest of the frame runs first, Program.Update included. Then the current procedure leaves,
  // both procedures are destroyed in the order they were added, and the program component quits
  // last. Launch has no leave entry because it is not current.
  EXPECT_EQ(entries, (Journal{"Main.update(1,1)", "Main.after quit request", "Program.Update",
                              "Main.leave(shutdown)", "Launch.destroy", "Main.destroy",
                              "Program.Quit(event pool shut down)", "Program.Destroy"}));
  EXPECT_TRUE(framework->World().HasQuit());
  EXPECT_EQ(GameEntry::GetComponent<BaseComponent>(), nullptr)
      << "components leave the registry when destroyed";
}

TEST_F(FrameworkLifecycle, EngineQuitAlsoShutsTheFrameworkDownFirst) {
  framework->World().Step(0.1f);
  framework->World().Step(0.1f);
  entries.clear();
  // No shutdown was requested here, yet the order must match that of a requested quit.
  framework.reset();  // the world's destruction quits
  EXPECT_EQ(entries, (Journal{"Main.leave(shutdown)", "Launch.destroy", "Main.destroy",
                              "Program.Quit(event pool shut down)", "Program.Destroy"}));
}

TEST_F(FrameworkLifecycle, QuitSignalBecomesAFrameworkShutdown) {
  framework->World().Step(0.1f);
  framework->World().Step(0.1f);
  entries.clear();
  engine::World::RaiseQuitSignal();
  EXPECT_FALSE(framework->World().Step(0.1f));
  // A steady frame writes two entries, Main.update and Program.Update, so index 2 is the first one
  // after the frame's own work. The size check guards that access.
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[2], "Main.leave(shutdown)");
}

TEST_F(FrameworkLifecycle, RestartBuildsTheRootAgain) {
  int restarts = 0;
  // The handler is kept by GameEntry and captures locals of this test, so it is removed again at
  // the end.
  GameEntry::SetRestartHandler([&] {
    ++restarts;
    BuildFramework(framework->World().CreateGameObject("Framework again"));
  });
  framework->World().Step(0.1f);
  // By id: the new component may take the freed memory of the old one.
  const engine::ObjectId old_base = GameEntry::GetComponent<BaseComponent>()->GetInstanceID();
  GameEntry::Shutdown(ShutdownType::Restart);
  // Restart takes two steps. This one tears the old root down at its end and returns true because
  // the world lives on; the registry is then empty until the next step begins and runs the
  // handler.
  EXPECT_TRUE(framework->World().Step(0.1f));
  EXPECT_EQ(restarts, 0) << "the handler waits for the next frame start";
  EXPECT_EQ(GameEntry::GetComponent<BaseComponent>(), nullptr);
  EXPECT_TRUE(framework->World().Step(0.1f));
  EXPECT_EQ(restarts, 1);
  auto* new_base = GameEntry::GetComponent<BaseComponent>();
  ASSERT_NE(new_base, nullptr);
  EXPECT_NE(new_base->GetInstanceID(), old_base);
  EXPECT_EQ(framework->World().Find("Framework"), nullptr);
  GameEntry::SetRestartHandler(nullptr);
}

TEST_F(FrameworkLifecycle, ShutdownRequestsKeepTheFurthestReaching) {
  GameEntry::Shutdown(ShutdownType::Quit);
  // A later, weaker request must not replace Quit.
  GameEntry::Shutdown(ShutdownType::None);
  EXPECT_EQ(GameEntry::PendingShutdown(), ShutdownType::Quit);
  EXPECT_FALSE(framework->World().Step(0.1f));
  // Carrying the request out also clears it, so it cannot act again on a later framework.
  EXPECT_EQ(GameEntry::PendingShutdown(), std::nullopt);
  EXPECT_EQ(ParseShutdownType("Restart"), ShutdownType::Restart);
  EXPECT_EQ(ShutdownTypeName(ShutdownType::Quit), "Quit");
  // Parsing is case-sensitive, and an unknown name gives nullopt instead of a default type.
  EXPECT_EQ(ParseShutdownType("quit"), std::nullopt);
}

class DemoEventArgs : public GameEventArgs {
 public:
  int Id() const override { return EventIdOf<DemoEventArgs>(); }
  void Clear() override {}
};

// The posted function only queues an event, so it reaches the handler in this one Step only if the
// main thread queue is drained before the pool updates. In the opposite order delivered would
// still be 0.
TEST_F(FrameworkLifecycle, MainThreadWorkRunsBeforeTheEventPoolDelivers) {
  auto* events = GameEntry::GetComponent<EventComponent>();
  int delivered = 0;
  events->Subscribe(
      EventIdOf<DemoEventArgs>(),
      EventHandler::Make([&](const std::any&, const std::shared_ptr<GameEventArgs>&) { ++delivered; }));
  // Work a network thread would post: it fires an event from the main thread.
  MainThreadQueue::Instance().Post([events] { events->Fire({}, ReferencePool::Acquire<DemoEventArgs>()); });
  framework->World().Step(0.1f);
  EXPECT_EQ(delivered, 1) << "drained at the frame start, delivered in the same frame";
}

TEST(GameEntry, LookupIsByExactTypeAndRefusesASecondOfOneType) {
  FrameworkRoot framework;
  EXPECT_EQ(GameEntry::GetComponent<BaseComponent>(), framework.Root().GetComponent<BaseComponent>());
  // The count covers the components that the framework root registers. Adding or removing one
  // changes this number and the 19 in the next test.
  EXPECT_EQ(GameEntry::Components().size(), 20u);
  EXPECT_EQ(GameEntry::GetComponent<FrameworkComponent>(), nullptr) << "a base type does not match";

  test_support::LogCapture log;
  // The second component is still created on its object; the registry keeps the first and logs an
  // error.
  auto& other = framework.World().CreateGameObject("Second").AddComponent<SettingComponent>();
  EXPECT_NE(GameEntry::GetComponent<SettingComponent>(), &other);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "already registered"));
}

TEST(GameEntry, LookupFollowsComponentsAsTheyComeAndGo) {
  FrameworkRoot framework;
  engine::World& world = framework.World();
  auto* registered = GameEntry::GetComponent<SettingComponent>();
  auto& refused = world.CreateGameObject("Second").AddComponent<SettingComponent>();
  // Removal has to compare the component itself and not just its type, or this would unregister
  // the first one.
  world.DestroyImmediate(refused);
  EXPECT_EQ(GameEntry::GetComponent<SettingComponent>(), registered)
      << "the refused one leaving does not empty the slot";

  world.DestroyImmediate(*registered);
  EXPECT_EQ(GameEntry::GetComponent<SettingComponent>(), nullptr);
  EXPECT_EQ(GameEntry::GetComponent(typeid(SettingComponent)), nullptr);
  EXPECT_EQ(GameEntry::Components().size(), 19u);

  // With the slot free, the new component is accepted and goes to the end of the list, not into
  // the old position.
  auto& replacement = world.CreateGameObject("Third").AddComponent<SettingComponent>();
  EXPECT_EQ(GameEntry::GetComponent<SettingComponent>(), &replacement);
  EXPECT_EQ(GameEntry::GetComponent(typeid(SettingComponent)), &replacement);
  EXPECT_EQ(GameEntry::Components().back(), &replacement) << "registration order";
}

class FailingOnDestroy final : public FrameworkComponent {
 protected:
  void OnDestroyed() override { throw std::runtime_error("cannot let go"); }
};

TEST(GameEntry, AComponentWhoseDestroyRaisesLeavesTheLookupAnyway) {
  FrameworkRoot framework;
  engine::World& world = framework.World();
  test_support::LogCapture log;
  auto& failing = world.CreateGameObject("Failing").AddComponent<FailingOnDestroy>();
  ASSERT_EQ(GameEntry::GetComponent<FailingOnDestroy>(), &failing);
  // The exception from OnDestroyed must not escape this call, and the slot must be freed all the
  // same; otherwise the replacement would be refused as already registered.
  world.DestroyImmediate(failing);
  EXPECT_EQ(GameEntry::GetComponent<FailingOnDestroy>(), nullptr);
  auto& replacement = world.CreateGameObject("Replacement").AddComponent<FailingOnDestroy>();
  EXPECT_EQ(GameEntry::GetComponent<FailingOnDestroy>(), &replacement);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "already registered"));
  // Destroyed here while log still exists. Left to the framework's teardown, it would raise its
  // error after log is gone, since locals are destroyed in reverse order.
  world.DestroyImmediate(replacement);
}

TEST(BaseComponent, PauseAndResumeThroughTheTimeScale) {
  FrameworkRoot framework;
  auto* base = GameEntry::GetComponent<BaseComponent>();
  base->SetGameSpeed(1.5f);
  base->PauseGame();
  EXPECT_TRUE(base->IsGamePaused());
  EXPECT_EQ(framework.World().GetTime().time_scale, 0.0f);
  // Pausing twice must not store the paused speed: the scale goes 1.5, 0, 0, and one resume brings
  // back 1.5.
  base->PauseGame();
  base->ResumeGame();
  EXPECT_FALSE(base->IsGamePaused());
  EXPECT_EQ(base->GameSpeed(), 1.5f) << "resume restores the speed before the pause";
  base->ResetNormalGameSpeed();
  EXPECT_EQ(base->GameSpeed(), 1.0f);
  EXPECT_FALSE(base->GameVersion().empty());
}

TEST(BaseComponent, LogHelperBecomesALogSink) {
  FrameworkRoot framework;
  auto* base = GameEntry::GetComponent<BaseComponent>();
  struct Collected final : LogSink {
    // The message is a view, so it is copied into a string that can be read after the call.
    void Write(LogLevel /*level*/, std::string_view message) override { messages.emplace_back(message); }
    std::vector<std::string> messages;
  };
  auto sink = std::make_shared<Collected>();
  base->SetLogHelper(sink);
  Log::Warning("through the helper");
  // Null takes the helper out again, so the second warning does not reach the sink and one message
  // remains.
  base->SetLogHelper(nullptr);
  Log::Warning("not any more");
  EXPECT_EQ(sink->messages, std::vector<std::string>{"through the helper"});
}

}  // namespace
}  // namespace framework_test

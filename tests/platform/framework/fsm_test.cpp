/*
 * Drives a state machine through creation, start, updates, changes and shutdown, and judges it by
 * a journal. Recording states append one line per callback to a journal they share, and the tests
 * compare the whole list, so an extra, lost or reordered callback fails. The fixture creates a
 * machine from Launch and Splash before each test, so its journal already holds two init entries
 * when the body begins. Flags on the two states, set from the test body, make them ask for a
 * change from inside a callback.
 */
#include "platform/framework/fsm.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/log.hpp"
#include "tests/support/log_capture.hpp"

namespace framework_test {
namespace {

using namespace framework;

using Journal = std::vector<std::string>;

// Writes every callback it receives as "Name.callback".
class Recording : public FsmState {
 public:
  // The journal is held by reference and has to outlive the state, so tests declare it before the
  // states and machines that write to it.
  Recording(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

 protected:
  void OnInit(Fsm& owner) override { Note(owner, "init"); }
  void OnEnter(Fsm& owner) override { Note(owner, "enter"); }
  void OnUpdate(Fsm& owner, float elapsed, float real_elapsed) override {
    // Three characters are enough for values below ten with one decimal: 0.5 prints as 0.500000
    // and is cut to 0.5.
    Note(owner, "update(" + std::to_string(elapsed).substr(0, 3) + "," +
                    std::to_string(real_elapsed).substr(0, 3) + ")");
  }
  void OnLeave(Fsm& owner, bool is_shutdown) override {
    Note(owner, is_shutdown ? "leave(shutdown)" : "leave");
  }
  void OnDestroy(Fsm& owner) override { Note(owner, "destroy"); }

  // Each recorded callback also checks the machine's name, so a machine with Recording states has
  // to be called "procedures".
  void Note(Fsm& owner, const std::string& what) {
    EXPECT_EQ(owner.GetName(), "procedures") << "every callback receives its machine";
    journal_.push_back(name_ + "." + what);
  }

 private:
  Journal& journal_;
  std::string name_;
};

// Launch names Splash in its update, so Splash must be declared before the body of Launch.
class Launch;
class Splash;

class Launch : public Recording {
 public:
  explicit Launch(Journal& journal) : Recording(journal, "Launch") {}
  bool advance = false;

 protected:
  void OnUpdate(Fsm& owner, float elapsed, float real_elapsed) override {
    Recording::OnUpdate(owner, elapsed, real_elapsed);
    if (advance) {
      ChangeState<Splash>(owner);
      // Written after ChangeState returns, so its place in the journal shows whether leave and
      // enter ran inside that call or later.
      Note(owner, "after change");
    }
  }
};

class Splash : public Recording {
 public:
  explicit Splash(Journal& journal) : Recording(journal, "Splash") {}
  bool change_while_leaving = false;

 protected:
  // The leave is noted first, then a change is asked for while another one is still in progress.
  void OnLeave(Fsm& owner, bool is_shutdown) override {
    Recording::OnLeave(owner, is_shutdown);
    if (change_while_leaving) {
      ChangeState<Launch>(owner);
    }
  }
};

// Never given to a machine; it stands for a state type that lookups, starts and changes cannot
// find.
class Unregistered : public FsmState {};

class FsmTest : public testing::Test {
 protected:
  void SetUp() override {
    launch = std::make_shared<Launch>(journal);
    splash = std::make_shared<Splash>(journal);
    // The order of this list is the order the init and destroy entries are expected in.
    fsm = Fsm::Create("procedures", {launch, splash});
  }
  Journal journal;
  std::shared_ptr<Launch> launch;
  std::shared_ptr<Splash> splash;
  std::shared_ptr<Fsm> fsm;
};

TEST_F(FsmTest, InitRunsForEveryStateAtCreation) {
  EXPECT_EQ(journal, (Journal{"Launch.init", "Splash.init"}));
  EXPECT_FALSE(fsm->IsRunning());
  EXPECT_EQ(fsm->GetState<Splash>(), splash.get());
  EXPECT_FALSE(fsm->HasState<Unregistered>());
}

TEST_F(FsmTest, ChangeTakesEffectInsideTheCall) {
  fsm->Start<Launch>();
  fsm->Update(0.5f, 1.0f);
  // The first update ran with the flag down and changed nothing; the second one makes the change.
  launch->advance = true;
  fsm->Update(0.5f, 1.0f);
  EXPECT_EQ(fsm->CurrentState(), splash.get());
  EXPECT_EQ(journal,
            (Journal{"Launch.init", "Splash.init", "Launch.enter", "Launch.update(0.5,1.0)",
                     "Launch.update(0.5,1.0)", "Launch.leave", "Splash.enter", "Launch.after change"}));
}

TEST_F(FsmTest, ChangeToTheCurrentTypeLeavesAndEntersAgain) {
  fsm->Start<Splash>();
  fsm->Update(2.0f, 2.0f);
  EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 2.0f);
  // Drops the init and enter entries, so only what the repeated change causes is compared.
  journal.clear();
  fsm->ChangeState<Splash>();
  EXPECT_EQ(journal, (Journal{"Splash.leave", "Splash.enter"}));
  EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 0.0f);
}

TEST_F(FsmTest, ShutdownLeavesTheCurrentThenDestroysAll) {
  fsm->Start<Splash>();
  journal.clear();
  fsm->Shutdown();
  EXPECT_EQ(journal, (Journal{"Splash.leave(shutdown)", "Launch.destroy", "Splash.destroy"}));
  EXPECT_TRUE(fsm->IsDestroyed()) << "handles held by scripts read as none";
  // The fixture still owns the Splash object here, so the empty handle comes from the shutdown and
  // not from the object's deletion.
  EXPECT_EQ(engine::MakeHandle<FsmState>(splash.get()), nullptr) << "the states' handles too";
  fsm->Shutdown();
  EXPECT_EQ(journal.size(), 3u) << "a second shutdown does nothing";
  EXPECT_THROW(fsm->Start<Launch>(), FsmError);
}

TEST_F(FsmTest, ShutdownGoesOnPastAFailingState) {
  class Failing : public FsmState {
   protected:
    void OnLeave(Fsm&, bool) override { throw std::runtime_error("leave broke"); }
    void OnDestroy(Fsm&) override { throw std::runtime_error("destroy broke"); }
  };
  test_support::LogCapture log;
  Journal own;
  auto other = std::make_shared<Recording>(own, "Other");
  // Failing stands first, so Other.destroy in the journal proves that the shutdown went on after
  // both throws. Other was never entered and therefore gets no leave.
  auto machine = Fsm::Create("procedures", {std::make_shared<Failing>(), other});
  machine->Start<Failing>();
  machine->Shutdown();
  EXPECT_EQ(own, (Journal{"Other.init", "Other.destroy"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "leave broke"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "destroy broke"));
}

TEST_F(FsmTest, RefusedCalls) {
  EXPECT_THROW(fsm->ChangeState<Launch>(), FsmError) << "not running";
  EXPECT_THROW(fsm->Start<Unregistered>(), FsmError);
  fsm->Start<Splash>();
  EXPECT_THROW(fsm->Start<Launch>(), FsmError) << "already running";
  EXPECT_THROW(fsm->ChangeState<Unregistered>(), FsmError);
  // The change to Launch runs Splash's leave, which asks for a change of its own. That inner
  // request is refused, and the error reaches the outer caller.
  splash->change_while_leaving = true;
  EXPECT_THROW(fsm->ChangeState<Launch>(), FsmError);
  EXPECT_EQ(fsm->CurrentState(), splash.get()) << "a refused change keeps the state";

  Journal other;
  EXPECT_THROW(Fsm::Create("empty", {}), FsmError);
  // The name also matters: an init callback run before the duplicate is noticed would fail the
  // name check in Note.
  EXPECT_THROW(Fsm::Create("twice", {std::make_shared<Launch>(other), std::make_shared<Launch>(other)}),
               FsmError);
  EXPECT_THROW(Fsm::Create("null", {nullptr}), FsmError);
}

TEST_F(FsmTest, NamedValues) {
  fsm->SetInt32("VersionListLength", 123);
  // Five billion does not fit in 32 bits, so a value narrowed on the way would show.
  fsm->SetInt64("UpdateResourceTotalZipLength", 5'000'000'000LL);
  fsm->SetString("Host", "example.org");
  EXPECT_EQ(fsm->GetInt32("VersionListLength"), 123);
  EXPECT_EQ(fsm->GetInt64("UpdateResourceTotalZipLength"), 5'000'000'000LL);
  EXPECT_EQ(fsm->GetString("Host"), "example.org");
  fsm->SetInt32("VersionListLength", -1);
  EXPECT_EQ(fsm->GetInt32("VersionListLength"), -1) << "set replaces";

  // The name exists but holds a 32-bit value; even a widening read is refused.
  EXPECT_THROW(fsm->GetInt64("VersionListLength"), FsmError) << "another type";
  EXPECT_THROW(fsm->GetInt32("Missing"), FsmError);
  EXPECT_TRUE(fsm->HasData("Host"));
  EXPECT_TRUE(fsm->RemoveData("Host"));
  EXPECT_FALSE(fsm->HasData("Host"));
  EXPECT_FALSE(fsm->RemoveData("Host"));
}

}  // namespace
}  // namespace framework_test

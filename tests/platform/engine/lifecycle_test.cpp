/*
 * Checks the order in which a World delivers notifications to components while objects are built,
 * activated, stepped, destroyed and shut down. A test builds a small hierarchy, attaches
 * components that append to a shared journal, drives the world with Step and compares the journal
 * with an exact sequence, so an extra call fails just as a missing or misplaced one does. Many
 * tests clear the journal after setup to leave just the notifications in question. Frames last 0.1
 * seconds, a length the repeated-error test relies on for its count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/world.hpp"
#include "tests/platform/engine/engine_test_support.hpp"

namespace engine_test {
namespace {

using namespace engine;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Journal = std::vector<std::string>;

// Writes every notification it receives as "<label>.<notification>".
class Recorder : public Component {
 public:
  // Keeps a reference to the journal, not a copy, so the journal must outlive every notification
  // the recorder can still receive, including those sent at destruction.
  Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  // Optional hooks that let a test act from inside a notification. They may stay empty: calling an
  // empty std::function would throw, so the callers test them first.
  std::function<void()> on_awake;
  std::function<void()> on_start;
  std::function<void()> on_update;

 protected:
  void Awake() override {
    // The entry is written before the hook runs, so whatever the hook triggers lands after it in
    // the journal.
    Note("Awake");
    if (on_awake)
      on_awake();
  }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override {
    Note("Start");
    if (on_start)
      on_start();
  }
  void Update() override {
    Note("Update");
    if (on_update)
      on_update();
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  // The argument becomes part of the entry, so a notification delivered with the wrong flag also
  // fails the comparison.
  void OnApplicationFocus(bool focus) override { Note(focus ? "Focus(true)" : "Focus(false)"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  // Recorders in a test share one journal, so the position of an entry gives the call order across
  // components, not just within one.
  void Note(const char* what) { journal_.push_back(label_ + "." + what); }
  Journal& journal_;
  std::string label_;
};

// Fails in every Update it receives, which exercises both the containment of an exception and the
// counting of repeats.
class Thrower : public Component {
 protected:
  void Update() override { throw std::runtime_error("update exploded"); }
};

// Components added under an inactive object stay silent. Activation then runs Awake and OnEnable
// as a pair for one component before moving to the next, while Start, Update and LateUpdate each
// pass over both components before the next phase begins.
TEST(LifecycleTest, BuildingInactiveThenActivatingAwakesEveryComponentBeforeAnyStart) {
  Journal journal;
  World world;
  GameObject& root = world.CreateGameObject("Root");
  root.SetActive(false);
  root.AddComponent<Recorder>(journal, "a");
  root.AddComponent<Recorder>(journal, "b");
  EXPECT_THAT(journal, IsEmpty());

  root.SetActive(true);
  world.Step(0.1f);

  EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start",
                                   "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"));
}

TEST(LifecycleTest, AddingToAnActiveObjectAwakesAtOnceAndStartsInTheNextFrame) {
  Journal journal;
  World world;
  GameObject& root = world.CreateGameObject("Root");
  auto& first = root.AddComponent<Recorder>(journal, "a");
  EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable"));

  // Added during an Update: no Update of its own in that frame.
  first.on_update = [&] {
    // The hook runs again in the second frame. By then two recorders exist, so the size check
    // keeps a third from being added.
    if (root.GetComponents<Recorder>().size() == 1) {
      root.AddComponent<Recorder>(journal, "b");
    }
  };
  world.Step(0.1f);
  // Drops the first frame, in which "b" was added and awoken. The second frame then shows its
  // Start ahead of the first Update of that frame.
  journal.clear();
  world.Step(0.1f);

  EXPECT_THAT(journal, ElementsAre("b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"));
}

TEST(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
  Journal journal;
  World world;
  GameObject& root = world.CreateGameObject("Root");
  auto& recorder = root.AddComponent<Recorder>(journal, "a");
  // Disabling happens before any frame has run, so OnDisable is recorded although Start has not
  // been. The step that follows adds nothing.
  recorder.SetEnabled(false);
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "a.OnDisable"));

  journal.clear();
  // Enabling sends OnEnable again but not Awake, and the Start held back so far comes in the next
  // frame, ahead of Update.
  recorder.SetEnabled(true);
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"));
}

TEST(LifecycleTest, DeactivatingAParentDisablesDescendantsAndReactivatingEnablesThem) {
  Journal journal;
  World world;
  GameObject& parent = world.CreateGameObject("Parent");
  GameObject& child = world.CreateGameObject("Child", &parent.GetTransform());
  child.AddComponent<Recorder>(journal, "child");
  journal.clear();

  parent.SetActive(false);
  // The child's own flag is untouched by the parent's change; only the effective state, which
  // depends on the ancestors, turns false.
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  // A frame while the parent is inactive must leave no entry: the expected list has nothing
  // between OnDisable and OnEnable.
  world.Step(0.1f);
  parent.SetActive(true);

  EXPECT_THAT(journal, ElementsAre("child.OnDisable", "child.OnEnable"));
}

// Here the component is added below a parent that is already inactive. The child was not
// deactivated itself, yet Awake waits until the whole chain is active, and then comes from
// SetActive without a Step.
TEST(LifecycleTest, ComponentOnInactiveObjectAwakesOnlyWhenActivated) {
  Journal journal;
  World world;
  GameObject& parent = world.CreateGameObject("Parent");
  parent.SetActive(false);
  GameObject& child = world.CreateGameObject("Child", &parent.GetTransform());
  child.AddComponent<Recorder>(journal, "child");
  world.Step(0.1f);
  EXPECT_THAT(journal, IsEmpty());

  parent.SetActive(true);
  EXPECT_THAT(journal, ElementsAre("child.Awake", "child.OnEnable"));
}

TEST(LifecycleTest, ExceptionInANotificationIsReportedAndTheFrameGoesOn) {
  ReportCapture reports;
  Journal journal;
  World world;
  GameObject& root = world.CreateGameObject("Root");
  // The thrower is added ahead of the recorder, so its exception comes before "after" gets its
  // Update and would cut that off if it escaped the single call.
  root.AddComponent<Thrower>();
  root.AddComponent<Recorder>(journal, "after");
  journal.clear();

  EXPECT_TRUE(world.Step(0.1f));
  EXPECT_TRUE(world.Step(0.1f));

  EXPECT_TRUE(reports.Contains(Severity::Error, "update exploded"));
  // The report names the notification and the object, which is what lets someone find the failing
  // component.
  EXPECT_TRUE(reports.Contains(Severity::Error, "Update on \"Root\""));
  EXPECT_THAT(journal, ElementsAre("after.Start", "after.Update", "after.LateUpdate", "after.Update",
                                   "after.LateUpdate"));

  // The same failure every frame is reported once, then counted once a second
  // of unscaled frame time.
  EXPECT_EQ(reports.Count(Severity::Error), 1u);
  // Frame 1 made the first report. Frames 2 to 11 are ten repeats at 0.1 seconds each, one full
  // second, so the second report appears with a count of 10. A different step length would change
  // both numbers.
  for (int frame = 3; frame <= 11; ++frame) {
    world.Step(0.1f);
  }
  EXPECT_EQ(reports.Count(Severity::Error), 2u);
  EXPECT_TRUE(reports.Contains(Severity::Error, "failed: update exploded (repeated 10 times)"));
}

TEST(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
  Journal journal;
  World world;
  GameObject& root = world.CreateGameObject("Root");
  GameObject& child = world.CreateGameObject("Child", &root.GetTransform());
  root.AddComponent<Recorder>(journal, "root");
  child.AddComponent<Recorder>(journal, "child");
  // Handles compare equal to null once their target is destroyed, so they can be checked after the
  // step, when the references root and child may no longer be used.
  Handle<GameObject> root_handle = MakeHandle(&root);
  Handle<GameObject> child_handle = MakeHandle(&child);
  Handle<Recorder> recorder_handle = MakeHandle(root.GetComponent<Recorder>());
  world.Step(0.1f);
  journal.clear();

  Recorder* recorder = root.GetComponent<Recorder>();
  ASSERT_NE(recorder, nullptr);
  // Installed after the first frame, so Start is already out of the way and the request is made in
  // the middle of an Update pass, before the child has had its turn.
  recorder->on_update = [&] { root.Destroy(); };
  world.Step(0.1f);

  // Still updated and late-updated in the frame of the request, then gone.
  EXPECT_THAT(journal, ElementsAre("root.Update", "child.Update", "root.LateUpdate", "child.LateUpdate",
                                   "root.OnDisable", "child.OnDisable", "root.OnDestroy", "child.OnDestroy"));
  EXPECT_TRUE(root_handle == nullptr);
  EXPECT_TRUE(child_handle == nullptr);
  EXPECT_TRUE(recorder_handle == nullptr);
  EXPECT_TRUE(world.RootObjects().empty());
}

// Destroy is called before the component has ever started. It still gets its Start and a full
// frame, and only then OnDisable and OnDestroy, while the owning object lives on.
TEST(LifecycleTest, DestroyingAComponentLeavesTheObject) {
  Journal journal;
  World world;
  GameObject& root = world.CreateGameObject("Root");
  auto& recorder = root.AddComponent<Recorder>(journal, "a");
  Handle<Recorder> handle = MakeHandle(&recorder);
  journal.clear();

  Destroy(recorder);
  EXPECT_TRUE(handle);  // until the end of the frame
  world.Step(0.1f);

  EXPECT_TRUE(handle == nullptr);
  EXPECT_EQ(root.GetComponent<Recorder>(), nullptr);
  EXPECT_FALSE(root.IsDestroyed());
  EXPECT_THAT(journal, ElementsAre("a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST(LifecycleTest, ApplicationNotificationsReachActiveComponentsAndQuitPrecedesDestruction) {
  // Declared outside the inner block so that it can be read after the world is gone. The exact
  // list then also shows that tearing down the world adds no second round of notifications.
  Journal journal;
  {
    World world;
    GameObject& root = world.CreateGameObject("Root");
    root.AddComponent<Recorder>(journal, "a");
    GameObject& hidden = world.CreateGameObject("Hidden");
    hidden.AddComponent<Recorder>(journal, "hidden");
    // "hidden" has already had its OnDisable by the time the journal is cleared, so shutdown sends
    // it OnDestroy alone, with neither the application notifications nor another OnDisable.
    hidden.SetActive(false);
    world.Step(0.1f);
    journal.clear();

    world.SetApplicationFocus(false);
    world.SetApplicationPause(true);
    world.RequestQuit();
    EXPECT_FALSE(world.HasQuit());  // a request, carried out at the frame's end
    // Step returns false from the frame that carries out the quit, and again on later calls, which
    // deliver nothing more.
    EXPECT_FALSE(world.Step(0.1f));
    EXPECT_TRUE(world.HasQuit());
    EXPECT_FALSE(world.Step(0.1f));
  }
  EXPECT_THAT(journal, ElementsAre("a.Focus(false)", "a.Pause(true)", "a.Update", "a.LateUpdate", "a.Quit",
                                   "a.OnDisable", "a.OnDestroy", "hidden.OnDestroy"));
}

TEST(LifecycleTest, QuitRequestedInsideANotificationWaitsForTheFrameEnd) {
  Journal journal;
  World world;
  GameObject& root = world.CreateGameObject("Root");
  auto& first = root.AddComponent<Recorder>(journal, "a");
  root.AddComponent<Recorder>(journal, "b");
  world.Step(0.1f);
  journal.clear();

  // The request comes from the first of two components. "b" still gets its Update and both get
  // LateUpdate; then Quit, OnDisable and OnDestroy each pass over both components in turn.
  first.on_update = [&] { world.RequestQuit(); };
  world.Step(0.1f);

  EXPECT_THAT(journal, ElementsAre("a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.Quit", "b.Quit",
                                   "a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"));
}

TEST(LifecycleTest, QuitSignalOnlyRaisesAFlagTheNextFrameReads) {
  World world;
  int handled = 0;
  world.SetQuitSignalHandler([&] {
    ++handled;
    world.RequestQuit();
  });
  // Called without a world, since raising the signal only sets a flag. The handler runs inside the
  // next Step, and because it requests the quit there, that same Step already returns false.
  World::RaiseQuitSignal();
  EXPECT_EQ(handled, 0);
  EXPECT_FALSE(world.Step(0.1f));
  EXPECT_EQ(handled, 1);
}

TEST(LifecycleTest, DestroyingItselfInsideUpdateIsSafe) {
  World world;
  GameObject& root = world.CreateGameObject("Root");
  Journal journal;
  auto& recorder = root.AddComponent<Recorder>(journal, "a");
  // DestroyImmediate does not wait for the end of the frame: OnDisable and OnDestroy follow Update
  // directly and LateUpdate is missing. The hook that makes the call belongs to the very recorder
  // being destroyed.
  recorder.on_update = [&] { world.DestroyImmediate(root); };
  world.Step(0.1f);
  EXPECT_TRUE(world.RootObjects().empty());
  EXPECT_THAT(journal,
              ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.OnDisable", "a.OnDestroy"));
}

}  // namespace
}  // namespace engine_test

// The carousel list: which data each slot shows, drags and releases the event
// system delivers (thresholds in double precision, the one-entry steps, the
// settle), the animated move, the camera that measures the spacing, and the
// lists a script may change under it.

#include "widgets/ui_list_x.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/event_system.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/tween.hpp"
#include "tests/platform/engine/ui_test_support.hpp"
#include "tests/support/log_capture.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

using Brem::UIListX;
using engine::Input;
using engine::Vector2;
using engine::Vector3;

constexpr float kFrame = 0.02f;
constexpr float kSlotZ = 5.0f;

// Slot i's captured place: 100 pixels apart on the screen of an orthographic
// UI camera (one world unit a pixel), off the UI plane in z.
Vector3 SlotPosition(int slot) {
  return {-200.0f + 100.0f * static_cast<float>(slot), 0.0f, kSlotZ};
}
Vector3 SlotScale(int slot) {
  const float s = 1.0f - 0.2f * std::abs(static_cast<float>(slot - 2));
  return {s, s, 2.0f};
}

// Five items under a list on a full-screen image, a touch to drag it, and
// records of what the fill callbacks were given.
class UIListXTest : public engine_test::UiTest {
 protected:
  UIListXTest() {
    Input::Reset();
    Input::SetMousePresent(false);
    world.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
    uiCamera.GetTransform().SetPosition({0, 0, -10});
    uiCamera.SetOrthographic(true);
    uiCamera.SetOrthographicSize(300);
    Brem::Tools::SetUICameraLookup([this] { return &uiCamera; });
    engine::Canvas& canvas = MakeCanvas("Canvas");
    canvas.GetGameObject().AddComponent<engine::GraphicRaycaster>();
    engine::RectTransform& pad = Box("Pad", canvas.GetTransform(), {}, {800, 600});
    pad.GetGameObject().AddComponent<engine::Image>();
    list = &pad.GetGameObject().AddComponent<UIListX>();
    for (int slot = 0; slot < 5; ++slot) {
      items.push_back(&Item("Item" + std::to_string(slot), SlotPosition(slot), SlotScale(slot)));
      list->mItemList.push_back(engine::MakeHandle(items.back()));
    }
  }
  ~UIListXTest() override {
    Brem::Tools::SetUICameraLookup(nullptr);
    Input::Reset();
  }

  engine::Transform& Item(const std::string& name, Vector3 position, Vector3 scale) {
    engine::Transform& item = world.CreateGameObject(name).GetTransform();
    item.SetPosition(position);
    item.SetLocalScale(scale);
    return item;
  }
  // The first frame (the layout capture), then Init with the defaults and
  // ten entries from FIRST.
  void Begin(int first = 0) {
    Frame();
    list->Init(UIListX::SetItemFunc::Make([this](engine::Transform& item, int data, int slot) {
      log.push_back(item.GetGameObject().GetName() + "=" + std::to_string(data) + "@" + std::to_string(slot));
    }));
    list->_BeginSetItem =
        UIListX::SetItemEdge::Make([this](int index) { log.push_back("begin " + std::to_string(index)); });
    list->_EndSetItem =
        UIListX::SetItemEdge::Make([this](int index) { log.push_back("end " + std::to_string(index)); });
    list->SetItemCount(10, first);
    log.clear();
  }
  void Frame() { world.Step(kFrame); }
  void Run(float seconds) {
    for (float done = 0.0f; done < seconds; done += kFrame) {
      Frame();
    }
  }
  // Presses at x = 300, drags past the threshold to 320 (where the drag is
  // measured from) and then DX further.
  void DragBy(float dx) {
    Touch({300, 300});
    Touch({320, 300});
    Touch({320 + dx, 300});
  }
  void Touch(Vector2 position) {
    Input::SetTouch(0, position);
    Frame();
  }
  void Lift() {
    Input::EndTouch(0);
    Frame();
  }
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (const engine::Transform* item : items) {
      shown.push_back(item->GetGameObject().ActiveSelf());
    }
    return shown;
  }
  void ExpectAtSlots() const {
    for (std::size_t slot = 0; slot < items.size(); ++slot) {
      SCOPED_TRACE(slot);
      engine_test::ExpectNear(items[slot]->Position(), SlotPosition(static_cast<int>(slot)));
      engine_test::ExpectNear(items[slot]->LocalScale(), SlotScale(static_cast<int>(slot)));
    }
  }

  engine::Camera& uiCamera = MakeCamera("UICamera");
  UIListX* list = nullptr;
  std::vector<engine::Transform*> items;
  std::vector<std::string> log;
};

TEST_F(UIListXTest, SlotsShowTheWindowOfEntriesUpToBothEnds) {
  Begin();
  EXPECT_EQ(list->mBeginUIIndex, 1);
  EXPECT_EQ(list->mEndUIIndex, 4);
  struct Case {
    int first;
    std::vector<bool> shown;
    std::vector<std::string> log;
    int dataAtSlot0;
  };
  const std::vector<Case> cases = {
      {0,
       {false, true, true, true, true},
       {"begin 0", "Item1=0@1", "Item2=1@2", "Item3=2@3", "Item4=3@4", "end 0"},
       -1},
      {7,
       {true, true, true, true, false},
       {"begin 7", "Item0=6@0", "Item1=7@1", "Item2=8@2", "Item3=9@3", "end 7"},
       6},
      {12, {false, false, false, false, false}, {"begin 12", "end 12"}, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    log.clear();
    list->ToIndex(c.first);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(list->GetDataIndex(0), c.dataAtSlot0);
  }
  // Zero entries hide every item.
  list->SetItemCount(0);
  EXPECT_EQ(Shown(), std::vector<bool>(5, false));
}

TEST_F(UIListXTest, SetItemCountKeepsTheFirstIndexForANegativeOne) {
  Begin(4);
  list->SetItemCount(6, -1);
  EXPECT_EQ(list->mCurBeginIndex, 4);
  EXPECT_EQ(list->mDataCount, 6);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false, false}));
  list->SetItemCount(6);
  EXPECT_EQ(list->mCurBeginIndex, 0);
}

struct StepCase {
  const char* name;
  int first;
  float dx;
  int expected;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class UIListXStepTest : public UIListXTest, public ::testing::WithParamInterface<StepCase> {};

// 95 % of the spacing, compared in double precision: as floats 95 / 100 is
// just under 0.95 and the step would not happen.
TEST_P(UIListXStepTest, ADragOf95PercentMovesTheWindowByOneWithinTheBounds) {
  Begin(GetParam().first);
  DragBy(GetParam().dx);
  EXPECT_EQ(list->mCurBeginIndex, GetParam().expected);
  if (GetParam().expected != GetParam().first) {
    // Measured afresh from here: every slot but the first is back at its own place.
    engine_test::ExpectNear(list->mPressPos, {320 + GetParam().dx, 300});
    engine_test::ExpectNear(items[1]->Position(), {-100, 0, 0});
  }
  Lift();
}

INSTANTIATE_TEST_SUITE_P(Cases, UIListXStepTest,
                         ::testing::Values(StepCase{"Below", 3, 94, 3}, StepCase{"AtTheStep", 3, 95, 2},
                                           StepCase{"Backward", 3, -95, 4}, StepCase{"AtTheFirst", 0, 95, 0},
                                           StepCase{"ToTheLast", 6, -95, 7},
                                           StepCase{"AtTheLast", 7, -95, 7}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(UIListXTest, ItemsFollowTheDragFlatInZAndHoldAtOneFullSlot) {
  Begin(3);
  std::vector<std::string> seen;
  list->DragBeginDelegate = UIListX::DragDelegate::Make([&](engine::PointerEventData& e) {
    seen.push_back("begin " + std::to_string(static_cast<int>(e.position.x)));
  });
  list->DragingDelegate = UIListX::DragDelegate::Make([&](engine::PointerEventData& e) {
    seen.push_back("drag " + std::to_string(static_cast<int>(e.position.x)));
  });
  DragBy(50);
  // Forward: every slot but the last halfway to the next, z written as 0.
  engine_test::ExpectNear(items[0]->Position(), {-150, 0, 0});
  engine_test::ExpectNear(items[0]->LocalScale(), {0.7f, 0.7f, 0});
  // The last slot kept what the drag's first step (rate 0, backward) wrote.
  engine_test::ExpectNear(items[4]->Position(), {200, 0, 0});
  engine_test::ExpectNear(items[4]->LocalScale(), {0.6f, 0.6f, 0});
  EXPECT_EQ(seen, (std::vector<std::string>{"begin 320", "drag 320", "drag 370"}));
  list->ToIndex(0);
  Touch({320 + 150, 300});
  EXPECT_EQ(list->mCurBeginIndex, 0);
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    const Vector3 next = SlotPosition(slot + 1);
    engine_test::ExpectNear(items[static_cast<std::size_t>(slot)]->Position(), {next.x, next.y, 0});
  }
  // Backward: every slot but the first toward the previous one.
  Touch({320 - 25, 300});
  engine_test::ExpectNear(items[4]->Position(), {175, 0, 0});
  engine_test::ExpectNear(items[0]->Position(), {-100, 0, 0});
}

struct SettleCase {
  const char* name;
  int first;
  float dx;
  int expected;
};

void PrintTo(const SettleCase& c, std::ostream* os) {
  *os << c.name;
}

class UIListXSettleTest : public UIListXTest, public ::testing::WithParamInterface<SettleCase> {};

// Strictly past 15 % of the spacing in double precision: as floats 15 / 100
// is just over 0.15 and would complete the step.
TEST_P(UIListXSettleTest, AReleasePast15PercentCompletesTheStepAndOtherwiseSlidesBack) {
  Begin(GetParam().first);
  int ended = 0;
  list->DragEndDelegate = UIListX::DragDelegate::Make([&](engine::PointerEventData&) { ++ended; });
  DragBy(GetParam().dx);
  Lift();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(list->mBanDrag);
  EXPECT_EQ(list->mCurBeginIndex, GetParam().first);
  Run(0.4f);
  EXPECT_FALSE(list->mBanDrag);
  EXPECT_EQ(list->mCurBeginIndex, GetParam().expected);
  EXPECT_EQ(list->mMoveToTweener, nullptr);
  ExpectAtSlots();
}

INSTANTIATE_TEST_SUITE_P(Cases, UIListXSettleTest,
                         ::testing::Values(SettleCase{"BackAt15", 3, 15, 3}, SettleCase{"OnAt16", 3, 16, 2},
                                           SettleCase{"BackAtMinus15", 3, -15, 3},
                                           SettleCase{"OnAtMinus16", 3, -16, 4},
                                           SettleCase{"NoneBeforeTheFirst", 0, 16, 0},
                                           SettleCase{"NoneAfterTheLast", 7, -16, 7}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(UIListXTest, TheSettleSlidesTheItemsAndBlocksDragSteps) {
  Begin(3);
  int drags = 0;
  list->DragingDelegate = UIListX::DragDelegate::Make([&](engine::PointerEventData&) { ++drags; });
  DragBy(40);
  Lift();
  Frame();
  // On its way from 0.4 to 1 (ease out): past 0.4 of a slot already.
  EXPECT_GT(items[0]->Position().x, -160.0f);
  EXPECT_LT(items[0]->Position().x, -100.0f);
  drags = 0;
  DragBy(10);
  EXPECT_EQ(drags, 0) << "drag steps wait for the settle";
  Lift();
  Run(0.4f);
  EXPECT_EQ(list->mCurBeginIndex, 2);
}

TEST_F(UIListXTest, MoveToSlidesOneSlotThenJumpsAndIgnoresCallsWhileAnimating) {
  Begin(3);
  list->MoveTo(8);
  ASSERT_NE(list->mMoveToTweener, nullptr);
  EXPECT_TRUE(list->mBanDrag);
  list->MoveTo(1);
  Frame();
  Frame();
  // Later entries: the slots slide backward.
  EXPECT_LT(items[1]->Position().x, -100.0f);
  engine_test::ExpectNear(items[0]->Position(), SlotPosition(0));
  EXPECT_EQ(list->mCurBeginIndex, 3);
  Run(0.3f);
  EXPECT_EQ(list->mCurBeginIndex, 8);
  EXPECT_FALSE(list->mBanDrag);
  EXPECT_EQ(list->mMoveToTweener, nullptr);
  EXPECT_EQ(log.front(), "begin 8");
  ExpectAtSlots();
}

TEST_F(UIListXTest, MoveToTheCurrentIndexRefillsAtOnceAndDuringASettleIsIgnored) {
  Begin(3);
  list->MoveTo(3);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 3", "Item0=2@0", "Item1=3@1", "Item2=4@2", "Item3=5@3",
                                           "Item4=6@4", "end 3"}));
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
  EXPECT_FALSE(list->mBanDrag);
  DragBy(16);
  Lift();
  list->MoveTo(6);
  EXPECT_EQ(list->mMoveToTweener, nullptr);
  Run(0.4f);
  EXPECT_EQ(list->mCurBeginIndex, 2);
}

TEST_F(UIListXTest, ASecondReleaseStartsAnotherSettleWhileOneRuns) {
  Begin(3);
  DragBy(16);
  Lift();
  Frame();
  // Unguarded: the second settle starts although the first still runs.
  list->OnEndDrag(*std::make_shared<engine::PointerEventData>());
  EXPECT_EQ(engine::Tweens::ActiveCount(), 2);
  Run(0.4f);
  EXPECT_FALSE(list->mBanDrag);
}

TEST_F(UIListXTest, EnablingClearsTheBanAndTheNextMoveFinishesTheCutOffOne) {
  Begin(3);
  list->MoveTo(8);
  Frame();
  list->SetEnabled(false);
  list->SetEnabled(true);
  EXPECT_FALSE(list->mBanDrag);
  log.clear();
  list->MoveTo(1);
  // The cut-off move completes first (its refill at 8), then the new one starts.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "begin 8");
  EXPECT_TRUE(list->mBanDrag);
  Run(0.3f);
  EXPECT_EQ(list->mCurBeginIndex, 1);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}

TEST_F(UIListXTest, TheSpacingIsMeasuredWithTheUICameraElseTheMainOneInThreeDimensions) {
  items[1]->SetPosition({-100, 0, kSlotZ + 75});
  Frame();
  EXPECT_NEAR(list->mItemIntervalSize, 125.0f, 1e-3f) << "100 pixels across, 75 units deeper";
  // Without a UI camera the main camera (the first to draw) measures.
  Brem::Tools::SetUICameraLookup(nullptr);
  engine::Camera& wide = MakeCamera("Main", {0, 0, -10});
  wide.SetOrthographic(true);
  wide.SetOrthographicSize(600);
  wide.SetDepth(-1);
  items[1]->SetPosition(SlotPosition(1));
  list->Start();
  EXPECT_NEAR(list->mItemIntervalSize, 50.0f, 1e-3f);
  list->SetCamera(uiCamera);
  EXPECT_NEAR(list->mItemIntervalSize, 100.0f, 1e-3f);
}

TEST_F(UIListXTest, DestructionClearsTheCallbacksAndStopsTheAnimation) {
  Begin(3);
  list->DragBeginDelegate = UIListX::DragDelegate::Make([](engine::PointerEventData&) {});
  DragBy(16);
  Lift();
  ASSERT_EQ(engine::Tweens::ActiveCount(), 1);
  auto kept = std::static_pointer_cast<UIListX>(list->shared_from_this());
  world.DestroyImmediate(*list);
  EXPECT_FALSE(kept->DragBeginDelegate);
  EXPECT_FALSE(kept->_SetItemFunc);
  EXPECT_FALSE(kept->_BeginSetItem);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
  kept.reset();
  Run(0.4f);
  EXPECT_TRUE(log.empty()) << "no refill after the settle was stopped";
}

// Each callback clears every callback (as a script's Clear() can) while it
// runs; the function it runs must live on until it returns.
TEST_F(UIListXTest, ACallbackMayClearTheCallbacksWhileItRuns) {
  Begin(3);
  std::vector<std::string> freedWhileRunning;
  // A callback that clears them all, and notes if that freed it mid-run.
  const auto clearing = [&](const std::string& name) {
    auto freed = std::make_shared<bool>(false);
    std::shared_ptr<void> alive(nullptr, [freed](void*) { *freed = true; });
    return [&, name, freed, alive](auto&&...) {
      list->Clear();
      if (*freed) {
        freedWhileRunning.push_back(name);
      }
    };
  };
  list->_BeginSetItem = UIListX::SetItemEdge::Make(clearing("_BeginSetItem"));
  list->UpdateItemList();
  list->_SetItemFunc = UIListX::SetItemFunc::Make(clearing("_SetItemFunc"));
  list->UpdateItemList();
  list->_EndSetItem = UIListX::SetItemEdge::Make(clearing("_EndSetItem"));
  list->UpdateItemList();
  engine::PointerEventData event;
  list->DragBeginDelegate = UIListX::DragDelegate::Make(clearing("DragBeginDelegate"));
  list->OnBeginDrag(event);
  list->DragingDelegate = UIListX::DragDelegate::Make(clearing("DragingDelegate"));
  list->OnDrag(event);
  list->DragEndDelegate = UIListX::DragDelegate::Make(clearing("DragEndDelegate"));
  list->OnEndDrag(event);
  EXPECT_TRUE(freedWhileRunning.empty()) << "freed while running: " << freedWhileRunning.front();
}

// --- Lists a script or editor got wrong.

TEST_F(UIListXTest, FewerThanTwoItemsLogAndTheListStaysStill) {
  test_support::LogCapture capture;
  list->mItemList.resize(1);
  Begin(3);
  const auto records = capture.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, framework::LogLevel::Error);
  EXPECT_EQ(records[0].message, "UIListX needs at least two items; the list stays still");
  EXPECT_EQ(list->mItemIntervalSize, 0.0f);
  DragBy(200);
  Lift();
  Run(0.4f);
  EXPECT_EQ(list->mCurBeginIndex, 3);
  engine_test::ExpectNear(items[0]->Position(), SlotPosition(0));
  list->mItemList.clear();
  list->Start();
  list->MoveTo(5);
  Run(0.3f);
  EXPECT_EQ(list->mCurBeginIndex, 5);
}

TEST_F(UIListXTest, ZeroSpacingGivesARateOfZeroAndNoNaNPlaces) {
  items[1]->SetPosition(SlotPosition(0));
  Begin(3);
  EXPECT_EQ(list->mItemIntervalSize, 0.0f);
  DragBy(200);
  EXPECT_EQ(list->mCurBeginIndex, 3);
  Lift();
  Frame();
  for (const engine::Transform* item : items) {
    const Vector3 p = item->Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p;
  }
  Run(0.4f);
  EXPECT_EQ(list->mCurBeginIndex, 3);
}

TEST_F(UIListXTest, MovesRunOverTheSlotsBothCapturedAndStillListed) {
  Begin(3);
  engine::Transform& extra = Item("Extra", {500, 0, kSlotZ}, Vector3::One());
  list->mItemList.push_back(engine::MakeHandle(&extra));
  DragBy(-50);
  // The added item has no captured slot: it stays where it is.
  engine_test::ExpectNear(extra.Position(), {500, 0, kSlotZ});
  engine_test::ExpectNear(items[4]->Position(), {150, 0, 0});
  Lift();
  Run(0.4f);
  engine_test::ExpectNear(extra.Position(), {500, 0, kSlotZ});
  // A shorter list: the last listed slot is the last that moves.
  list->mItemList.resize(3);
  DragBy(50);
  engine_test::ExpectNear(items[1]->Position(), {-50, 0, 0});
  engine_test::ExpectNear(items[2]->Position(), {0, 0, 0});
  engine_test::ExpectNear(items[3]->Position(), SlotPosition(3));
  Lift();
  Run(0.4f);
}

}  // namespace
}  // namespace brem_test

// ProcedureUpdateResources on a booted updatable host, driven by the resource
// update events as the resource manager fires them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/event_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/resource_update_events.hpp"
#include "shell/dialog_form.hpp"
#include "shell/game.hpp"
#include "shell/game_data_component.hpp"
#include "shell/procedure_splash.hpp"
#include "shell/procedure_update_resource.hpp"
#include "shell/procedure_update_resources.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using framework::LogLevel;
using test_support::BootFixture;

// A host on a carrier network whose chain is moved into the resource update
// by hand, 2 resources of 10,000,000 bytes to download.
class ResourceUpdateTest : public testing::Test {
 protected:
  // The two named values have to be in the state machine before the change of state, because the
  // procedure takes them out as it is entered. From then on the tests look at the procedure
  // through the pointer kept here.
  ResourceUpdateTest() : boot_(Carrier()) {
    boot_.Step(2);
    auto& fsm = *Brem::Game::Procedure->ProcedureFsm();
    fsm.SetInt32("UpdateResourceCount", 2);
    fsm.SetInt64("UpdateResourceTotalZipLength", 10000000);
    fsm.ChangeState<Brem::ProcedureUpdateResources>();
    procedure_ = Brem::Game::Procedure->GetProcedure<Brem::ProcedureUpdateResources>();
  }

  // The carrier network is what makes the procedure ask before it downloads, so each test starts
  // with that question open.
  static BootFixture::Setup Carrier() {
    BootFixture::Setup setup{"", false};
    setup.project = R"({"resource": {"mode": "Updatable"},
                        "application": {"internetReachability": "ReachableViaCarrierDataNetwork"}})";
    return setup;
  }

  // The name is set before fill runs, so fill adds the remaining members and could even change the
  // name. FireNow hands the event over within the call, which lets the tests check the result
  // without stepping the host.
  template <class Args>
  void Fire(const std::string& name, const std::function<void(Args&)>& fill = {}) const {
    auto args = std::make_shared<Args>();
    args->Name = name;
    if (fill) {
      fill(*args);
    }
    framework::GameEntry::GetComponent<framework::EventComponent>()->FireNow(std::any(), args);
  }

  // Gives the parameters only while the dialog can be seen. A form that was never made and one
  // that is hidden both give null.
  static std::shared_ptr<Brem::DialogParams> Dialog() {
    const Brem::DialogForm* form = Brem::Game::GameData->DialogUI().Get();
    return form != nullptr && form->GetGameObject().ActiveInHierarchy() ? form->Params() : nullptr;
  }

  // Needs mLoadingUI to be set. While the carrier question is open a test has to set it itself.
  std::string ProgressText() const { return procedure_->mLoadingUI->mDescriptionText->GetText(); }

  BootFixture boot_;
  Brem::ProcedureUpdateResources* procedure_ = nullptr;
};

TEST_F(ResourceUpdateTest, ACarrierNetworkAsksFirstWithTheSizeInKB) {
  const auto dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Mode, 2);
  EXPECT_EQ(dialog->Title, "Download over mobile data?");
  // 10,000,000 / 1024 is 9765.6, and the message shows it cut to 9765, not rounded up.
  EXPECT_EQ(dialog->Message, "The update needs 9765 KB of mobile data.");
  EXPECT_EQ(dialog->ConfirmText, "Update");
  EXPECT_EQ(dialog->CancelText, "Quit");
  // Nothing is downloaded while the question waits for an answer.
  EXPECT_FALSE(boot_.Log().Contains(LogLevel::Info, "Start update resources..."));
  // The named values are taken.
  EXPECT_FALSE(Brem::Game::Procedure->ProcedureFsm()->HasData("UpdateResourceCount"));
  EXPECT_EQ(procedure_->mUpdateTotalZipLength, 10000000);
}

TEST_F(ResourceUpdateTest, EntriesFollowTheEventsAndTheLoadingScreenShowsTheirSum) {
  using framework::ResourceUpdateChangedEventArgs;
  using framework::ResourceUpdateFailureEventArgs;
  using framework::ResourceUpdateStartEventArgs;
  using framework::ResourceUpdateSuccessEventArgs;
  // Events before the download started change the entries only.
  Fire<ResourceUpdateChangedEventArgs>("a");
  // A change for a name that has no entry yet is reported with a warning and not taken as a start.
  EXPECT_TRUE(boot_.Log().Contains(LogLevel::Warning, "Update resource 'a' is invalid."));
  Fire<ResourceUpdateStartEventArgs>("a");
  ASSERT_EQ(procedure_->mUpdateLengthData.size(), 1u);
  // Opened by hand, since the download has not begun and the progress text needs a screen to
  // appear on.
  procedure_->mLoadingUI = Brem::Game::GameData->OpenLoadingUI();

  Fire<ResourceUpdateChangedEventArgs>("a", [](auto& e) { e.CurrentLength = 5000; });
  // 5000 / 1024 gives 4.88 KB and 10,000,000 / 1048576 gives 9.54 MB. The 0/2 counts finished
  // resources, so a partial download raises the bytes only.
  EXPECT_EQ(ProgressText(), "Updating resources 0/2: 4.88 KB of 9.54 MB");

  boot_.Log().Clear();
  Fire<ResourceUpdateStartEventArgs>("a");  // again: counted from 0
  EXPECT_TRUE(boot_.Log().Contains(LogLevel::Warning, "Update resource 'a' is invalid."));
  EXPECT_EQ(ProgressText(), "Updating resources 0/2: 0 Bytes of 9.54 MB");

  // Success sets the entry to the final zip length, 6000, in place of the length counted so far,
  // and raises the number of finished resources to 1.
  Fire<ResourceUpdateSuccessEventArgs>("a", [](auto& e) { e.ZipLength = 6000; });
  // Scripts read the same entries.
  EXPECT_EQ(boot_.Eval<std::string>(R"(
    local procedure = Brem.Game.Procedure.CurrentProcedure
    local entry = procedure.mUpdateLengthData[0]
    return entry.Name .. " " .. entry.Length .. " " .. procedure.mUpdateSuccessCount .. " " ..
        Brem.ProcedureUpdateResources.GetByteLengthString(procedure.mUpdateTotalZipLength) .. " " ..
        Brem.ProcedureCheckVersion.GetPlatformPath())"),
            "a 6000 1 9.54 MB Windows");
  EXPECT_TRUE(boot_.Log().Contains(LogLevel::Info, "Update resource 'a' success."));
  EXPECT_EQ(ProgressText(), "Updating resources 1/2: 5.86 KB of 9.54 MB");

  // Builds a filler for failure events with a given retry number out of 3. Below 3 another try
  // follows; at 3 the resource has failed for good.
  const auto failure = [](int retry) {
    return [retry](ResourceUpdateFailureEventArgs& e) {
      e.DownloadUri = "https://packs/b.pack";
      e.ErrorMessage = "timeout";
      e.RetryCount = retry;
      e.TotalRetryCount = 3;
    };
  };
  Fire<ResourceUpdateStartEventArgs>("b");
  Fire<ResourceUpdateChangedEventArgs>("b", [](auto& e) { e.CurrentLength = 1024; });
  // The sum runs over finished and running entries: 6000 + 1024 = 7024 bytes, which is 6.86 KB.
  EXPECT_EQ(ProgressText(), "Updating resources 1/2: 6.86 KB of 9.54 MB");
  // A failure the manager retries drops the entry: the progress goes back.
  Fire<ResourceUpdateFailureEventArgs>("b", failure(1));
  EXPECT_TRUE(boot_.Log().Contains(
      LogLevel::Info,
      "Update resource 'b' failure from 'https://packs/b.pack' with error message 'timeout', retry count '1'."));
  // Only "a" is left. Dropping "b" takes its 1024 bytes out of the sum, so a second try does not
  // count them twice.
  EXPECT_EQ(procedure_->mUpdateLengthData.size(), 1u);
  EXPECT_EQ(ProgressText(), "Updating resources 1/2: 5.86 KB of 9.54 MB");
  // The carrier question is still open; out of retries the failure dialog
  // takes its place.
  Fire<ResourceUpdateFailureEventArgs>("b", failure(3));
  // The same message as before, but as a warning, since no further try follows.
  EXPECT_TRUE(boot_.Log().Contains(
      LogLevel::Warning,
      "Update resource 'b' failure from 'https://packs/b.pack' with error message 'timeout', retry count '3'."));
  const auto dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Title, "Update failed");
  // The text ends in a blank with nothing after it. The other update procedure puts the failure
  // message there, as the next test shows.
  EXPECT_EQ(dialog->Message, "The resources could not be updated. ");
  EXPECT_EQ(dialog->ConfirmText, "Retry");
  EXPECT_EQ(dialog->CancelText, "Quit");
  // Retry goes back to the splash, and leaves no retry behind.
  dialog->OnClickConfirm("");
  // The click alone does not have to change the state; it is checked after the procedure has had
  // one update.
  boot_.Step();
  EXPECT_NE(dynamic_cast<const Brem::ProcedureSplash*>(Brem::Game::Procedure->CurrentProcedure()), nullptr);
  EXPECT_FALSE(procedure_->mNeedRetry);
}

// The two updates share their failure handling but not their dialog: only
// the entrance's names the failure that ended it.
TEST_F(ResourceUpdateTest, OnlyTheEntranceUpdateNamesTheFailureInItsRetryDialog) {
  // One procedure, the way to get into it, and the message its dialog should show.
  struct Row {
    const char* procedure;
    std::function<void()> enter;
    const char* message;
  };
  const std::string failure =
      "Update resource 'b' failure from 'https://packs/b.pack' with error message 'timeout', retry count '3'.";
  const Row rows[] = {
      {"ProcedureUpdateResources", [] {}, "The resources could not be updated. "},
      {"ProcedureUpdateResource",
       [] { Brem::Game::Procedure->ProcedureFsm()->ChangeState<Brem::ProcedureUpdateResource>(); },
       "The resources could not be updated. Update resource 'b' failure from 'https://packs/b.pack' with error "
       "message 'timeout', retry count '3'."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.procedure);
    row.enter();
    // Stops the test if the change of state did not happen; otherwise the failure would be tested
    // on the wrong procedure.
    ASSERT_EQ(Brem::Game::Procedure->CurrentProcedure()->TypeName(), row.procedure);
    // RetryCount equals TotalRetryCount, so this first failure is already the last one. No start
    // event is needed before it.
    Fire<framework::ResourceUpdateFailureEventArgs>("b", [](auto& e) {
      e.DownloadUri = "https://packs/b.pack";
      e.ErrorMessage = "timeout";
      e.RetryCount = 3;
      e.TotalRetryCount = 3;
    });
    // Both procedures log the full failure. The rows differ only in what the player gets to read.
    EXPECT_TRUE(boot_.Log().Contains(LogLevel::Warning, failure));
    const auto dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Title, "Update failed");
    EXPECT_EQ(dialog->Message, row.message);
    // Both rows expect the same warning, so the log is emptied to keep the first one from
    // satisfying the second row.
    boot_.Log().Clear();
  }
}

}  // namespace
}  // namespace brem_test

// The version check of the boot chain against replies served over HTTP by
// the framework tests' web server: one folder per service host, whose
// game/resources/app file is the reply.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/base_component.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/version_list.hpp"
#include "sdk/ruz_data.hpp"
#include "sdk/sdk_helper.hpp"
#include "shell/dialog_form.hpp"
#include "shell/game.hpp"
#include "shell/game_data_component.hpp"
#include "shell/procedure_check_resources.hpp"
#include "shell/procedure_check_version.hpp"
#include "shell/procedure_preload.hpp"
#include "shell/procedure_update_version.hpp"
#include "tests/platform/framework/web_server_support.hpp"
#include "tests/shell/programs_support.hpp"
#include "tests/support/boot_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

using framework::LogLevel;
using test_support::BootFixture;

// Keeps a temporary folder and a web server over it. A test writes its replies into the folder,
// boots a host whose project names one of the server's addresses, and steps frames until a
// procedure or a dialog shows the outcome.
class VersionCheckTest : public testing::Test {
 protected:
  // Serves REPLY as the answer of service host NAME.
  void Serve(const std::string& name, const std::string& reply) const {
    root_.Write(name + "/game/resources/app", reply);
  }
  // Leaves out game/resources/app, which the client appends itself, as the logged CheckVersion
  // address shows.
  std::string Host(const std::string& name) const { return server_.Url("/tree/files/" + name); }
  // No test writes anything under packs, so a version list download from there fails. The update
  // cases rely on that failure.
  std::string Packs() const { return server_.Url("/tree/files/packs"); }

  // An updatable project asking service host NAME.
  static BootFixture::Setup Updatable(const std::string& host) {
    // The false turns editor mode off; with it on, the splash would go straight to the preload and
    // no version would be checked.
    BootFixture::Setup setup{"", false};
    // The test server speaks plain HTTP, so both the resource and the web request settings have to
    // allow it. HOST is pasted into the JSON unescaped and must hold no quotes or backslashes.
    setup.project = R"({"resource": {"mode": "Updatable", "allowPlainHttp": true},
                        "webRequest": {"allowPlainHttp": true},
                        "sdk": {"serviceHost": ")" + host + R"("}})";
    return setup;
  }

  // Steps frames, pausing for the network, until DONE holds (at most 10 s).
  static bool StepUntil(const BootFixture& boot, const std::function<bool()>& done) {
    // The limit counts the pauses alone, 2000 times 5 ms, so slow frames come on top. DONE is
    // asked before each step, which means a condition that already holds costs no frame.
    for (int i = 0; i < 2000; ++i) {
      if (done()) {
        return true;
      }
      boot.Step();
      ::usleep(5000);
    }
    // Asked once more so that the effect of the last step still counts.
    return done();
  }

  template <class T>
  static bool IsCurrent() {
    // A missing component gives false, so this can be polled at any point of the boot.
    const auto* procedures = framework::GameEntry::GetComponent<framework::ProcedureComponent>();
    return procedures != nullptr && dynamic_cast<const T*>(procedures->CurrentProcedure()) != nullptr;
  }

  // The dialog on screen, or none.
  static std::shared_ptr<Brem::DialogParams> Dialog() {
    // Any link may still be missing early in the boot. A form that is inactive counts as no
    // dialog, so the parameters of one already closed are not taken for a new one. The shared
    // pointer lets a caller go on using them after a click.
    const Brem::GameDataComponent* data = Brem::Game::GameData.Get();
    const Brem::DialogForm* form = data != nullptr ? data->DialogUI().Get() : nullptr;
    return form != nullptr && form->GetGameObject().ActiveInHierarchy() ? form->Params() : nullptr;
  }

  // The log, for failure messages.
  static std::string LogText(const BootFixture& boot) {
    std::string text;
    // The cast is there because the helper takes a const fixture; the records are only read.
    for (const auto& record : const_cast<BootFixture&>(boot).Log().Records()) {
      text += record.message + "\n";
    }
    return text;
  }

  // True when a record of LEVEL is exactly LINE.
  static bool HasLine(const BootFixture& boot, LogLevel level, const std::string& line) {
    // Compares the whole message, where the log's Contains is also given mere fragments in these
    // tests. Use this one when the exact wording matters.
    for (const auto& record : const_cast<BootFixture&>(boot).Log().Records()) {
      if (record.level == level && record.message == line) {
        return true;
      }
    }
    return false;
  }

  // Must stay declared before the server, whose initialiser uses its path. Members are destroyed
  // in reverse order, so the server also goes before its folder.
  test_support::TempFolder root_;
  framework_test::WebTestServer server_{root_.Path()};
};

// EXTRA lands just before the closing brace, so it must be empty or begin with a comma. G and R
// are the game and resource versions that decide the way on; the four version list figures are
// merely values other than -1.
std::string Reply(int g, int r, const std::string& packs, const std::string& extra = "") {
  return R"({"GameUpdateUrl": ")" + packs + R"(", "InternalGameVersion": )" + std::to_string(g) +
         R"(, "InternalResourceVersion": )" + std::to_string(r) +
         R"(, "VersionListLength": 11, "VersionListHashCode": 12, "VersionListZipLength": 13,
            "VersionListZipHashCode": 14)" +
         extra + "}";
}

// Each row serves one reply, waits until the chain leaves the check or shows a dialog, then
// compares the log, the events and the dialog with the expected way.
TEST_F(VersionCheckTest, TheInternalVersionsOfTheReplyPickTheWayOn) {
  enum class Way { UpdateVersion, CheckResources, Unconfigured };
  const struct {
    const char* name;
    int g;
    int r;
    bool stored_list;  // an installed version list of resource version 7
    Way way;
  } cases[] = {
      {"g -1 asks for the local list", -1, 9, false, Way::UpdateVersion},
      {"g 1 with r 0 as well", 1, 0, false, Way::UpdateVersion},
      {"r 0 otherwise: not configured", 5, 0, false, Way::Unconfigured},
      {"no stored list", 3, 7, false, Way::UpdateVersion},
      {"stored list current", 3, 7, true, Way::CheckResources},
      {"g 2 forces the update", 2, 7, true, Way::UpdateVersion},
  };
  int index = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A host of its own for each row, so no reply overwrites an earlier one.
    const std::string host = "host" + std::to_string(index++);
    Serve(host, Reply(row.g, row.r, Packs()));
    BootFixture boot(Updatable(Host(host)));
    if (row.stored_list) {
      framework::VersionList list;
      // Equal to the r of the rows that store a list. With g 3 that leaves nothing to update; with
      // g 2 the update has to come from g alone.
      list.internal_resource_version = 7;
      const base::Bytes bytes = framework::EncodeVersionList(list);
      boot.Write("Persistent/Resources/version_list.dat", std::string(bytes.begin(), bytes.end()));
    }
    // Built before the first step, so that the update-start report cannot be missed.
    framework_test::WebEventLog reports(*framework::GameEntry::GetComponent<framework::EventComponent>());
    // Outlives the wait to tell its two endings apart: it stays false when a dialog, not a change
    // of procedure, ended it.
    bool left_check = false;
    ASSERT_TRUE(StepUntil(boot, [&] {
      left_check = left_check || IsCurrent<Brem::ProcedureUpdateVersion>() ||
                   IsCurrent<Brem::ProcedureCheckResources>() || IsCurrent<Brem::ProcedurePreload>();
      return left_check || Dialog() != nullptr;
    })) << LogText(boot);
    // The address of the packs is set before the versions are looked at.
    EXPECT_EQ(framework::GameEntry::GetComponent<framework::ResourceComponent>()->UpdatePrefixUri(),
              Packs() + "/Windows")
        << LogText(boot);
    // The request reports the version of the installed list, before the reply decides anything.
    const std::string local_version = row.stored_list ? "7" : "0";
    EXPECT_TRUE(HasLine(boot, LogLevel::Warning,
                        "CheckVersion:" + Host(host) + "/game/resources/app, name:test, resversion:" + local_version))
        << LogText(boot);
    const auto* base = framework::GameEntry::GetComponent<framework::BaseComponent>();
    EXPECT_TRUE(HasLine(boot, LogLevel::Info,
                        "Latest game version is ' (" + std::to_string(row.g) + "):" + std::to_string(row.r) +
                            "', local game version is '" + base->GameVersion() + " (" +
                            std::to_string(base->InternalGameVersion()) + "):" + local_version + "'."))
        << LogText(boot);
    switch (row.way) {
      case Way::Unconfigured: {
        EXPECT_FALSE(left_check);
        const auto dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Mode, 1);
        EXPECT_EQ(dialog->Title, "Network error");
        EXPECT_EQ(dialog->Message, "Something went wrong: 游戏没有配置资源版本");
        EXPECT_EQ(dialog->ConfirmText, "Retry");
        break;
      }
      case Way::UpdateVersion:
      case Way::CheckResources: {
        ASSERT_TRUE(left_check);
        // The update-start report tells which way the chain went.
        ASSERT_TRUE(StepUntil(boot, [&] {
          // The pointer form of any_cast gives null for other types, so entries carrying different
          // user data are passed over instead of throwing.
          for (const auto& entry : reports.Entries()) {
            if (const auto* data = std::any_cast<RuzData>(&entry.user_data); data && data->step == 2) {
              return true;
            }
          }
          return false;
        }));
        // Starts at 0, which is neither expected value, so a report without a proper state fails.
        // If several reports match, the last one counts.
        int state = 0;
        for (const auto& entry : reports.Entries()) {
          if (const auto* data = std::any_cast<RuzData>(&entry.user_data); data && data->step == 2) {
            state = data->resource_update_state;
          }
        }
        EXPECT_EQ(state, row.way == Way::UpdateVersion ? -1 : 3);
        if (row.way == Way::UpdateVersion) {
          // All four -1 read the stored list, of which there is none here;
          // the reply's figures download it.
          const bool local = row.g == -1 || (row.g == 1 && row.r == 0);
          // The update is bound to fail in every such row: the local way finds no stored list, and
          // the download finds nothing under packs. The dialog marks that point.
          ASSERT_TRUE(StepUntil(boot, [&] { return Dialog() != nullptr; })) << LogText(boot);
          EXPECT_EQ(boot.Log().Contains(LogLevel::Warning, "no version list is stored"), local) << LogText(boot);
          // The line as it stands, without the closing quote after the error;
          // the dialog carries the same error.
          const std::string prefix = "Something went wrong: ";
          // Cutting the prefix off the dialog's message leaves the bare error, which is then put
          // into the expected log line. The test thus needs no knowledge of the error's wording.
          const std::string message = Dialog()->Message;
          ASSERT_TRUE(message.starts_with(prefix)) << message;
          // The local way downloads nothing, so its log line names an empty address.
          const std::string uri = local ? "" : Packs() + "/Windows/version_list.dat";
          EXPECT_TRUE(HasLine(boot, LogLevel::Warning,
                              "获取version list文件失败,Update latest version list from '" + uri +
                                  "' failure, error message '" + message.substr(prefix.size()) + "."))
              << LogText(boot);
        }
        break;
      }
    }
  }
}

// With g -1 the reply is also usable without its redirect: when it names the host already in use,
// the chain goes on to the local version list.
std::string RedirectTo(const std::string& host, const std::string& packs) {
  return Reply(-1, 1, packs, R"(, "LatestGameVersion": ")" + host + "\"");
}

// Each row is a chain of hosts in which reply N is served by host N, so the hosts asked can be
// read from the log.
TEST_F(VersionCheckTest, RedirectsAreFollowedUpToThreeTimesAndNeverToTheSameHostOrABadOne) {
  const struct {
    const char* name;
    // The replies of the hosts r0, r1, ... (a "{host N}" is that host's URL).
    std::vector<std::string> replies;
    // In the row "a fourth", hosts 0 to 3 are asked, which uses up three redirects; host 3 then
    // points to host 4, which must be refused without being asked.
    int asked;             // hosts asked, from r0 on
    const char* refusal;   // the text of the failure dialog, or none for the local version list
  } cases[] = {
      {"to a second host", {"{host 1}", "local"}, 2, nullptr},
      {"to the host in use: the reply is used as it is", {"{host 0}"}, 1, nullptr},
      {"three redirects", {"{host 1}", "{host 2}", "{host 3}", "local"}, 4, nullptr},
      {"a fourth", {"{host 1}", "{host 2}", "{host 3}", "{host 4}", "local"}, 4,
       "the version service redirected more than 3 times"},
      {"not http", {"ftp://127.0.0.1/x"}, 1, "is not http(s)"},
      {"a control character", {"http://127.0.0.1/x\\u0007"}, 1, "control character"},
  };
  int index = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Keeps the hosts of different rows apart, as in redirect0-1 and redirect2-1.
    const std::string prefix = "redirect" + std::to_string(index++) + "-";
    for (std::size_t i = 0; i < row.replies.size(); ++i) {
      std::string reply = row.replies[i];
      if (reply == "local") {
        reply = Reply(-1, 1, Packs());
      } else if (reply.starts_with("{host ")) {
        // Takes the number out of the braces: "{host 3}" has 8 characters, so one character is
        // read from position 6, giving "3".
        reply = RedirectTo(Host(prefix + reply.substr(6, reply.size() - 7)), Packs());
      } else {
        // Any other text goes into the reply as it stands. The doubled backslash in the table puts
        // a JSON escape there, which becomes a control character only when the reply is parsed.
        reply = RedirectTo(reply, Packs());
      }
      Serve(prefix + std::to_string(i), reply);
    }
    BootFixture boot(Updatable(Host(prefix + "0")));
    ASSERT_TRUE(StepUntil(boot, [] { return IsCurrent<Brem::ProcedureUpdateVersion>() || Dialog() != nullptr; }))
        << LogText(boot);
    // Six covers every host of the longest row and one beyond, so hosts that must not be asked are
    // checked as well.
    for (int i = 0; i < 6; ++i) {
      const std::string asked = "CheckVersion:" + Host(prefix + std::to_string(i)) + "/game/resources/app";
      EXPECT_EQ(boot.Log().Contains(LogLevel::Warning, asked), i < row.asked) << asked << "\n" << LogText(boot);
    }
    if (row.refusal == nullptr) {
      EXPECT_TRUE(IsCurrent<Brem::ProcedureUpdateVersion>()) << LogText(boot) << (Dialog() ? Dialog()->Message : "");
      // The last host followed is remembered: after three redirects, host 3. The second row
      // expects an empty text right after the first ended on host 1, so a redirect must not
      // outlast its boot.
      EXPECT_EQ(SDKHelper::RedirectorServerHost(), row.asked > 1 ? Host(prefix + std::to_string(row.asked - 1))
                                                                       : "");
    } else {
      const auto dialog = Dialog();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->Title, "Network error");
      EXPECT_NE(dialog->Message.find(row.refusal), std::string::npos) << dialog->Message << LogText(boot);
      EXPECT_TRUE(IsCurrent<Brem::ProcedureCheckVersion>());
      // Retry asks the host in use again (the last redirect stays); the
      // redirects already followed still count.
      const std::string current = SDKHelper::getServerHost();
      // Without this, the lines of the first attempt would satisfy the wait at once.
      boot.Log().Clear();
      dialog->OnClickConfirm("");
      ASSERT_TRUE(StepUntil(boot, [&] {
        return boot.Log().Contains(LogLevel::Warning, "CheckVersion:" + current + "/") &&
               boot.Log().Contains(LogLevel::Error, "Check version failure: ");
      })) << LogText(boot);
    }
  }
}

// A truncated reply must offer a retry, and a forced update must hold the chain whatever its
// button does.
TEST_F(VersionCheckTest, AReplyThatDoesNotParseAndAForcedUpdateLeaveTheUserAWayOn) {
  Serve("garbled", "{\"InternalGameVersion\": ");
  {
    BootFixture boot(Updatable(Host("garbled")));
    ASSERT_TRUE(StepUntil(boot, [] { return Dialog() != nullptr; })) << LogText(boot);
    EXPECT_TRUE(boot.Log().Contains(LogLevel::Error, "Parse VersionInfo failure.")) << LogText(boot);
    const auto dialog = Dialog();
    EXPECT_EQ(dialog->Mode, 1);
    EXPECT_EQ(dialog->Title, "Network error");
    EXPECT_EQ(dialog->ConfirmText, "Retry");
    EXPECT_TRUE(IsCurrent<Brem::ProcedureCheckVersion>());
  }
  const struct {
    const char* name;
    const char* url;
    const char* logged;  // the warning, or the error of a refused URL
  } cases[] = {
      {"https page", "https://store.example/app", "update app url:https://store.example/app"},
      {"no page: the button only closes the dialog", "", nullptr},
      {"a page that is no web address", "file:///etc/passwd", "update app url refused"},
  };
  int index = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string host = "forced" + std::to_string(index++);
    // By its versions, 3 and 7 with no stored list, this reply would lead to the update procedure,
    // so only ForceGameUpdate keeps the chain here.
    Serve(host, Reply(3, 7, Packs(), R"(, "ForceGameUpdate": true, "AndroidAppUrl": ")" + std::string(row.url) +
                                         "\""));
    BootFixture boot(Updatable(Host(host)));
    ASSERT_TRUE(StepUntil(boot, [] { return Dialog() != nullptr; })) << LogText(boot);
    const auto dialog = Dialog();
    EXPECT_EQ(dialog->Mode, 2);
    EXPECT_EQ(dialog->Title, "Update required");
    EXPECT_EQ(dialog->CancelText, "Quit");
    // The check itself logs its request as a warning, which would spoil the count of zero expected
    // when there is no page.
    boot.Log().Clear();
    dialog->OnClickConfirm("");
    // Gives whatever the click set off a few frames to show in the log.
    boot.Step(3);
    if (row.logged == nullptr) {
      EXPECT_EQ(boot.Log().Count(LogLevel::Warning) + boot.Log().Count(LogLevel::Error), 0u) << LogText(boot);
    } else {
      EXPECT_TRUE(boot.Log().Contains(LogLevel::Warning, row.logged) ||
                  boot.Log().Contains(LogLevel::Error, row.logged))
          << LogText(boot);
    }
    // The chain never goes on after a forced update.
    EXPECT_TRUE(IsCurrent<Brem::ProcedureCheckVersion>());
  }
}

// Runs the real program against the web server of this test, which keeps serving from the test
// process meanwhile.
TEST_F(VersionCheckTest, BremhostExitsNonZeroAfterAFailureDialogsQuit) {
  // The same g 5 and r 0 that the table of ways above lists as not configured, so the dialog is
  // certain to come.
  Serve("unconfigured", Reply(5, 0, Packs()));
  // A separate program cannot use the fixture's setup, so the same settings are written to a
  // project file.
  root_.Write("game/project.json", R"({"base": {"editorResourceMode": false},
      "resource": {"mode": "Updatable", "allowPlainHttp": true}, "webRequest": {"allowPlainHttp": true},
      "sdk": {"serviceHost": ")" + Host("unconfigured") + R"("}})");
  // The frame limit bounds the run: 500 steps of 0.02 make 10 in all.
  const Outcome outcome =
      RunProgram("bremhost " + (root_.Path() / "game").string() + " --step 0.02 --frames 500 --answer 1");
  // Status 1 alone could come from some other failure; the two texts below tie it to this dialog
  // and to the quit that follows it.
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("Something went wrong: 游戏没有配置资源版本"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("bremhost: the version service has no resource version configured; quitting"),
            std::string::npos)
      << outcome.output;
}

}  // namespace
}  // namespace brem_test

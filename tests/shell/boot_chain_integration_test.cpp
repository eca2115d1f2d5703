// The boot chain end to end: bremhost runs a fresh project per scenario against
// the test version service and the pack server on 127.0.0.1, which the
// fixture starts once for the whole table, with packs built by brempack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/platform/framework/web_server_support.hpp"
#include "tests/shell/programs_support.hpp"
#include "tests/shell/version_service_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What the packs' main script prints once the chain has reached it.
constexpr const char* kReached = "chain reached ClientInit";

// The servers and the published builds every scenario shares. Builds: v1 and
// v2 differ in their script, and v2 adds a large resource; "broken" has v1's
// list but no packs.
class Peers {
 public:
  // Publishes all builds first and only then starts the pack servers over the finished site
  // folder. A failing brempack run throws out of here, which leaves the suite without peers.
  Peers() {
    Publish("v1");
    Publish("v2");
    // The list is v1's, so the version check and the list's download succeed and only the packs
    // are absent. That is what sends an update into its retries.
    fs::create_directories(Published("broken"));
    for (const char* file : {"version_list.dat", "version.json"}) {
      fs::copy_file(Published("v1") / file, Published("broken") / file);
    }
    packs_ = std::make_unique<framework_test::WebTestServer>(site_.Path());
    first_pack_only_ = std::make_unique<framework_test::WebTestServer>(site_.Path());
  }

  const VersionService& Service() const { return service_; }
  const VersionService& SecondService() const { return second_service_; }
  fs::path Published(const std::string& build) const { return site_ / build / "Windows"; }
  // The GameUpdateUrl of BUILD served by the pack server in MODE. The server
  // counts the packs it answered in "one-pack" mode, so that mode has a
  // server of its own, for one scenario.
  std::string UpdateUrl(const std::string& build, const std::string& mode = "files") const {
    // The mode is also the path segment after /tree/: v1 in mode "files" is /tree/files/v1.
    return (mode == "one-pack" ? first_pack_only_ : packs_)->Url("/tree/" + mode + "/" + build);
  }
  // A reply of KIND over the figures of BUILD's version list.
  json Reply(const std::string& kind, const std::string& build, const std::string& mode = "files") const {
    // Returns a plain object that a scenario may still change before it scripts it, for example to
    // replace kind or set.GameUpdateUrl. The file is the version.json that brempack wrote for the
    // build.
    return {{"kind", kind},
            {"file", (Published(build) / "version.json").string()},
            {"set", {{"GameUpdateUrl", UpdateUrl(build, mode)}, {"InternalGameVersion", 3}}}};
  }

 private:
  // A sealed script bundle as the asset Lua/game_lua/brem_lua/main.lua and a
  // text asset, packed by `brempack resources` below the site.
  void Publish(const std::string& build) {
    const fs::path work = site_ / ("work-" + build);
    // The script prints its build and quits, so a run that reaches it ends by itself and its
    // output tells which build was installed.
    site_.Write("work-" + build + "/scripts/game_lua/brem_lua/main.lua",
                "function ClientInit() print('" + std::string(kReached) + " " + build + "') Brem.Game.Quit() end\n");
    // Identical in both builds, so an update from v1 to v2 fetches two resources, the script and
    // noise.bin, and not all three.
    site_.Write("work-" + build + "/assets/Texts/readme.txt", "the same in every build");
    if (build == "v2") {
      // Bytes that do not compress, so that their download spans frames.
      std::string noise(3 << 20, '\0');
      // A fixed seed gives the same bytes each time, which the exact sizes expected by the
      // scenarios depend on.
      std::uint32_t state = 12345;
      for (char& byte : noise) {
        // The product wraps modulo 2^32, which is well defined for unsigned types. The top byte is
        // used because the low bits of such a generator repeat after short periods and would
        // compress.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
      }
      site_.Write("work-v2/assets/Media/noise.bin", noise);
    }
    fs::create_directories(work / "assets/Lua/game_lua/brem_lua");
    // The bundle is written into the asset tree that the next command packs, so it has to come
    // first to end up in the packs.
    const Outcome bundle = RunProgram("brempack bundle " + (work / "scripts").string() + " -o " +
                                      (work / "assets/Lua/game_lua/brem_lua/main.lua").string() + " --seal");
    if (bundle.status != 0) {
      throw std::runtime_error("brempack bundle: " + bundle.output);
    }
    // The build's number becomes its resource version; the restart after a kill later reports it
    // as resversion:1 for v1.
    const Outcome packed = RunProgram("brempack resources " + (work / "assets").string() + " -o " +
                                      Published(build).string() + " --version " + (build == "v2" ? "2" : "1"));
    if (packed.status != 0) {
      throw std::runtime_error("brempack resources: " + packed.output);
    }
  }

  // Declared before the servers that read from it, so it is destroyed after them.
  test_support::TempFolder site_;
  VersionService service_;
  VersionService second_service_;
  std::unique_ptr<framework_test::WebTestServer> packs_;
  std::unique_ptr<framework_test::WebTestServer> first_pack_only_;
};

// One start of bremhost and what it must show. The rows fill this with designated initialisers,
// which have to follow the order of declaration, so moving a member can break the table below.
struct ChainRun {
  std::string answers = {};  // --answer LIST; empty for none
  // The expected exit status; not compared for a killed run.
  int status = 0;
  std::vector<std::string> lines = {};    // each appears in the output
  std::vector<std::string> missing = {};  // none of these does
  // Bounds a run whose script is never reached and so never quits, as in the forced update, which
  // sets a lower limit.
  int frames = 200000;
  // Killed once it installed one pack, instead of running to its end.
  bool killed_after_one_pack = false;
  // Members merged over the row's project for this run alone.
  std::function<json(const Peers&)> project = {};
  // Whole lines of the output, each present.
  std::vector<std::string> exact_lines = {};
  // Variables set for bremhost ("NAME=value ...").
  std::string environment = {};
};

// One row of the table: a project, the replies scripted for it, and runs that share a project
// folder, so a later run finds what an earlier one stored. The name is also the test's name and
// the key that keeps its hosts and requests apart from those of other rows on the shared services.
struct Scenario {
  std::string name;
  // Members merged over the updatable-mode project, given the row's host.
  std::function<json(const Peers&, const std::string& host)> project;
  // The replies of the first and the second service, given the row's hosts.
  std::function<json(const Peers&, const std::string& host, const std::string& second_host)> replies;
  // Empty for rows that do not use the second service. Runs checks this first, since calling an
  // empty std::function throws.
  std::function<json(const Peers&)> second_replies = {};
  std::vector<ChainRun> runs = {};
  // The version requests the first and the second service got.
  std::size_t requests = 1;
  // Checked even when left at 0, so an unexpected visit to the second service fails the row.
  std::size_t second_requests = 0;
  // Fields of the first request, as the service decoded them.
  std::vector<std::pair<std::string, std::string>> fields = {};
  // Fills the project folder before the first run.
  std::function<void(const Peers&, const fs::path& folder)> prepare = {};
};

// Googletest finds this by argument-dependent lookup, so it has to stay in Scenario's namespace;
// without it a failing row would be printed as raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// The project that each row starts from. updateRetryCount 2 shows up as the retry counts '1' and
// '2' of the row with missing packs, and the device, name and sdk values come back as the request
// fields that FirstInstall checks.
json UpdatableProject(const std::string& host) {
  return {{"format", 1},
          {"name", "chain"},
          {"device", {{"id", "chain-device"}}},
          {"base", {{"editorResourceMode", false}}},
          {"resource", {{"mode", "Updatable"}, {"allowPlainHttp", true}, {"updateRetryCount", 2}}},
          {"webRequest", {{"allowPlainHttp", true}, {"timeout", 10}}},
          {"sdk", {{"serviceHost", host}, {"channel", "yol"}, {"subChannel", "mark 7"}}}};
}

// An empty object and not a null value: merge_patch replaces its target with a patch that is no
// object, so null would wipe out the project.
json NoChange(const Peers&, const std::string&) { return json::object(); }
json NoReplies(const Peers&, const std::string&, const std::string&) { return json::array(); }
std::string Reached(const std::string& build) { return std::string(kReached) + " " + build; }

// Shares one set of servers and builds among all rows, since making them runs brempack several
// times.
class BootChainTest : public testing::TestWithParam<Scenario> {
 protected:
  static void SetUpTestSuite() {
    try {
      // An exception is kept as text, so that each row can fail with its cause. The assignment
      // does not happen then, and peers_ stays null.
      peers_ = new Peers();
    } catch (const std::exception& error) {
      setup_error_ = error.what();
    }
  }
  static void TearDownTestSuite() {
    delete peers_;
    peers_ = nullptr;
  }

  static Outcome RunOnce(const fs::path& folder, const ChainRun& run) {
    // A run that is to be killed gets 100,000,000 frames, so that it is still going when the
    // signal comes.
    std::string bremhost = "bremhost " + folder.string() + " --step 0.02 --frames " +
                           std::to_string(run.killed_after_one_pack ? 100000000 : run.frames);
    if (!run.answers.empty()) {
      bremhost += " --answer " + run.answers;
    }
    // The assignments have to stand before the program's path, hence the command written out with
    // app/. This returns ahead of the kill branch, so a run may set environment or
    // killed_after_one_pack, but not both.
    if (!run.environment.empty()) {
      return RunCommand(run.environment + " app/" + bremhost);
    }
    if (!run.killed_after_one_pack) {
      return RunProgram(bremhost);
    }
    const std::string log = (folder / "killed.log").string();
    const std::string packs = (folder / "Persistent/Resources/Packs").string();
    // The shell runs bremhost in the background and looks for a pack every 0.05 seconds, at most
    // 400 times, which is about 20 seconds. After another 0.3 seconds it kills and reaps the
    // process. The log is printed last, so the caller can search the output as it does for any
    // other run.
    Outcome killed = RunProgram(bremhost + " >" + log + " 2>&1 & pid=$!; i=0; while ! ls " + packs +
                                "/*.pack >/dev/null 2>&1 && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; " +
                                "sleep 0.3; kill -KILL $pid; wait $pid; echo \"ended with $?\"; cat " + log);
    // A shell reports a process ended by a signal as 128 plus the signal's number, so 137 means
    // SIGKILL (9) and shows that bremhost had not ended by itself. It does not prove that a pack
    // came, because the loop also gives up in the end; the next run's count of '1' does.
    EXPECT_NE(killed.output.find("ended with 137"), std::string::npos) << killed.output;
    return killed;
  }

  static Peers* peers_;
  static std::string setup_error_;
};

Peers* BootChainTest::peers_ = nullptr;
std::string BootChainTest::setup_error_;

// Plays one row: scripts the services, prepares the folder, makes the runs in turn and checks the
// output of each, then compares the requests counted over all runs.
TEST_P(BootChainTest, Runs) {
  const Scenario& row = GetParam();
  // Has to stop the test, because the next line dereferences peers_.
  ASSERT_NE(peers_, nullptr) << "the servers or packs could not be made: " << setup_error_;
  const Peers& p = *peers_;
  const test_support::TempFolder folder;
  // The hosts are derived from the row's name, so the rows can share two services without taking
  // each other's replies.
  const std::string host = p.Service().Host(row.name);
  const std::string second_host = p.SecondService().Host(row.name);
  p.Service().Script(row.name, row.replies(p, host, second_host));
  if (row.second_replies) {
    p.SecondService().Script(row.name, row.second_replies(p));
  }
  json project = UpdatableProject(host);
  // Merges member by member: {"resource": {"mode": "Package"}} changes the mode and keeps
  // allowPlainHttp and updateRetryCount.
  project.merge_patch(row.project(p, host));
  if (row.prepare) {
    row.prepare(p, folder.Path());
  }
  for (std::size_t i = 0; i < row.runs.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    const ChainRun& run = row.runs[i];
    if (run.project) {
      // A copy, so the change ends with this run and the next one starts from the row's project
      // again. Only project.json is rewritten between runs; the rest of the folder stays.
      json run_project = project;
      run_project.merge_patch(run.project(p));
      folder.Write("project.json", run_project.dump(2));
    } else {
      folder.Write("project.json", project.dump(2));
    }
    const Outcome outcome = RunOnce(folder.Path(), run);
    // For a killed run the status is that of the shell's last command, cat, and says nothing about
    // bremhost.
    if (!run.killed_after_one_pack) {
      EXPECT_EQ(outcome.status, run.status) << outcome.output;
    }
    for (const std::string& line : run.lines) {
      // Matches anywhere in the output: the order is not checked, and a text may be just the start
      // of a line, as "Updating resources 0/2: " is.
      EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    }
    // A whole line is sought between two newlines; the added one lets the very first line match
    // too.
    const std::string output = "\n" + outcome.output;
    for (const std::string& line : run.exact_lines) {
      EXPECT_NE(output.find("\n" + line + "\n"), std::string::npos) << line << "\n" << outcome.output;
    }
    for (const std::string& line : run.missing) {
      EXPECT_EQ(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    }
  }
  // Counted over all runs, so a run that should not ask the service would show up as one request
  // too many.
  const auto requests = p.Service().Requests(row.name);
  EXPECT_EQ(requests.size(), row.requests);
  EXPECT_EQ(p.SecondService().Requests(row.name).size(), row.second_requests);
  for (const auto& [name, value] : row.fields) {
    ASSERT_FALSE(requests.empty());
    const auto found = std::find_if(requests[0].begin(), requests[0].end(),
                                    [&name](const auto& field) { return field.first == name; });
    ASSERT_NE(found, requests[0].end()) << name;
    EXPECT_EQ(found->second, value) << name;
  }
}

std::vector<Scenario> Scenarios() {
  return {
      {.name = "EditorModeRunsToClientInit",
       .project = [](const Peers&, const std::string&) { return json{{"base", {{"editorResourceMode", true}}}}; },
       .replies = NoReplies,
       .runs = {{.lines = {Reached("editor")}, .missing = {"CheckVersion:"}}},
       .requests = 0,
       .prepare =
           [](const Peers&, const fs::path& folder) {
             // The loose script has the same path below Lua as the bundle that Publish packs. No
             // pack or service is involved, and zero requests are expected.
             fs::create_directories(folder / "Product/Lua/game_lua/brem_lua");
             std::ofstream(folder / "Product/Lua/game_lua/brem_lua/main.lua")
                 << "function ClientInit() print('" << Reached("editor") << "') Brem.Game.Quit() end\n";
           }},
      {.name = "PackageModeRunsTheSealedBundleInTheShippedPacks",
       .project = [](const Peers&, const std::string&) { return json{{"resource", {{"mode", "Package"}}}}; },
       .replies = NoReplies,
       .runs = {{.lines = {"Package resource mode detected.", Reached("v1")}, .missing = {"CheckVersion:"}}},
       .requests = 0,
       .prepare =
           [](const Peers& p, const fs::path& folder) {
             // Copies the published build whole, so its list and its packs arrive together.
             fs::copy(p.Published("v1"), folder / "StreamingAssets", fs::copy_options::recursive);
           }},
      {.name = "FirstInstall",
       .project = NoChange,
       .replies = [](const Peers& p, const std::string&,
                     const std::string&) { return json::array({p.Reply("resources", "v1")}); },
       .runs = {{.lines = {"Check resources complete, '2' resources need to update",
                           "Update resources complete with no errors.", Reached("v1")}}},
       .fields = {{"DeviceId", "chain-device"},
                  {"name", "chain"},
                  {"Platform", "Windows"},
                  {"channel", "yol"},
                  {"putOnMark", "mark 7"},
                  {"UseWifi", "True"},
                  {"ScreenResolution", "1920 x 1080 @ 60Hz"}}},
      {.name = "ResourceUpdateShowsItsProgress",
       .project = NoChange,
       .replies =
           [](const Peers& p, const std::string&, const std::string&) {
             // One reply for each run; the second run starts with v1 installed. Its download of
             // 3,146,903 bytes is 3.001 times 1,048,576, shown as 3.00 MB.
             return json::array({p.Reply("resources", "v1"), p.Reply("resources", "v2")});
           },
       .runs = {{.lines = {Reached("v1")}},
                {.answers = "1",
                 .lines = {"Check resources complete, '2' resources need to update", "Updating resources 0/2: ",
                           "Updating resources 0/2: 3.00 MB of 3.00 MB", Reached("v2")}}},
       .requests = 2},
      {.name = "RedirectToASecondServiceHost",
       .project = NoChange,
       .replies =
           [](const Peers&, const std::string&, const std::string& second_host) {
             // The first reply names only the other host. The pack address comes from the second
             // service, and each service must see exactly one request.
             return json::array({{{"kind", "redirect"}, {"host", second_host}}});
           },
       .second_replies = [](const Peers& p) { return json::array({p.Reply("resources", "v1")}); },
       .runs = {{.lines = {Reached("v1")}}},
       .requests = 1,
       .second_requests = 1},
      {.name = "ARedirectToItselfIsUsedAsIs",
       .project = NoChange,
       .replies =
           [](const Peers& p, const std::string& host, const std::string&) {
             // The reply redirects to the very host that was asked, but carries v1's figures as
             // well. The chain has to go on with these; asking again would exceed the default of
             // one request.
             json reply = p.Reply("resources", "v1");
             reply["kind"] = "redirect";
             reply["host"] = host;
             return json::array({reply});
           },
       .runs = {{.lines = {Reached("v1")}}}},
      {.name = "ForcedUpdateOpensTheConfiguredUrl",
       .project = NoChange,
       .replies =
           [](const Peers& p, const std::string&, const std::string&) {
             // The address must appear both in the chain's own line and in the host's OpenURL
             // line, and the packs' script must not be reached.
             json reply = p.Reply("resources", "v1");
             reply["kind"] = "force";
             reply["url"] = "https://store.example/brem?app=1";
             return json::array({reply});
           },
       .runs = {{.answers = "1",
                 .lines = {"Update required", "update app url:https://store.example/brem?app=1",
                           "OpenURL: https://store.example/brem?app=1"},
                 .missing = {kReached},
                 .frames = 20000}}},
      {.name = "UnconfiguredResourceVersionQuits",
       .project = NoChange,
       .replies =
           [](const Peers& p, const std::string&, const std::string&) {
             // The figures are v1's usable ones, so the kind alone is what stops the chain.
             json reply = p.Reply("resources", "v1");
             reply["kind"] = "unconfigured";
             return json::array({reply});
           },
       .runs = {{.answers = "1",
                 .status = 1,
                 .lines = {"Something went wrong: 游戏没有配置资源版本"},
                 .missing = {kReached}}}},
      {.name = "VersionListFailureRetriesTheVersionCheck",
       .project = NoChange,
       .replies =
           [](const Peers& p, const std::string&, const std::string&) {
             // No build "absent" is published, so the version check passes and the list's download
             // fails. The retry goes back to the version check, which takes the second reply;
             // hence two requests.
             json absent = p.Reply("resources", "v1");
             absent["set"]["GameUpdateUrl"] = p.UpdateUrl("absent");
             return json::array({absent, p.Reply("resources", "v1")});
           },
       .runs = {{.answers = "1",
                 .lines = {"获取version list文件失败,Update latest version list from '", "Network error",
                           Reached("v1")}}},
       .requests = 2},
      {.name = "ResourceFailureExhaustsItsRetriesThenTheDialogQuits",
       .project = NoChange,
       .replies = [](const Peers& p, const std::string&,
                     const std::string&) { return json::array({p.Reply("resources", "broken")}); },
       .runs = {{.answers = "1,2",
                 .status = 1,
                 .lines = {"retry count '1'.", "retry count '2'.", "Update failed"},
                 .missing = {kReached}}},
       .requests = 2},
      {.name = "CarrierNetworkAsksWithTheSize",
       .project =
           [](const Peers&, const std::string&) {
             // The setting shows in two places: the request says UseWifi "False", and a dialog
             // asks before the download. 3,146,903 / 1024 is 3073.1, shown as 3073 KB.
             return json{{"application", {{"internetReachability", "ReachableViaCarrierDataNetwork"}}}};
           },
       .replies = [](const Peers& p, const std::string&,
                     const std::string&) { return json::array({p.Reply("resources", "v2")}); },
       // 3,146,903 compressed bytes in whole KB.
       .runs = {{.answers = "1",
                 .lines = {"Download over mobile data?", "The update needs 3073 KB of mobile data.", Reached("v2")}}},
       .fields = {{"UseWifi", "False"}}},
      {.name = "KilledDuringTheDownloadAndResumedOnRestart",
       .project = NoChange,
       .replies =
           [](const Peers& p, const std::string&, const std::string&) {
             // The first reply leads to the server that hands out a single pack, so the killed run
             // leaves one of v1's two resources installed. The restart gets an address that serves
             // them all and needs only the other one.
             return json::array({p.Reply("resources", "v1", "one-pack"), p.Reply("resources", "v1")});
           },
       // The restart reads the version of the list the killed run stored.
       .runs = {{.lines = {", name:chain, resversion:0"}, .killed_after_one_pack = true},
                {.lines = {", name:chain, resversion:1", "Check resources complete, '1' resources need to update",
                           Reached("v1")}}},
       .requests = 2},
      {.name = "AFailingServiceOffersARetry",
       .project = NoChange,
       .replies =
           [](const Peers& p, const std::string&, const std::string&) {
             // The failure uses up the first reply; answer 1 in the dialog repeats the check,
             // which gets the second.
             return json::array({{{"kind", "fail"}}, p.Reply("resources", "v1")});
           },
       .runs = {{.answers = "1",
                 .lines = {"获取更新资源版本http请求失败,Check version failure, error message '", "Network error",
                           Reached("v1")}}},
       .requests = 2},
      {.name = "AnUpdateAddressWithAControlCharacterIsRefused",
       .project = NoChange,
       .replies =
           [](const Peers& p, const std::string&, const std::string&) {
             // In HTTP a carriage return and line feed end a header line, so the rest could pass
             // for a header of its own. The address must be refused whole, the added text must not
             // appear in the output, and the retry gets a proper address.
             json forged = p.Reply("resources", "v1");
             forged["set"]["GameUpdateUrl"] = p.UpdateUrl("v1") + "\r\nX-Forged: 1";
             return json::array({forged, p.Reply("resources", "v1")});
           },
       .runs = {{.answers = "1",
                 .lines = {"Check version failure: the update address is refused: the URL holds a control character",
                           Reached("v1")},
                 .missing = {"X-Forged"}}},
       .requests = 2},
      {.name = "TheSelfCheckingEntranceUpdatesFromTheStoredList",
       .project = NoChange,
       .replies =
           [](const Peers& p, const std::string&, const std::string&) {
             // Two replies for three runs: the last run makes no version check, and the expected
             // count of 2 confirms it.
             return json::array({p.Reply("resources", "v1"), p.Reply("resources", "v2")});
           },
       .runs = {{.lines = {Reached("v1")}},
                // The version check stores v2's list; its packs are declined.
                {.answers = "2",
                 .status = 1,
                 .lines = {"Download over mobile data?"},
                 .missing = {Reached("v2")},
                 .project =
                     [](const Peers&) {
                       // The carrier network brings up the download dialog, where answer 2
                       // declines. The run ends with v2's list stored and its packs not fetched,
                       // which is the state the third run starts from.
                       return json{{"application", {{"internetReachability", "ReachableViaCarrierDataNetwork"}}}};
                     }},
                // No version check: the stored list names what to fetch.
                // (An answer makes bremhost show the loading screen.)
                {.answers = "1",
                 // {3} is the total; {4} the fraction in two decimals.
                 .lines = {"loading: 0 %  Packs checked", "  Fetched 0/2: ", " of 3.00 MB, 0.", " done\n",
                           "Loading the scripts", Reached("v2")},
                 .missing = {"CheckVersion:", "Start update resources...", "Update resources complete"},
                 .project =
                     [](const Peers& p) {
                       // Without a version reply the pack address has to come from the project.
                       // UpdateUrl ends at the build while the packs lie in its Windows folder,
                       // hence the suffix. The dictionary is the file that prepare writes.
                       return json{{"procedure", {{"entrance", "ProcedureUpdateResource"}}},
                                   {"resource", {{"updatePrefixUri", p.UpdateUrl("v2") + "/Windows"}}},
                                   {"gameData", {{"defaultDictionary", "dictionary.xml"}}}};
                     },
                 .exact_lines = {"[info] Check resources complete, '2' resources need to update, zip length is "
                                 "'3146903', unzip length is '3145969'.",
                                 "[info] Start update resource group 'Empty' ...",
                                 "[info] Update other resources complete with no errors."},
                 .environment = "LC_ALL=en_US.UTF-8"}},
       .requests = 2,
       .prepare =
           [](const Peers&, const fs::path& folder) {
             // {4} is the fraction: no fifth argument (the speed) follows.
             std::ofstream(folder / "dictionary.xml")
                 << "<Dictionaries><Dictionary Language=\"English\">"
                    "<String Key=\"UpdateResource.CheckRes\" Value=\"Checking the packs\" />"
                    "<String Key=\"UpdateResource.CheckResDone\" Value=\"Packs checked\" />"
                    "<String Key=\"UpdateResource.Tips\" Value=\"Fetched {0}/{1}: {2} of {3}, {4:F2} done\" />"
                    "<String Key=\"Preload.Loading\" Value=\"Loading the scripts\" />"
                    "</Dictionary></Dictionaries>\n";
           }},
      {.name = "AReplyThatDoesNotParseOffersARetry",
       .project = NoChange,
       .replies =
           [](const Peers& p, const std::string&, const std::string&) {
             // Here a reply does arrive but cannot be read, so the expected line differs from that
             // of a failing service; the way back through the dialog is the same.
             return json::array({{{"kind", "garbled"}}, p.Reply("resources", "v1")});
           },
       .runs = {{.answers = "1", .lines = {"Parse VersionInfo failure.", "Network error", Reached("v1")}}},
       .requests = 2},
  };
}

// The row's name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, BootChainTest, testing::ValuesIn(Scenarios()),
                         [](const testing::TestParamInfo<Scenario>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace brem_test

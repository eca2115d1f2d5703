// bremfleet run and k8s with the real programs of this build.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/base/files.hpp"
#include "tests/fleet/fleet_support.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace fleet_test {
namespace {

namespace fs = std::filesystem;

class BremfleetTest : public testing::Test {
 protected:
  BremfleetTest()
      : echo_({Program("bremecho"), "--port", "0"}, "bremecho"),
        port_(echo_.FirstLine().substr(echo_.FirstLine().rfind(' ') + 1)) {}

  std::map<std::string, std::string> BotEnvironment(const std::string& messages) const {
    return {{"BREM_BOT_PORT", port_}, {"BREM_BOT_INTERVAL", "0.1"}, {"BREM_BOT_MESSAGES", messages}};
  }
  std::string Bots() const { return (test_support::SourceFolder() / "examples" / "bots").string(); }

  test_support::TempFolder temp_;
  test_support::ChildProcess echo_;
  std::string port_;
};

TEST_F(BremfleetTest, TwentyBotsTalkToTheServerAndTheOneThatFailsIsListedWithItsReason) {
  auto env = BotEnvironment("5");
  env["BREM_BOT_FAIL_INSTANCE"] = "7";
  const fs::path out = temp_ / "out";
  std::string output;
  const int status = RunProgram({Program("bremfleet"), "run", Bots(), "-n", "20", "--parallel", "20", "--out", out.string(),
                          "--fleet-id", "test-fleet", "--", "--fps", "30", "--seconds", "60"},
                         env, output);
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find("running "), std::string::npos) << output;
  EXPECT_NE(output.find("messages/s"), std::string::npos) << output;

  const auto report = ReadJson(out / "report.json");
  EXPECT_EQ(report["clients"], 20);
  EXPECT_EQ(report["succeeded"], 19);
  EXPECT_EQ(report["failed"], 1);
  ASSERT_EQ(report["instances"].size(), 20u);
  std::set<std::string> device_ids;
  for (const auto& line : report["instances"]) {
    const int k = line["instance"];
    if (k == 7) {
      EXPECT_EQ(line["status"], "failed");
      EXPECT_EQ(line["exitStatus"], 1);
      EXPECT_NE(line["reason"].get<std::string>().find("was told to fail"), std::string::npos) << line;
      continue;
    }
    EXPECT_EQ(line["status"], "ok") << line;
    EXPECT_EQ(line["reason"], "quit") << line;
    EXPECT_GE(line["messagesReceived"].get<int>(), 5) << line;
    EXPECT_GE(line["roundTrips"].get<int>(), 5) << line;
    EXPECT_GT(line["roundTripP50Ms"].get<double>(), 0.0) << line;
    EXPECT_GE(line["roundTripP99Ms"].get<double>(), line["roundTripP50Ms"].get<double>()) << line;
    const auto summary = ReadJson(out / "summaries" / ("instance-" + std::to_string(k) + ".json"));
    EXPECT_EQ(summary["fleetCount"], 20);
    EXPECT_EQ(summary["fleetId"], "test-fleet");
    EXPECT_EQ(summary["channels"][0]["connects"], 1);
    EXPECT_GT(summary["channels"][0]["bytesReceived"].get<int>(), 0);
    // Each client has its own folder, device id and log.
    const fs::path own = out / "persistent" / ("instance-" + std::to_string(k));
    EXPECT_TRUE(fs::exists(own / "bremhost.log")) << own;
    const std::string log = base::ReadFileText(out / "logs" / ("instance-" + std::to_string(k) + ".log"));
    const auto device = log.find(", device fleet-");
    ASSERT_NE(device, std::string::npos) << log;
    device_ids.insert(log.substr(device, log.find('\n', device) - device));
  }
  EXPECT_EQ(device_ids.size(), 19u);
  std::int64_t bucketed = 0;
  for (const auto& count : report["roundTripBuckets"]) {
    bucketed += count.get<std::int64_t>();
  }
  EXPECT_EQ(bucketed, report["roundTrips"].get<std::int64_t>());
  EXPECT_GT(report["roundTripP50Ms"].get<double>(), 0.0);
  EXPECT_LE(report["roundTripP99Ms"].get<double>(), report["roundTripMaxMs"].get<double>());
  const std::string html = base::ReadFileText(out / "report.html");
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("was told to fail"), std::string::npos);
  for (const char* outside : {"<script", "src=", "href=", "@import", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
}

TEST_F(BremfleetTest, ASigtermAsksEveryClientToQuitAndTheirSummariesAreWritten) {
  const fs::path out = temp_ / "out";
  Started fleet({Program("bremfleet"), "run", Bots(), "-n", "6", "--out", out.string(), "--", "--fps", "30"},
                BotEnvironment("1000000"), temp_ / "fleet.out");
  const auto all_answered = [&] {
    for (int k = 0; k < 6; ++k) {
      const fs::path log = out / "logs" / ("instance-" + std::to_string(k) + ".log");
      std::error_code error;
      if (!fs::exists(log, error) || base::ReadFileText(log).find("first answer") == std::string::npos) {
        return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(WaitFor(60, all_answered)) << base::ReadFileText(temp_ / "fleet.out");
  // While every client still runs, the rate counts their messages so far.
  const auto live_rate = [&] {
    std::istringstream lines(base::ReadFileText(temp_ / "fleet.out"));
    for (std::string line; std::getline(lines, line);) {
      double rate = 0;
      if (std::sscanf(line.c_str(), "running 6, finished 0, failed 0, %lf messages/s", &rate) == 1 && rate > 0) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(WaitFor(10, live_rate)) << base::ReadFileText(temp_ / "fleet.out");
  ::kill(fleet.Pid(), SIGTERM);
  EXPECT_EQ(fleet.Wait(), 0) << base::ReadFileText(temp_ / "fleet.out");
  // A client that wrote its summary leaves no progress file.
  for (const auto& entry : fs::directory_iterator(out / "summaries")) {
    EXPECT_EQ(entry.path().extension(), ".json") << entry.path();
  }
  const auto report = ReadJson(out / "report.json");
  EXPECT_EQ(report["succeeded"], 6) << report.dump(2);
  for (const auto& line : report["instances"]) {
    EXPECT_EQ(line["reason"], "quit") << line;
    EXPECT_GT(line["messagesSent"].get<int>(), 0) << line;
  }
}

TEST_F(BremfleetTest, ClientsOfAFleetKilledWithSigkillAreAskedToQuitAndWriteTheirSummaries) {
  const fs::path out = temp_ / "out";
  Started fleet({Program("bremfleet"), "run", Bots(), "-n", "4", "--out", out.string(), "--", "--fps", "30"},
                BotEnvironment("1000000"), temp_ / "fleet.out");
  // Every instance's file in FOLDER holds TEXT.
  const auto all = [&out](const std::string& folder, const std::string& extension, const std::string& text) {
    return [=] {
      for (int k = 0; k < 4; ++k) {
        const fs::path path = out / folder / ("instance-" + std::to_string(k) + extension);
        std::error_code error;
        if (!fs::exists(path, error) || base::ReadFileText(path).find(text) == std::string::npos) {
          return false;
        }
      }
      return true;
    };
  };
  ASSERT_TRUE(WaitFor(60, all("logs", ".log", "first answer"))) << base::ReadFileText(temp_ / "fleet.out");
  ::kill(fleet.Pid(), SIGKILL);
  EXPECT_EQ(fleet.Wait(), 128 + SIGKILL);
  EXPECT_TRUE(WaitFor(30, all("summaries", ".json", "\"reason\": \"quit\""))) << base::ReadFileText(temp_ / "fleet.out");
}

// A stand-in client that writes what it is told to for its instance.
constexpr const char* kFakeClient = R"(#!/bin/sh
while [ "$#" -gt 0 ]; do
  case "$1" in
    --instance) k=$2; shift ;;
    --summary) summary=$2; shift ;;
  esac
  shift
done
case "$k" in
  0) printf '{"format":1,"instance":0,"exitStatus":3,"reason":"<b>broke</b> & \"worse\"","frames":1,"seconds":0.5,"peakMemoryBytes":1,"scriptErrors":2,"channels":[]}' > "$summary"; exit 3 ;;
  1) printf '{"format":1,"instance":' > "$summary" ;;
  2) exit 0 ;;
  3) printf '{"format":1,"instance":9,"exitStatus":0,"reason":"quit","frames":1,"seconds":1,"peakMemoryBytes":1,"scriptErrors":0,"channels":[]}' > "$summary" ;;
  4) printf '{"format":1,"instance":4,"exitStatus":0,"reason":"quit","frames":1,"seconds":1,"peakMemoryBytes":1,"scriptErrors":0,"channels":[{"name":"x","messagesSent":-1}]}' > "$summary" ;;
  6) printf '{"format":1,"instance":6,"exitStatus":0,"reason":"quit","frames":1,"seconds":1,"peakMemoryBytes":1,"scriptErrors":0,"channels":[{"name":"x","messagesSent":1e300,"messagesReceived":0,"bytesSent":0,"bytesReceived":0,"connects":0,"disconnects":0,"roundTrips":0,"roundTripP50Ms":0,"roundTripP99Ms":0,"roundTripMaxMs":0}]}' > "$summary" ;;
  5) printf '{"format":1,"instance":5,"exitStatus":0,"reason":"quit","frames":1,"seconds":1,"peakMemoryBytes":1,"scriptErrors":0,"channels":[]}' > "$summary"; kill -9 $$ ;;
esac
)";

TEST_F(BremfleetTest, FailingClientsAndMissingOrDamagedSummariesAreCountedAsFailedWithTheirReason) {
  const fs::path client = temp_.Write("fake-client", kFakeClient);
  fs::permissions(client, fs::perms::owner_all);
  const fs::path out = temp_ / "out";
  // A sound summary from an earlier run must not stand in for instance 2's.
  temp_.Write("out/summaries/instance-2.json",
              R"({"format":1,"instance":2,"exitStatus":0,"reason":"quit","frames":1,"seconds":1,)"
              R"("peakMemoryBytes":1,"scriptErrors":0,"channels":[]})");
  std::string output;
  const int status = RunProgram({Program("bremfleet"), "run", Bots(), "-n", "7", "--out", out.string(), "--bremhost",
                          client.string()},
                         {}, output);
  EXPECT_EQ(status, 1) << output;
  const auto report = ReadJson(out / "report.json");
  EXPECT_EQ(report["failed"], 7) << report.dump(2);
  const struct {
    int instance;
    const char* reason;
  } cases[] = {
      {0, "<b>broke</b> & \"worse\""},
      {1, "damaged summary: "},
      {2, "no summary (exit status 0)"},
      {3, "damaged summary: it is not instance 3's (exit status 0)"},
      {4, "damaged summary: a channel's \"messagesSent\" is not a number from 0 to 2^53"},
      {5, "quit"},  // its summary is sound but the process was killed
      {6, "damaged summary: a channel's \"messagesSent\" is not a number from 0 to 2^53"},
  };
  for (const auto& c : cases) {
    const auto& line = report["instances"][static_cast<std::size_t>(c.instance)];
    EXPECT_EQ(line["status"], "failed") << line;
    EXPECT_NE(line["reason"].get<std::string>().find(c.reason), std::string::npos) << line;
  }
  EXPECT_EQ(report["instances"][5]["exitStatus"], 137);
  const std::string html = base::ReadFileText(out / "report.html");
  EXPECT_NE(html.find("&lt;b&gt;broke&lt;/b&gt; &amp; &quot;worse&quot;"), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>broke"), std::string::npos);
}

TEST_F(BremfleetTest, TheKubernetesJobIsIndexedMountsTheProjectReadOnlyAndItsImageHasTheSetupPackages) {
  const fs::path out = temp_ / "k8s";
  std::string output;
  ASSERT_EQ(RunProgram({Program("bremfleet"), "k8s", Bots(), "-n", "12", "--parallel", "4", "--image",
                 "registry.example/brem:1", "--out", out.string(), "--fleet-id", "Load Test $(HOME)", "--", "--fps", "30",
                 "--log-level", "$(HOME)"},
                {}, output),
            0)
      << output;
  const auto job = ReadJson(out / "job.json");
  EXPECT_EQ(job["apiVersion"], "batch/v1");
  EXPECT_EQ(job["kind"], "Job");
  EXPECT_EQ(job["metadata"]["name"], "bremfleet-load-test---home");
  const auto& job_body = job["spec"];
  EXPECT_EQ(job_body["completionMode"], "Indexed");
  EXPECT_EQ(job_body["completions"], 12);
  EXPECT_EQ(job_body["parallelism"], 4);
  const auto& pod = job_body["template"]["spec"];
  EXPECT_EQ(pod["restartPolicy"], "Never");
  const auto& container = pod["containers"][0];
  EXPECT_EQ(container["image"], "registry.example/brem:1");
  const std::vector<std::string> args = container["args"];
  const std::vector<std::string> expected{"/project", "--summary", "/summaries/instance-$(JOB_COMPLETION_INDEX).json",
                                          "--persistent", "/persistent", "--fps", "30", "--log-level", "$$(HOME)"};
  EXPECT_EQ(args, expected);
  std::map<std::string, nlohmann::json> env;
  for (const auto& entry : container["env"]) {
    env[entry["name"]] = entry;
  }
  EXPECT_EQ(env["BREM_FLEET_COUNT"]["value"], "12");
  EXPECT_EQ(env["BREM_FLEET_ID"]["value"], "Load Test $$(HOME)");
  EXPECT_EQ(env["JOB_COMPLETION_INDEX"]["valueFrom"]["fieldRef"]["fieldPath"],
            "metadata.annotations['batch.kubernetes.io/job-completion-index']");
  std::map<std::string, nlohmann::json> mounts;
  for (const auto& mount : container["volumeMounts"]) {
    mounts[mount["name"]] = mount;
  }
  EXPECT_EQ(mounts["project"]["mountPath"], "/project");
  EXPECT_EQ(mounts["project"]["readOnly"], true);
  EXPECT_EQ(mounts["summaries"]["mountPath"], "/summaries");
  EXPECT_FALSE(mounts["summaries"].contains("readOnly"));
  EXPECT_EQ(pod["volumes"][0]["persistentVolumeClaim"]["readOnly"], true);

  // The image installs exactly what scripts/setup installs.
  std::string listed;
  ASSERT_EQ(RunProgram({(test_support::SourceFolder() / "scripts" / "setup").string(), "--list"}, {}, listed), 0);
  std::set<std::string> setup;
  std::istringstream setup_lines(listed);
  for (std::string line; std::getline(setup_lines, line);) {
    setup.insert(line);
  }
  std::set<std::string> image;
  std::istringstream file(base::ReadFileText(out / "Containerfile"));
  bool in_install = false;
  for (std::string line; std::getline(file, line);) {
    if (line.find("apt-get install") != std::string::npos) {
      in_install = true;
    } else if (in_install && line.starts_with("    ") && line.ends_with(" \\") && line.find("&&") == std::string::npos) {
      image.insert(line.substr(4, line.size() - 6));
    } else {
      in_install = false;
    }
  }
  EXPECT_FALSE(setup.empty());
  EXPECT_EQ(image, setup);
  EXPECT_EQ(setup.count("slurm-wlm"), 0u);  // a test-only package
}

// A sound summary of instance K with one channel whose round trips fell in
// BUCKETS (the rest empty).
std::string SummaryWithBuckets(int k, const std::map<int, int>& buckets, double max_ms) {
  nlohmann::json counts = nlohmann::json::array();
  int trips = 0;
  for (int i = 0; i < 22; ++i) {
    const auto found = buckets.find(i);
    counts.push_back(found == buckets.end() ? 0 : found->second);
    trips += found == buckets.end() ? 0 : found->second;
  }
  const nlohmann::json channel = {{"name", "bot"},      {"messagesSent", trips},   {"messagesReceived", trips},
                                  {"bytesSent", 40},    {"bytesReceived", 40},     {"connects", 1},
                                  {"disconnects", 1},   {"roundTrips", trips},     {"roundTripP50Ms", 0.5},
                                  {"roundTripP99Ms", 0.9}, {"roundTripMaxMs", max_ms}, {"roundTripBuckets", counts}};
  const nlohmann::json summary = {{"format", 1},    {"instance", k},           {"exitStatus", 0},    {"reason", "quit"},
                                  {"frames", 9},    {"seconds", 1},            {"peakMemoryBytes", 1},
                                  {"scriptErrors", 0}, {"channels", {channel}}};
  return summary.dump();
}

TEST_F(BremfleetTest, ReportMergesAFolderOfSummariesAndCountsAMissingOneAsFailed) {
  // Bucket 6 ends at 1.024 ms, bucket 10 at 16.384 ms.
  temp_.Write("volume/instance-0.json", SummaryWithBuckets(0, {{6, 3}, {10, 1}}, 12.5));
  temp_.Write("volume/instance-2.json", SummaryWithBuckets(2, {{6, 96}}, 0.9));
  const fs::path out = temp_ / "report";
  std::string output;
  EXPECT_EQ(RunProgram({Program("bremfleet"), "report", (temp_ / "volume").string(), "-n", "3", "--out", out.string(),
                        "--fleet-id", "k8s-fleet"},
                       {}, output),
            1)
      << output;
  const auto report = ReadJson(out / "report.json");
  EXPECT_EQ(report["fleetId"], "k8s-fleet");
  EXPECT_EQ(report["succeeded"], 2) << report.dump(2);
  EXPECT_EQ(report["roundTrips"], 100);
  std::vector<int> merged(22, 0);
  merged[6] = 99;
  merged[10] = 1;
  EXPECT_EQ(report["roundTripBuckets"].get<std::vector<int>>(), merged);
  // The fleet's percentiles come from the merged buckets, capped by the slowest.
  EXPECT_DOUBLE_EQ(report["roundTripP50Ms"].get<double>(), 1.024);
  EXPECT_DOUBLE_EQ(report["roundTripP99Ms"].get<double>(), 1.024);
  EXPECT_DOUBLE_EQ(report["roundTripMaxMs"].get<double>(), 12.5);
  EXPECT_EQ(report["instances"][1]["status"], "failed");
  EXPECT_EQ(report["instances"][1]["reason"], "no summary");
  const std::string html = base::ReadFileText(out / "report.html");
  EXPECT_NE(html.find("0.512 to 1.024 ms: 99</title>"), std::string::npos) << html;
  EXPECT_NE(html.find("8.192 to 16.384 ms: 1</title>"), std::string::npos) << html;

  // A channel without its buckets, or with a list of the wrong length, is damage.
  for (const int length : {-1, 21}) {
    auto summary = nlohmann::json::parse(SummaryWithBuckets(0, {}, 1));
    if (length < 0) {
      summary["channels"][0].erase("roundTripBuckets");
    } else {
      summary["channels"][0]["roundTripBuckets"] = std::vector<int>(static_cast<std::size_t>(length), 0);
    }
    temp_.Write("volume/instance-0.json", summary.dump());
    EXPECT_EQ(RunProgram({Program("bremfleet"), "report", (temp_ / "volume").string(), "-n", "1", "--out",
                          out.string()},
                         {}, output),
              1)
        << output;
    EXPECT_NE(ReadJson(out / "report.json")["instances"][0]["reason"].get<std::string>().find("roundTripBuckets"),
              std::string::npos)
        << length;
  }
}

TEST(BremfleetCommandLineTest, BadCommandLinesAreRefusedWithStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fly", "p", "-n", "1"},
      {"run", "p"},
      {"run", "p", "-n", "0"},
      {"run", "p", "-n", "x"},
      {"run", "-n", "2"},
      {"k8s", "p", "-n", "2"},
      {"run", "p", "-n", "2", "--partition", "x"},
      {"slurm", "p", "-n", "2", "--partition", "a;b"},
      {"report", "-n", "2"},
      {"report", "s", "-n", "2", "--parallel", "2"},
      {"slurm", "p", "-n", "2", "--time", "1:00\n#SBATCH --x"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> argv{Program("bremfleet")};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    EXPECT_EQ(RunProgram(argv, {}, output), 2) << testing::PrintToString(args) << output;
    EXPECT_NE(output.find("usage: bremfleet"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace fleet_test

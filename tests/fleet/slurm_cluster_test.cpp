// A real one-node Slurm cluster of the test's own (munged, slurmctld, slurmd
// on 127.0.0.1 with their own ports and folders) runs a bremfleet job array.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/base/files.hpp"
#include "tests/fleet/fleet_support.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace fleet_test {
namespace {

namespace fs = std::filesystem;

// A port nothing listens on now (the daemons bind it a moment later).
int FreePort() {
  // The zeroed address asks for port 0, which lets the kernel choose an unused port; getsockname
  // then reads back its number. Closing the socket frees the port for the daemon.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// The zero-filled buffer with one byte held back keeps the name terminated even when it is cut.
// "node.example" gives "node"; without a dot, find returns npos and the whole name stays.
std::string ShortHostName() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  std::string text(name);
  return text.substr(0, text.find('.'));
}

// Gives each test a cluster of its own. SetUp goes in the order of dependence: key, configuration,
// munged, then the two Slurm daemons that authenticate through its socket. env_ carries
// SLURM_CONF, which points the client commands started with it at this cluster and not at one
// installed on the machine.
class SlurmClusterTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"/usr/sbin/munged", "/usr/sbin/slurmctld", "/usr/sbin/slurmd", "/usr/bin/sbatch"}) {
      ASSERT_TRUE(fs::exists(program)) << program << " is missing: run scripts/setup --test";
    }
    fs::create_directories(root_);
    fs::permissions(root_, fs::perms::owner_all);  // munged refuses open folders
    fs::create_directories(root_ / "state");
    fs::create_directories(root_ / "spool");
    std::string output;
    ASSERT_EQ(RunProgram({"/usr/sbin/mungekey", "--create", "--keyfile=" + (root_ / "munge.key").string()}, {}, output), 0)
        << output;
    fs::permissions(root_ / "munge.key", fs::perms::owner_read);
    WriteConfig();
    env_ = {{"SLURM_CONF", (root_ / "slurm.conf").string()}};
    // One deadline for the whole cluster, munged included.
    const auto up_by = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // What remains of the shared 60 s: if munged took 5, the node has 55. Past the deadline this
    // is negative, and WaitFor still tests its condition once before giving up.
    const auto left = [&] {
      return std::chrono::duration<double>(up_by - std::chrono::steady_clock::now()).count();
    };
    munged_ = std::make_unique<Started>(
        std::vector<std::string>{"/usr/sbin/munged", "--foreground", "--force",
                                 "--key-file=" + (root_ / "munge.key").string(),
                                 "--socket=" + (root_ / "munge.socket").string(),
                                 "--pid-file=" + (root_ / "munged.pid").string(),
                                 "--log-file=" + (root_ / "munged.log").string(),
                                 "--seed-file=" + (root_ / "munged.seed").string()},
        env_, root_ / "munged.out");
    // The Slurm daemons need this socket to authenticate, so they are started after it has
    // appeared.
    ASSERT_TRUE(WaitFor(left(), [&] { return fs::exists(root_ / "munge.socket"); }))
        << "munged did not come up within 60 s\n" << Logs();
    const std::string config = (root_ / "slurm.conf").string();
    // -D keeps the daemon in the foreground. The process id held by Started is then the daemon
    // itself, which TearDown relies on when it sends its signal.
    slurmctld_ = std::make_unique<Started>(std::vector<std::string>{"/usr/sbin/slurmctld", "-D", "-i", "-f", config},
                                           env_, root_ / "slurmctld.out");
    slurmd_ = std::make_unique<Started>(
        std::vector<std::string>{"/usr/sbin/slurmd", "-D", "-f", config, "-N", "bremnode"}, env_,
        root_ / "slurmd.out");
    // sinfo fails as long as the controller does not answer, and that counts as not ready yet. Its
    // output ends with a newline, hence the comparison of the beginning alone.
    const bool idle = WaitFor(left(), [&] {
      std::string state;
      return RunProgram({"sinfo", "--noheader", "--format=%t", "--nodes=bremnode"}, env_, state) == 0 &&
             state.starts_with("idle");
    });
    ASSERT_TRUE(idle) << "the cluster did not come up within 60 s\n" << Logs();
  }

  // Every daemon stops by its own process id, the node first.
  void TearDown() override {
    // A pointer is null when SetUp stopped at a failed assertion before starting that daemon.
    // munged goes last because the other two authenticate through it.
    for (auto* daemon : {&slurmd_, &slurmctld_, &munged_}) {
      if (*daemon) {
        ::kill((*daemon)->Pid(), SIGTERM);
        (*daemon)->Wait();
        // Wait has set pid_ back to -1 by now, so the destructor sends no SIGKILL.
        daemon->reset();
      }
    }
  }

  // Writes the one file that both daemons and the client commands read. Its values must agree with
  // SetUp: AuthInfo names the socket munged is given, and NodeName is the name slurmd gets with
  // -N. hardware_concurrency may return 0, so CPUs is at least 1; this number also limits how many
  // tasks run at once, on which the SIGTERM test builds its count.
  void WriteConfig() const {
    const std::string r = root_.string();
    std::ofstream conf(root_ / "slurm.conf");
    conf << "ClusterName=brem\n"
         << "SlurmctldHost=" << ShortHostName() << "(127.0.0.1)\n"
         << "SlurmctldPort=" << FreePort() << "\nSlurmdPort=" << FreePort() << "\n"
         << "SlurmUser=root\nSlurmdUser=root\n"
         << "AuthType=auth/munge\nCredType=cred/munge\nAuthInfo=socket=" << r << "/munge.socket\n"
         << "StateSaveLocation=" << r << "/state\nSlurmdSpoolDir=" << r << "/spool\n"
         << "SlurmctldPidFile=" << r << "/slurmctld.pid\nSlurmdPidFile=" << r << "/slurmd.pid\n"
         << "SlurmctldLogFile=" << r << "/slurmctld.log\nSlurmdLogFile=" << r << "/slurmd.log\n"
         << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
         << "SelectType=select/cons_tres\nSelectTypeParameters=CR_CPU\n"
         << "ReturnToService=2\nSlurmdParameters=config_overrides\nMpiDefault=none\n"
         << "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
         << "NodeName=bremnode NodeAddr=127.0.0.1 CPUs=" << std::max(1u, std::thread::hardware_concurrency())
         << " State=UNKNOWN\n"
         << "PartitionName=brem Nodes=bremnode Default=YES MaxTime=INFINITE State=UP\n";
  }

  // Can be called at any stage of the start: files not yet written are passed over, and the
  // error_code keeps exists from throwing.
  std::string Logs() const {
    std::string logs;
    for (const char* name : {"munged.log", "munged.out", "slurmctld.log", "slurmctld.out", "slurmd.log", "slurmd.out"}) {
      std::error_code error;
      if (fs::exists(root_ / name, error)) {
        logs += std::string("--- ") + name + "\n" + base::ReadFileText(root_ / name);
      }
    }
    return logs;
  }

  test_support::TempFolder temp_;
  // Built from temp_, so it must be declared after it. Members are destroyed in reverse order,
  // which also ends daemons still held below before temp_ goes.
  const fs::path root_ = temp_ / "slurm";
  std::map<std::string, std::string> env_;
  std::unique_ptr<Started> munged_, slurmctld_, slurmd_;
};

TEST_F(SlurmClusterTest, AnEightTaskJobArrayOfBotsRunsToCompletionAndIsMerged) {
  test_support::ChildProcess echo({Program("bremecho"), "--port", "0"}, "bremecho");
  // Port 0 leaves the choice to the system, so the real number is taken from the first line
  // printed: whatever follows its last space.
  const std::string port = echo.FirstLine().substr(echo.FirstLine().rfind(' ') + 1);
  // Quotes, spaces and a command substitution in the project's path: the
  // batch script must hand them to bremhost as they are.
  const fs::path project = temp_ / "it's a $(false) `project`";
  fs::copy(test_support::SourceFolder() / "examples" / "bots", project, fs::copy_options::recursive);
  auto env = env_;
  env.insert({{"BREM_BOT_PORT", port}, {"BREM_BOT_INTERVAL", "0.1"}, {"BREM_BOT_MESSAGES", "3"}});
  std::string output;
  // "%a" in the shared folder is a folder's name, not sbatch's pattern.
  const fs::path shared = temp_ / "shared %a";
  // The fleet id holds both kinds of quotes, a variable and a semicolon. Had a shell on the way
  // expanded or split it, the comparison with the summary at the end would fail. After 180 s the
  // program is killed and the status is -1.
  const int status = RunProgram({Program("bremfleet"), "slurm", project.string(), "-n", "8", "--shared",
                                 shared.string(), "--out", (temp_ / "out").string(), "--time", "5",
                                 "--fleet-id", "o'brien \"$HOME\" ;x", "--", "--fps", "30", "--seconds", "60"},
                                env, output, 180);
  ASSERT_EQ(status, 0) << output << Logs();
  const auto report = ReadJson(temp_ / "out" / "report.json");
  EXPECT_EQ(report["clients"], 8);
  EXPECT_EQ(report["succeeded"], 8) << report.dump(2);
  for (const auto& line : report["instances"]) {
    // Matches BREM_BOT_MESSAGES, set to 3 above.
    EXPECT_GE(line["roundTrips"].get<int>(), 3) << line;
  }
  // Index 5 differs from both the first index and the count of 8, so a mixed-up number would show.
  const auto summary = ReadJson(shared / "summaries" / "instance-5.json");
  EXPECT_TRUE(fs::exists(shared / "logs" / "instance-5.log"));
  EXPECT_EQ(summary["instance"], 5);  // from the array task's index
  EXPECT_EQ(summary["fleetCount"], 8);
  EXPECT_EQ(summary["fleetId"], "o'brien \"$HOME\" ;x");
}

TEST_F(SlurmClusterTest, ASigtermQuitsTheRunningTasksAndTheWaitingOnesNeverStart) {
  test_support::ChildProcess echo({Program("bremecho"), "--port", "0"}, "bremecho");
  const std::string port = echo.FirstLine().substr(echo.FirstLine().rfind(' ') + 1);
  // More tasks than the node has CPUs, so some wait in the queue.
  const int count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) + 3;
  auto env = env_;
  // The message count is far above the first test's 3, so that tasks are still busy when the
  // signal comes.
  env.insert({{"BREM_BOT_PORT", port}, {"BREM_BOT_INTERVAL", "0.1"}, {"BREM_BOT_MESSAGES", "1000000"}});
  const fs::path shared = temp_ / "shared";
  // Held as a Started and not run through RunProgram, because the test needs the process id while
  // the program is running. If an assertion leaves the test early, the destructor kills it.
  Started fleet({Program("bremfleet"), "slurm", (test_support::SourceFolder() / "examples" / "bots").string(), "-n",
                 std::to_string(count), "--shared", shared.string(), "--out", (temp_ / "out").string(), "--", "--fps",
                 "30", "--seconds", "60"},
                env, temp_ / "fleet.out");
  // Waits for proof that one task is really at work. A signal sent earlier could find the whole
  // array still queued, and no task would be there to quit. The log does not exist until then,
  // hence the check before reading.
  const auto first_answered = [&] {
    std::error_code error;
    const fs::path log = shared / "logs" / "instance-0.log";
    return fs::exists(log, error) && base::ReadFileText(log).find("first answer") != std::string::npos;
  };
  ASSERT_TRUE(WaitFor(60, first_answered)) << base::ReadFileText(temp_ / "fleet.out") << Logs();
  ::kill(fleet.Pid(), SIGTERM);
  // The expected status is 1 and not 0 because the tasks that never started count as failed. A
  // program that outlives the 120 s gives -1 and fails here too.
  ASSERT_EQ(fleet.Wait(120), 1) << base::ReadFileText(temp_ / "fleet.out") << Logs();
  const auto report = ReadJson(temp_ / "out" / "report.json");
  EXPECT_EQ(report["clients"], count);
  // The three tasks beyond the CPU count are the ones expected never to start.
  EXPECT_GE(report["failed"].get<int>(), 3) << report.dump(2);
  for (const auto& line : report["instances"]) {
    // Quit when asked, or never started; none ran on to its time limit.
    if (line["status"] == "ok") {
      EXPECT_EQ(line["reason"], "quit") << line;
    } else {
      EXPECT_EQ(line["reason"], "no summary") << line;
    }
  }
}

// Stand-ins for the Slurm commands: call N of NAME answers with the file
// NAME.N of its folder (its exit status on the first line, then its output),
// or NAME.default, and is listed in calls.
constexpr const char* kFakeSlurmCommand = R"sh(#!/bin/sh
dir=$(dirname "$0"); name=$(basename "$0")
echo "$name" >> "$dir/calls"
n=$(grep -c "^$name\$" "$dir/calls")
answer="$dir/$name.$n"; [ -f "$answer" ] || answer="$dir/$name.default"
tail -n +2 "$answer"
exit "$(head -n 1 "$answer")"
)sh";

// Runs bremfleet against scripted commands and compares the exact order of its calls. In the first
// case the fourth squeue lists nothing, but scontrol still reports RUNNING, so squeue is asked
// again; the second scontrol shows both tasks ended, and the merge follows. In the other two, four
// failures of squeue lead to scontrol, and its failure leads to sacct.
TEST(SlurmFollowTest, AFailingSqueueIsAskedAgainAndTheEndIsConfirmedBeforeTheMerge) {
  const struct {
    const char* name;
    // File name to content: "squeue.3" with "0\nRUNNING\n" makes the third squeue call print
    // RUNNING and exit with 0.
    std::map<std::string, std::string> answers;
    std::vector<std::string> calls;  // after sbatch
  } cases[] = {
      {"squeue fails twice, then lists a task, then none; scontrol still holds it running once",
       {{"squeue.1", "1\n"}, {"squeue.2", "1\n"}, {"squeue.3", "0\nRUNNING\n"}, {"squeue.default", "0\n"},
        {"scontrol.1", "0\nJobId=42 ArrayTaskId=0 JobState=RUNNING Reason=None\n"},
        {"scontrol.default", "0\nJobId=42 ArrayTaskId=0 JobState=COMPLETED\nJobId=43 ArrayTaskId=1 JobState=FAILED\n"}},
       {"squeue", "squeue", "squeue", "squeue", "scontrol", "squeue", "scontrol"}},
      {"squeue keeps failing, the controller has forgotten the job, the accounting has it ended",
       {{"squeue.default", "1\n"}, {"scontrol.default", "1\n"},
        {"sacct.default", "0\nCOMPLETED\nCANCELLED by 0\n"}},
       {"squeue", "squeue", "squeue", "squeue", "scontrol", "sacct"}},
      {"squeue, scontrol and sacct all fail: followed no longer, merged",
       {{"squeue.default", "1\n"}, {"scontrol.default", "1\n"}, {"sacct.default", "1\n"}},
       {"squeue", "squeue", "squeue", "squeue", "scontrol", "sacct"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case starts the calls file afresh, and with it the numbering of the
    // answers.
    test_support::TempFolder temp;
    for (const char* command : {"sbatch", "squeue", "scontrol", "sacct", "scancel"}) {
      // The same script serves under five names, as it takes its role from the name it was called
      // by.
      const fs::path file = temp.Write(std::string("bin/") + command, kFakeSlurmCommand);
      fs::permissions(file, fs::perms::owner_all);
    }
    // The job id that bremfleet reads from sbatch; the scontrol answers above carry the same 42.
    temp.Write("bin/sbatch.default", "0\n42\n");
    for (const auto& [name, answer] : c.answers) {
      temp.Write("bin/" + name, answer);
    }
    std::string output;
    const int status = RunProgram({Program("bremfleet"), "slurm", (test_support::SourceFolder() / "examples" / "bots").string(),
                                   "-n", "2", "--out", (temp / "out").string()},
                                  {{"PATH", (temp / "bin").string() + ":" + std::getenv("PATH")}}, output, 60);
    EXPECT_EQ(status, 1) << output;  // no task wrote a summary
    std::vector<std::string> calls;
    std::istringstream lines(base::ReadFileText(temp / "bin" / "calls"));
    for (std::string line; std::getline(lines, line);) {
      calls.push_back(line);
    }
    // Stops here on an empty list, for which front() and begin() + 1 below would be undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "sbatch");
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()), c.calls) << output;
    // The report is written even when no task succeeded, and counts the two clients asked for with
    // -n.
    EXPECT_EQ(ReadJson(temp / "out" / "report.json")["clients"], 2);
  }
}

}  // namespace
}  // namespace fleet_test

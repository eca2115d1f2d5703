// KCP against TCP on a lossy path, and the cost of idle KCP links.
//
// Round trips: a 64-byte message every 20 ms of real time, answered by
// bremecho, timed on the monotonic clock; p50 and p99 over the KCP channel
// (service type 3) against the TCP channel (type 0), at 0, 10 and 20% loss.
// The loss must hit TCP segments too, so bremecho runs in a network namespace
// this program makes: nftables' random-number match drops packets both ways,
// and a vde wire filter between two tap devices adds 10 ms each way (this
// kernel has no netem). Where namespaces cannot be made (no root), it says so
// and skips. The main loop steps as fast as it can, at most 1 ms of frame
// time a step, without sleeping. Goal: KCP's p99 at 10% loss at most a third
// of TCP's.
//
// Idle cost: CPU per second of 1,000 idle links, once for the engines alone
// (updated every 10 ms) and once for whole channels with their workers,
// connected to a local bremecho.
//
//   kcp_bench [MESSAGES]   (default 100 per run: 2 s)

#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/kcp_network_channel.hpp"
#include "net/network_channel_helper.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/io_service.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/network_component.hpp"
#include "platform/kcp/kcp_engine.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNamespace = "brem_kcp_bench";
constexpr const char* kHostAddress = "10.231.0.1";
constexpr const char* kServerAddress = "10.231.0.2";

bool Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process whose first output line ends with the port it listens on.
class Server {
 public:
  explicit Server(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) {
      args.push_back(a.data());
    }
    args.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      pid_ = -1;
      ::close(out[0]);
      return;
    }
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') {
      line += c;
    }
    ::close(out[0]);
    const auto at = line.rfind(' ');
    if (line.rfind("bremecho listening on", 0) == 0 && at != std::string::npos) {
      port_ = std::stoi(line.substr(at + 1));
    }
  }
  ~Server() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
      text += buffer;
    }
    std::fclose(file);
  }
  return text;
}

// The namespace with bremecho's end of the path; gone with this object. The
// path is two vde switches with a tap each (one here, one in the namespace)
// joined by a wire filter that delays each packet by kDelayMs; without the
// vde tools it falls back to a veth pair and adds no delay.
class LossyPath {
 public:
  static constexpr int kDelayMs = 10;

  LossyPath() {
    Shell(std::string("ip netns del ") + kNamespace);
    const std::string in = std::string("ip netns exec ") + kNamespace + " ";
    if (!Shell(std::string("ip netns add ") + kNamespace)) {
      return;
    }
    const std::string host_device = MakeDelayedPath(in) ? "brkcpt0" : "brkcp0";
    const std::string server_device = delayed_ ? "brkcpt1" : "brkcp1";
    if (!delayed_ && !(Shell("ip link add brkcp0 type veth peer name brkcp1") &&
                       Shell(std::string("ip link set brkcp1 netns ") + kNamespace))) {
      return;
    }
    made_ = Shell(std::string("ip addr add ") + kHostAddress + "/24 dev " + host_device) &&
            Shell("ip link set " + host_device + " up") &&
            Shell(in + "ip addr add " + kServerAddress + "/24 dev " + server_device) &&
            Shell(in + "ip link set " + server_device + " up") && Shell(in + "ip link set lo up") &&
            Shell(in + "nft add table inet brem_loss") &&
            Shell(in + "nft 'add chain inet brem_loss in { type filter hook input priority 0 ; }'") &&
            Shell(in + "nft 'add chain inet brem_loss out { type filter hook output priority 0 ; }'");
  }
  ~LossyPath() {
    for (const char* pid : {"wirefilter.pid", "switch0.pid", "switch1.pid"}) {
      const std::string text = ReadFile(folder_ + "/" + pid);
      if (!text.empty()) {
        ::kill(std::atoi(text.c_str()), SIGTERM);
      }
    }
    Shell("ip link del brkcp0");
    Shell(std::string("ip netns del ") + kNamespace);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  bool Made() const { return made_; }
  bool Delayed() const { return delayed_; }
  // Drops PERCENT of the packets entering and leaving the namespace.
  bool SetLoss(int percent) {
    const std::string in = std::string("ip netns exec ") + kNamespace + " nft ";
    if (!Shell(in + "flush chain inet brem_loss in") || !Shell(in + "flush chain inet brem_loss out")) {
      return false;
    }
    if (percent == 0) {
      return true;
    }
    const std::string rule = " 'numgen random mod 100 < " + std::to_string(percent) + " drop'";
    return Shell(in + "add rule inet brem_loss in" + rule) && Shell(in + "add rule inet brem_loss out" + rule);
  }

 private:
  bool MakeDelayedPath(const std::string& in) {
    char pattern[] = "/tmp/brem_kcp_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      return false;
    }
    folder_ = pattern;
    const std::string sw0 = folder_ + "/switch0";
    const std::string sw1 = folder_ + "/switch1";
    delayed_ = Shell("vde_switch -s " + sw0 + " -t brkcpt0 -d -p " + sw0 + ".pid") &&
               Shell(in + "vde_switch -s " + sw1 + " -t brkcpt1 -d -p " + sw1 + ".pid");
    if (delayed_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the switches open their sockets
      delayed_ = Shell("wirefilter -v " + sw0 + ":" + sw1 + " -d " + std::to_string(kDelayMs) +
                       " --daemon --pidfile " + folder_ + "/wirefilter.pid");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return delayed_;
  }

  std::string folder_;
  bool made_ = false;
  bool delayed_ = false;
};

std::string Bremecho() {
  return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "app" / "bremecho").string();
}

struct Rtt {
  double p50_ms = 0;
  double p99_ms = 0;
  int lost = 0;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

Rtt RoundTrips(const std::string& address, int port, int type, int messages) {
  engine::World world;
  auto& root = world.CreateGameObject("Network");
  root.AddComponent<framework::EventComponent>();
  auto& network = root.AddComponent<framework::NetworkComponent>();
  Brem::RegisterKcpChannelKind(network);
  auto helper = std::make_shared<Brem::NetworkChannelHelper>();
  std::vector<Clock::time_point> sent(static_cast<std::size_t>(messages));
  std::vector<double> rtt;
  helper->OnReceiveMessage = decltype(helper->OnReceiveMessage)::Make(
      [&](std::uint16_t cli, std::uint16_t, std::int16_t, const base::Bytes&) {
        if (cli < sent.size()) {
          rtt.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent[cli]).count());
        }
      });
  auto channel = network.CreateNetworkChannel("bench", type, helper);
  channel->SetHeartBeatInterval(0);
  channel->Connect(address, port);
  auto last = Clock::now();
  auto step = [&] {
    const auto now = Clock::now();
    world.Step(std::min(0.001f, std::chrono::duration<float>(now - last).count()));
    last = now;
  };
  const auto connect_deadline = Clock::now() + std::chrono::seconds(5);
  while (!channel->Connected() && Clock::now() < connect_deadline) {
    step();
  }
  const base::Bytes payload(64 - 10, 0x42);  // 64 bytes with the length field and ids
  const auto start = Clock::now();
  for (int i = 0; i < messages; ++i) {
    const auto due = start + std::chrono::milliseconds(20 * i);
    while (Clock::now() < due) {
      step();
    }
    sent[static_cast<std::size_t>(i)] = Clock::now();
    helper->SendMessage(static_cast<std::uint16_t>(i), 0, 1, payload);
  }
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (rtt.size() < static_cast<std::size_t>(messages) && Clock::now() < deadline) {
    step();
  }
  Rtt result{Percentile(rtt, 0.5), Percentile(rtt, 0.99), messages - static_cast<int>(rtt.size())};
  network.DestroyNetworkChannel("bench");
  return result;
}

double CpuSeconds(clockid_t clock) {
  timespec ts{};
  ::clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// CPU milliseconds per second of link time for 1,000 idle engines updated
// every 10 ms.
double IdleEnginesCpuMs() {
  std::vector<std::unique_ptr<kcp::Engine>> engines;
  for (std::uint32_t i = 0; i < 1000; ++i) {
    engines.push_back(std::make_unique<kcp::Engine>(i, [](std::span<const std::uint8_t>) {}));
    engines.back()->NoDelay(1, 10, 2, 1);
    engines.back()->WndSize(64, 64);
  }
  constexpr int kTicks = 1000;  // 10 s of link time
  const double begin = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  for (int tick = 0; tick < kTicks; ++tick) {
    const auto now = static_cast<std::uint32_t>(tick * 10);
    for (auto& engine : engines) {
      if (static_cast<std::int32_t>(engine->Check(now) - now) <= 0) {
        engine->Update(now);
      }
    }
  }
  return (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - begin) * 1000.0 / (kTicks / 100.0);
}

// CPU milliseconds per second of real time for 1,000 idle connected KCP
// channels (workers included), the main loop stepping every 10 ms.
double IdleLinksCpuMs(int port) {
  engine::World world;
  auto& root = world.CreateGameObject("Network");
  root.AddComponent<framework::EventComponent>();
  auto& network = root.AddComponent<framework::NetworkComponent>();
  Brem::RegisterKcpChannelKind(network);
  std::vector<std::shared_ptr<Brem::NetworkChannelHelper>> helpers;
  for (int i = 0; i < 1000; ++i) {
    helpers.push_back(std::make_shared<Brem::NetworkChannelHelper>());
    auto channel = network.CreateNetworkChannel("idle" + std::to_string(i), 3, helpers.back());
    channel->Connect("127.0.0.1", port, std::int64_t{i + 1});
  }
  for (int i = 0; i < 50; ++i) {
    world.Step(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double begin = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const auto wall_begin = Clock::now();
  while (Clock::now() - wall_begin < std::chrono::seconds(3)) {
    world.Step(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double wall = std::chrono::duration<double>(Clock::now() - wall_begin).count();
  const double cpu_ms = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - begin) * 1000.0 / wall;
  for (int i = 0; i < 1000; ++i) {
    network.DestroyNetworkChannel("idle" + std::to_string(i));
  }
  return cpu_ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int messages = argc > 1 ? std::atoi(argv[1]) : 100;
  if (messages <= 0 || messages > 60000) {
    std::fprintf(stderr, "usage: kcp_bench [MESSAGES (1..60000)]\n");
    return 2;
  }
  framework::Log::SetLevel(framework::LogLevel::Warning);
  {
    LossyPath path;
    if (!path.Made()) {
      std::printf("round trips: a network namespace cannot be made here (needs root, ip and nft): skipped\n");
    } else {
      Server echo({"ip", "netns", "exec", kNamespace, Bremecho(), "--kcp", "--bind", kServerAddress, "--port", "0"});
      if (echo.Port() == 0) {
        std::printf("round trips: bremecho did not start in the namespace: skipped\n");
      } else {
        std::printf("round trips of a 64-byte message every 20 ms, %d per run, through a namespace dropping packets\n"
                    "both ways with nftables; %s\n",
                    messages,
                    path.Delayed() ? "vde wirefilter delays each packet by 10 ms each way"
                                   : "no delay added (vde_switch or wirefilter missing)");
        std::printf("%-6s %-5s %10s %10s %6s\n", "loss", "kind", "p50 ms", "p99 ms", "lost");
        for (const int loss : {0, 10, 20}) {
          if (!path.SetLoss(loss)) {
            std::printf("%d%%: the loss rule could not be set: skipped\n", loss);
            continue;
          }
          const Rtt kcp = RoundTrips(kServerAddress, echo.Port(), 3, messages);
          const Rtt tcp = RoundTrips(kServerAddress, echo.Port(), 0, messages);
          std::printf("%-6d %-5s %10.2f %10.2f %6d\n", loss, "KCP", kcp.p50_ms, kcp.p99_ms, kcp.lost);
          std::printf("%-6d %-5s %10.2f %10.2f %6d   KCP/TCP p50 %.3f  p99 %.3f\n", loss, "TCP", tcp.p50_ms,
                      tcp.p99_ms, tcp.lost, tcp.p50_ms > 0 ? kcp.p50_ms / tcp.p50_ms : 0.0,
                      tcp.p99_ms > 0 ? kcp.p99_ms / tcp.p99_ms : 0.0);
        }
        std::printf("goal: KCP's p99 at 10%% loss at most a third (0.333) of TCP's\n");
      }
    }
  }
  const double engines = IdleEnginesCpuMs();
  std::printf("1,000 idle engines alone:        %8.2f ms CPU per second\n", engines);
  {
    Server echo({Bremecho(), "--kcp", "--port", "0"});
    if (echo.Port() == 0) {
      std::printf("1,000 idle links: bremecho did not start: skipped\n");
    } else {
      const double links = IdleLinksCpuMs(echo.Port());
      std::printf("1,000 idle links (channels, workers): %8.2f ms CPU per second   ratio to the engines %.1f\n",
                  links, engines > 0 ? links / engines : 0.0);
    }
  }
  framework::IoService::Instance().Shutdown();
  return 0;
}

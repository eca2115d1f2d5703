// Downloads FILES files of 1 MiB from a local threading HTTP server through
// the downloader (frames stepped on the fed clock, no sleeping) and, in the
// same run, with `curl --parallel --parallel-max PARALLEL` fetching the same
// files; prints both rates and the ratio (goal: at least 0.9). Rounds
// alternate; the best round of each counts. The downloader also syncs each
// file to the disk before renaming it into place, which curl does not: on a
// disk that is bounded by its write speed. With TMPDIR on a memory file
// system (TMPDIR=/dev/shm) the sync costs nothing and the transfers alone
// are compared.
//
//   web_download_bench [FILES] [PARALLEL] [ROUNDS]   (defaults 200, 4, 3)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_folder.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/download_component.hpp"
#include "platform/framework/download_events.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/framework_root.hpp"
#include "platform/framework/game_entry.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFileSize = 1024 * 1024;

struct Server {
  pid_t pid = -1;
  int port = 0;
};

Server StartServer() {
  const std::string script = std::string(BREM_SOURCE_DIR) + "/tests/platform/framework/web_test_server.py";
  int ends[2];
  if (::pipe(ends) != 0) {
    return {};
  }
  Server server;
  server.pid = ::fork();
  if (server.pid == 0) {
    ::dup2(ends[1], 1);
    ::close(ends[0]);
    ::close(ends[1]);
    ::execl("/usr/bin/python3", "/usr/bin/python3", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  std::string line;
  char c = 0;
  while (::read(ends[0], &c, 1) == 1 && c != '\n') {
    line.push_back(c);
  }
  ::close(ends[0]);
  server.port = std::atoi(line.c_str());
  return server;
}

std::string FileUrl(const Server& server, int i) {
  return "http://127.0.0.1:" + std::to_string(server.port) + "/file/f" + std::to_string(i) +
         "?size=" + std::to_string(kFileSize);
}

// Seconds the downloader takes for every file, or a negative number when one fails.
double Downloader(const Server& server, const fs::path& folder, int files, int parallel) {
  engine::World world;
  framework::BuildFramework(world.CreateGameObject("Framework"));
  auto& downloads = *framework::GameEntry::GetComponent<framework::DownloadComponent>();
  auto& events = *framework::GameEntry::GetComponent<framework::EventComponent>();
  framework::WebTransferSettings settings;
  settings.allow_plain_http = true;
  settings.parallel_transfers = parallel;
  downloads.SetSettings(settings);
  int succeeded = 0;
  int failed = 0;
  const auto on_success = framework::EventHandler::Make(
      [&](const std::any&, const std::shared_ptr<framework::GameEventArgs>&) { ++succeeded; });
  const auto on_failure =
      framework::EventHandler::Make([&](const std::any&, const std::shared_ptr<framework::GameEventArgs>& e) {
        ++failed;
        std::fprintf(stderr, "%s\n",
                     static_cast<const framework::DownloadFailureEventArgs&>(*e).ErrorMessage.c_str());
      });
  events.Subscribe(framework::DownloadSuccessEventArgs::EventId(), on_success);
  events.Subscribe(framework::DownloadFailureEventArgs::EventId(), on_failure);
  const auto start = Clock::now();
  for (int i = 0; i < files; ++i) {
    downloads.AddDownload(folder, "f" + std::to_string(i), FileUrl(server, i));
  }
  while (succeeded + failed < files) {
    world.Step(0.016f);
  }
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  framework::GameEntry::ShutdownFramework();
  return failed == 0 ? elapsed.count() : -1.0;
}

double CurlParallel(const Server& server, const fs::path& folder, int files, int parallel) {
  const fs::path config = folder / "curl.conf";
  {
    std::ofstream out(config);
    for (int i = 0; i < files; ++i) {
      out << "url = \"" << FileUrl(server, i) << "\"\noutput = \""
          << (folder / ("f" + std::to_string(i))).string() << "\"\n";
    }
  }
  const std::string command = "curl --silent --no-progress-meter --fail --parallel --parallel-max " +
                              std::to_string(parallel) + " --config '" + config.string() + "'";
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  return status == 0 ? elapsed.count() : -1.0;
}

bool Complete(const fs::path& folder, int files) {
  for (int i = 0; i < files; ++i) {
    std::error_code error;
    if (fs::file_size(folder / ("f" + std::to_string(i)), error) != static_cast<std::uintmax_t>(kFileSize)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 200;
  const int parallel = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 4;
  const int rounds = argc > 3 && std::atoi(argv[3]) > 0 ? std::atoi(argv[3]) : 3;

  const bench::BenchFolder folder("brem_web_download_bench");
  const fs::path& root = folder.Path();

  const Server server = StartServer();
  if (server.port <= 0) {
    std::fprintf(stderr, "the test server did not start\n");
    return 1;
  }
  // The server builds the file's bytes once; neither side pays for that.
  std::system(("curl --silent --output /dev/null '" + FileUrl(server, 0) + "'").c_str());

  double best_ours = 1e300;
  double best_curl = 1e300;
  int status = 0;
  for (int round = 0; round < rounds && status == 0; ++round) {
    const fs::path ours = root / ("ours" + std::to_string(round));
    const fs::path theirs = root / ("curl" + std::to_string(round));
    fs::create_directories(ours);
    fs::create_directories(theirs);
    const double a = Downloader(server, ours, files, parallel);
    const double b = CurlParallel(server, theirs, files, parallel);
    if (a < 0 || b < 0 || !Complete(ours, files) || !Complete(theirs, files)) {
      std::fprintf(stderr, "a download failed (downloader %.3f s, curl %.3f s)\n", a, b);
      status = 1;
    }
    best_ours = std::min(best_ours, a);
    best_curl = std::min(best_curl, b);
    std::error_code ignored;
    fs::remove_all(ours, ignored);
    fs::remove_all(theirs, ignored);
  }
  ::kill(server.pid, SIGKILL);
  ::waitpid(server.pid, nullptr, 0);
  if (status != 0) {
    return status;
  }
  const double mib = static_cast<double>(files) * kFileSize / (1024.0 * 1024.0);
  std::printf("%d files of 1 MiB, %d parallel transfers, best of %d rounds, in %s\n", files, parallel, rounds,
              root.parent_path().c_str());
  std::printf("downloader:               %8.1f MiB/s (%.3f s)\n", mib / best_ours, best_ours);
  std::printf("curl --parallel:          %8.1f MiB/s (%.3f s)\n", mib / best_curl, best_curl);
  std::printf("ratio (downloader / curl): %7.2f\n", best_curl / best_ours);
  return 0;
}

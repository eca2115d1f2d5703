#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fleet_test {

// A program of this build (app/NAME; tests run in the build folder).
std::string Program(const std::string& name);

// A process started from an argument list with extra environment, its
// standard output and error going to a file.
class Started {
 public:
  Started(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::filesystem::path& output);
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  pid_t Pid() const noexcept { return pid_; }
  // Waits for the end; the exit status, or 128 + the signal. With a
  // deadline, a process still running after it is killed and -1 returned.
  int Wait(std::optional<double> deadline_seconds = std::nullopt);

 private:
  pid_t pid_ = -1;
};

// Runs ARGV to its end; returns the exit status (-1 when it outlived the
// deadline and was killed) and fills OUTPUT.
int RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, std::string& output,
               std::optional<double> deadline_seconds = std::nullopt);

nlohmann::json ReadJson(const std::filesystem::path& file);

// Polls CONDITION every 50 ms until it holds or SECONDS pass.
template <class Condition>
bool WaitFor(double seconds, Condition condition);

}  // namespace fleet_test

#include <chrono>
#include <thread>

template <class Condition>
bool fleet_test::WaitFor(double seconds, Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

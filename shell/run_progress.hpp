#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace Brem {

// The progress file beside a run summary: SUMMARY.progress.
std::filesystem::path ProgressFile(const std::filesystem::path& summary);

// Writes the messages every network channel has sent and received so far to
// a progress file, atomically, once every PERIOD of real time on a thread of
// its own, so a fleet can show a live rate. Finish stops the writes and
// removes the file (call it once the summary is written).
class RunProgressWriter {
 public:
  RunProgressWriter(std::filesystem::path file, std::chrono::milliseconds period = std::chrono::seconds(1));
  ~RunProgressWriter();
  RunProgressWriter(const RunProgressWriter&) = delete;
  RunProgressWriter& operator=(const RunProgressWriter&) = delete;

  void Finish();

 private:
  void Stop();

  std::filesystem::path file_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace Brem

/*
 * Publishes running message totals from a worker thread that sleeps on a condition variable
 * between writes. Stop wakes and joins that thread, and both Finish and the destructor go through
 * it.
 */
#include "shell/run_progress.hpp"

#include <nlohmann/json.hpp>

#include "platform/base/files.hpp"
#include "platform/engine/process_signals.hpp"
#include "platform/framework/network_channel_stats.hpp"

namespace Brem {

namespace {

void WriteProgress(const std::filesystem::path& file) {
  std::int64_t sent = 0, received = 0;
  for (const auto& stats : framework::NetworkChannelStats::All()) {
    sent += stats.messages_sent;
    received += stats.messages_received;
  }
  const nlohmann::json progress = {{"messagesSent", sent}, {"messagesReceived", received}};
  try {
    base::WriteFileAtomically(file, progress.dump() + "\n", base::Permissions::Shareable);
  } catch (const std::exception&) {
    // Only a live rate is lost; the summary tells the whole run.
  }
}

}  // namespace

std::filesystem::path ProgressFile(const std::filesystem::path& summary) {
  auto file = summary;
  // Appended to the full name, so "run.json" becomes "run.json.progress".
  file += ".progress";
  return file;
}

RunProgressWriter::RunProgressWriter(std::filesystem::path file, std::chrono::milliseconds period)
    : file_(std::move(file)), period_(period) {
  // Quit signals stay with the main thread.
  thread_ = engine::StartWorkerThread([this] {
    std::unique_lock lock(mutex_);
    // A timeout returns false and leads to a write, so the first comes after one full period; a
    // stop ends the loop. The lock is released while writing so that Stop need not wait for the
    // disk to set its flag.
    while (!wake_.wait_for(lock, period_, [this] { return stopping_; })) {
      lock.unlock();
      WriteProgress(file_);
      lock.lock();
    }
  });
}

RunProgressWriter::~RunProgressWriter() {
  Stop();
}

void RunProgressWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void RunProgressWriter::Finish() {
  // The thread must have ended before the removal, or a late write could bring the file back.
  Stop();
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

}  // namespace Brem

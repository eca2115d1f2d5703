#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/framework/round_trip_buckets.hpp"

namespace framework {

// What one network channel did over the life of the process, for run
// summaries. Counters are atomic; the round-trip book is locked, since sends
// are counted on the main thread and receipts on the channel's own threads.
//
// A round trip is the time from sending a message with a client sync id to
// the first message received with the same id; id 0 (server pushes) is never
// matched, and a second send of an id still unanswered starts its clock anew.
class NetworkChannelStats {
 public:
  using Clock = std::chrono::steady_clock;

  struct Snapshot {
    std::string name;
    std::int64_t messages_sent = 0;
    std::int64_t messages_received = 0;
    std::int64_t bytes_sent = 0;
    std::int64_t bytes_received = 0;
    std::int64_t connects = 0;
    std::int64_t disconnects = 0;
    std::int64_t answered = 0;  // round trips measured
    double round_trip_p50_ms = 0;
    double round_trip_p99_ms = 0;
    double round_trip_max_ms = 0;
    std::array<std::int64_t, kRoundTripBuckets> round_trip_buckets{};  // answered, by RoundTripBucket
  };

  explicit NetworkChannelStats(std::string name);

  // A new stats record listed in the process's registry, which keeps it after
  // its channel is gone.
  static std::shared_ptr<NetworkChannelStats> Register(std::string name);
  // Every registered channel, in the order they were created.
  static std::vector<Snapshot> All();
  // Empties the registry (tests).
  static void ClearRegistry();

  void CountSent(std::int64_t bytes, std::uint32_t client_sync_id, Clock::time_point now = Clock::now());
  void CountReceived(std::uint32_t client_sync_id, Clock::time_point now = Clock::now());
  void CountBytesReceived(std::int64_t bytes) noexcept { bytes_received_ += bytes; }
  void CountConnect() noexcept { ++connects_; }
  void CountDisconnect() noexcept { ++disconnects_; }

  Snapshot Take() const;

 private:
  std::string name_;
  std::atomic<std::int64_t> messages_sent_{0};
  std::atomic<std::int64_t> messages_received_{0};
  std::atomic<std::int64_t> bytes_sent_{0};
  std::atomic<std::int64_t> bytes_received_{0};
  std::atomic<std::int64_t> connects_{0};
  std::atomic<std::int64_t> disconnects_{0};

  mutable std::mutex mutex_;
  std::map<std::uint32_t, Clock::time_point> waiting_;  // guarded by mutex_
  std::vector<std::int64_t> round_trips_us_;            // guarded by mutex_
};

}  // namespace framework

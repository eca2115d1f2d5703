/*
 * Collects traffic counters and round-trip times for network channels and turns them into
 * snapshots. CountSent notes when an id went out, CountReceived matches the first reply and stores
 * the elapsed microseconds, and Take sorts those into percentiles and buckets. All holds the
 * registry lock while Take briefly takes each record's own lock; no method here takes the two in
 * the opposite order, which would risk a deadlock.
 */
#include "platform/framework/network_channel_stats.hpp"

#include <algorithm>
#include <cmath>

namespace framework {

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<NetworkChannelStats>> channels;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Nearest rank of the sorted samples.
double PercentileMs(const std::vector<std::int64_t>& sorted, double fraction) {
  // SORTED must not be empty, since std::clamp needs an upper bound of at least 1; Take checks
  // this first. With ten samples, 0.99 gives ceil(9.9) = 10 and so index 9, while 0.50 gives index
  // 4.
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
  const std::size_t index = std::clamp<std::size_t>(rank, 1, sorted.size()) - 1;
  return static_cast<double>(sorted[index]) / 1000.0;
}

}  // namespace

NetworkChannelStats::NetworkChannelStats(std::string name) : name_(std::move(name)) {}

std::shared_ptr<NetworkChannelStats> NetworkChannelStats::Register(std::string name) {
  auto stats = std::make_shared<NetworkChannelStats>(std::move(name));
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.channels.push_back(stats);
  return stats;
}

std::vector<NetworkChannelStats::Snapshot> NetworkChannelStats::All() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<Snapshot> all;
  all.reserve(registry.channels.size());
  for (const auto& channel : registry.channels) {
    all.push_back(channel->Take());
  }
  return all;
}

void NetworkChannelStats::ClearRegistry() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.channels.clear();
}

void NetworkChannelStats::CountSent(std::int64_t bytes, std::uint32_t client_sync_id, Clock::time_point now) {
  ++messages_sent_;
  bytes_sent_ += bytes;
  if (client_sync_id != 0) {
    std::lock_guard lock(mutex_);
    waiting_[client_sync_id] = now;
  }
}

void NetworkChannelStats::CountReceived(std::uint32_t client_sync_id, Clock::time_point now) {
  ++messages_received_;
  if (client_sync_id == 0) {
    return;
  }
  std::lock_guard lock(mutex_);
  const auto sent = waiting_.find(client_sync_id);
  if (sent == waiting_.end()) {
    return;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - sent->second).count();
  // Callers may pass their own times, so a receipt stamped before its send counts as 0 rather than
  // as a negative trip.
  round_trips_us_.push_back(std::max<std::int64_t>(elapsed, 0));
  waiting_.erase(sent);
}

NetworkChannelStats::Snapshot NetworkChannelStats::Take() const {
  Snapshot snapshot;
  snapshot.name = name_;
  // The counters are loaded one by one, so a snapshot taken during traffic can mix slightly
  // different moments.
  snapshot.messages_sent = messages_sent_.load();
  snapshot.messages_received = messages_received_.load();
  snapshot.bytes_sent = bytes_sent_.load();
  snapshot.bytes_received = bytes_received_.load();
  snapshot.connects = connects_.load();
  snapshot.disconnects = disconnects_.load();
  std::vector<std::int64_t> sorted;
  {
    // Only the copy is made under the lock; sorting outside it keeps senders and receivers from
    // waiting.
    std::lock_guard lock(mutex_);
    sorted = round_trips_us_;
  }
  std::sort(sorted.begin(), sorted.end());
  snapshot.answered = static_cast<std::int64_t>(sorted.size());
  if (!sorted.empty()) {
    snapshot.round_trip_p50_ms = PercentileMs(sorted, 0.50);
    snapshot.round_trip_p99_ms = PercentileMs(sorted, 0.99);
    snapshot.round_trip_max_ms = static_cast<double>(sorted.back()) / 1000.0;
  }
  for (const std::int64_t us : sorted) {
    ++snapshot.round_trip_buckets[RoundTripBucket(us)];
  }
  return snapshot;
}

}  // namespace framework

/*
 * Drives NetworkChannelStats through sends and receives, then compares the snapshot from Take with
 * figures worked out by hand. The timed cases add fixed offsets to one start time, so their
 * results do not depend on how fast the test runs. The threaded case checks totals under
 * concurrent counting, and the registry case clears the shared registry before and after itself so
 * that no entries leak between tests.
 */
#include "platform/framework/network_channel_stats.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace brem_test {
namespace {

using framework::NetworkChannelStats;
using Clock = NetworkChannelStats::Clock;
using std::chrono::milliseconds;

// One scripted call. Steps run in list order, not in order of at_ms: the out-of-order case feeds
// an answer at 30 ms before one at 4 ms.
struct Step {
  enum Kind { Send, Receive } kind;
  std::uint32_t sync_id;
  int at_ms;
};

TEST(NetworkChannelStatsTest, RoundTripsPairASendWithTheFirstAnswerOfItsSyncId) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::int64_t answered;
    double p50, p99, max;
  } cases[] = {
      {"nothing answered", {{Step::Send, 1, 0}}, 0, 0, 0, 0},
      {"one answer", {{Step::Send, 1, 0}, {Step::Receive, 1, 7}}, 1, 7, 7, 7},
      {"a second answer of the same id is not a round trip",
       {{Step::Send, 1, 0}, {Step::Receive, 1, 5}, {Step::Receive, 1, 9}}, 1, 5, 5, 5},
      {"id 0 is a push, never matched", {{Step::Send, 0, 0}, {Step::Receive, 0, 3}}, 0, 0, 0, 0},
      {"an answer nobody asked for", {{Step::Receive, 4, 3}}, 0, 0, 0, 0},
      {"a resend restarts the clock", {{Step::Send, 2, 0}, {Step::Send, 2, 10}, {Step::Receive, 2, 12}}, 1, 2, 2, 2},
      {"answers out of order",
       {{Step::Send, 1, 0}, {Step::Send, 2, 0}, {Step::Send, 3, 0}, {Step::Receive, 3, 1}, {Step::Receive, 1, 30},
        {Step::Receive, 2, 4}},
       3, 4, 30, 30},
  };
  const auto start = Clock::now();
  for (const auto& c : cases) {
    // Fresh counters for each row, because the rows reuse the same sync ids and a send left
    // unanswered in one could pair with an answer in the next.
    NetworkChannelStats stats("x");
    for (const auto& step : c.steps) {
      const auto at = start + milliseconds(step.at_ms);
      if (step.kind == Step::Send) {
        stats.CountSent(10, step.sync_id, at);
      } else {
        stats.CountReceived(step.sync_id, at);
      }
    }
    const auto snapshot = stats.Take();
    EXPECT_EQ(snapshot.answered, c.answered) << c.what;
    // With trips of 1, 30 and 4 ms the sorted list is 1, 4, 30: the median is rank 2, so 4, and
    // the 99th percentile is rank 3, so 30.
    EXPECT_DOUBLE_EQ(snapshot.round_trip_p50_ms, c.p50) << c.what;
    EXPECT_DOUBLE_EQ(snapshot.round_trip_p99_ms, c.p99) << c.what;
    EXPECT_DOUBLE_EQ(snapshot.round_trip_max_ms, c.max) << c.what;
  }
}

TEST(NetworkChannelStatsTest, PercentilesAreNearestRankOverEveryAnswer) {
  NetworkChannelStats stats("x");
  const auto start = Clock::now();
  // Ids start at 1 because id 0 is never matched and would add no round trip.
  for (std::uint32_t id = 1; id <= 200; ++id) {  // round trips of 1..200 ms
    stats.CountSent(1, id, start);
    stats.CountReceived(id, start + milliseconds(id));
  }
  const auto snapshot = stats.Take();
  EXPECT_EQ(snapshot.answered, 200);
  // Nearest rank picks a real sample: 50% of 200 is rank 100 and 99% is rank 198, and here the
  // value at each rank equals the rank.
  EXPECT_DOUBLE_EQ(snapshot.round_trip_p50_ms, 100);
  EXPECT_DOUBLE_EQ(snapshot.round_trip_p99_ms, 198);
  EXPECT_DOUBLE_EQ(snapshot.round_trip_max_ms, 200);
  EXPECT_EQ(snapshot.messages_sent, 200);
  EXPECT_EQ(snapshot.bytes_sent, 200);
  EXPECT_EQ(snapshot.messages_received, 200);
}

// Bucket 0 holds trips under 16 us and each later one covers a doubling, so bucket 6 is 512 to
// 1023 us. The last, 21, starts at 2^24 us and has no upper limit, which the 2^40 row checks.
TEST(NetworkChannelStatsTest, RoundTripsAreCountedInFixedLogScaleBuckets) {
  const struct {
    std::int64_t us;
    std::size_t bucket;
  } cases[] = {{0, 0},   {15, 0},  {16, 1},          {31, 1},          {32, 2},  {1000, 6},
               {1023, 6}, {1024, 7}, {(1 << 24) - 1, 20}, {1 << 24, 21}, {std::int64_t{1} << 40, 21}};
  for (const auto& c : cases) {
    const std::size_t bucket = framework::RoundTripBucket(c.us);
    EXPECT_EQ(bucket, c.bucket) << c.us;
    // Each bucket's upper end is above what it holds and at most the next one's start.
    EXPECT_LT(static_cast<double>(c.us) / 1000.0, framework::RoundTripBucketUpperMs(bucket)) << c.us;
    if (bucket > 0) {
      // Equality is allowed here because a trip of exactly 16 us sits on the boundary and belongs
      // to the upper bucket.
      EXPECT_GE(static_cast<double>(c.us) / 1000.0, framework::RoundTripBucketUpperMs(bucket - 1)) << c.us;
    }
  }
  NetworkChannelStats stats("x");
  const auto start = Clock::now();
  const std::int64_t trips_us[] = {10, 20, 25, 1500, 20000000};
  std::uint32_t id = 1;
  for (const auto us : trips_us) {
    stats.CountSent(1, id, start);
    // The increment comes after the send has used the same id, so each pair matches.
    stats.CountReceived(id++, start + std::chrono::microseconds(us));
  }
  std::array<std::int64_t, framework::kRoundTripBuckets> expected{};
  // 10 us falls in bucket 0, 20 and 25 in bucket 1, 1500 in bucket 7 (1024 to 2047), and 20000000
  // lies past 2^24.
  expected[0] = 1;
  expected[1] = 2;
  expected[7] = 1;
  expected[21] = 1;
  EXPECT_EQ(stats.Take().round_trip_buckets, expected);
}

TEST(NetworkChannelStatsTest, ReceivingThreadsCountWhileTheMainThreadSends) {
  NetworkChannelStats stats("x");
  constexpr std::uint32_t kPerThread = 2000;
  std::vector<std::thread> receivers;
  for (std::uint32_t t = 0; t < 4; ++t) {
    receivers.emplace_back([&stats, t] {
      for (std::uint32_t i = 0; i < kPerThread; ++i) {
        // Thread t takes ids t * 2000 + 1 to (t + 1) * 2000, so the four ranges never overlap and
        // together cover the 1 to 8000 sent below.
        stats.CountReceived(t * kPerThread + i + 1);
        stats.CountBytesReceived(3);
      }
    });
  }
  for (std::uint32_t id = 1; id <= 4 * kPerThread; ++id) {
    stats.CountSent(2, id);
  }
  // Joining before Take makes the received totals exact.
  for (auto& receiver : receivers) {
    receiver.join();
  }
  const auto snapshot = stats.Take();
  EXPECT_EQ(snapshot.messages_received, 4 * kPerThread);
  EXPECT_EQ(snapshot.bytes_received, 3 * 4 * kPerThread);
  EXPECT_EQ(snapshot.messages_sent, 4 * kPerThread);
  // Only an upper bound holds, since an answer may be counted before its send and then matches
  // nothing.
  EXPECT_LE(snapshot.answered, 4 * kPerThread);
}

TEST(NetworkChannelStatsTest, TheRegistryKeepsAChannelsCountsAfterItIsGone) {
  NetworkChannelStats::ClearRegistry();
  {
    const auto stats = NetworkChannelStats::Register("game");
    stats->CountConnect();
    stats->CountDisconnect();
    stats->CountConnect();
  }
  NetworkChannelStats::Register("chat");
  const auto all = NetworkChannelStats::All();
  // A hard stop, because the checks below index both entries. They also fix the order as that of
  // registration, "game" before "chat".
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "game");
  EXPECT_EQ(all[0].connects, 2);
  EXPECT_EQ(all[0].disconnects, 1);
  EXPECT_EQ(all[1].name, "chat");
  NetworkChannelStats::ClearRegistry();
}

}  // namespace
}  // namespace brem_test

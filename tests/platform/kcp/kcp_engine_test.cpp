// Two engines over an in-process link with a seeded random source and a
// simulated clock: loss, reordering (random delay), duplication.

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kcp/kcp_engine.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Loss and duplicate are probabilities from 0 to 1. With a delay of 10 and a jitter of 30 a
// datagram takes 10 to 40 ms, so one sent at 0 can arrive at 40, after one sent at 10 that arrives
// at 20.
struct LinkShape {
  double loss = 0.0;
  double duplicate = 0.0;
  std::uint32_t delay_ms = 5;
  std::uint32_t jitter_ms = 0;  // random extra delay: reorders datagrams
};

// Ends 0 and 1; the clock moves to whichever comes first: a delivery or an
// engine's Check time.
class SimulatedLink {
 public:
  SimulatedLink(LinkShape shape, std::uint32_t seed, std::uint32_t start_ms)
      : shape_(shape), rng_(seed), now_(start_ms) {
    for (int side = 0; side < 2; ++side) {
      // Both engines share the conversation number 77. The callback keeps a pointer to this link,
      // so the link must stay where it was constructed.
      engines_.push_back(std::make_unique<kcp::Engine>(77, [this, side](std::span<const std::uint8_t> datagram) {
        Transmit(side, Bytes(datagram.begin(), datagram.end()));
      }));
    }
  }

  kcp::Engine& End(int side) { return *engines_[static_cast<std::size_t>(side)]; }
  std::uint32_t Now() const { return now_; }
  // Every datagram an end sent, in order (before loss).
  const std::vector<Bytes>& Sent(int side) const { return sent_[side]; }
  // Drops every datagram from SIDE while set.
  void Cut(int side, bool cut) { cut_[side] = cut; }
  // Drops the next datagram from SIDE.
  void DropNext(int side) { drop_next_[side] = true; }

  // One step: deliver what is due, update both engines at their check time.
  void Step() {
    // The clock moves at most one second per step, even if neither engine nor any datagram asks
    // for an earlier time.
    std::uint32_t next = now_ + 1000;
    for (auto& engine : engines_) {
      next = Earlier(next, engine->Check(now_));
    }
    if (!in_flight_.empty()) {
      next = Earlier(next, in_flight_.begin()->first);
    }
    // An engine may ask for the present moment. Moving at least 1 ms then keeps RunUntil from
    // looping forever on a clock that stands still.
    now_ = static_cast<std::int32_t>(next - now_) > 0 ? next : now_ + 1;
    while (!in_flight_.empty() && static_cast<std::int32_t>(in_flight_.begin()->first - now_) <= 0) {
      auto [to, datagram] = std::move(in_flight_.begin()->second);
      // Taken out of the map before Input runs, so that begin() can't have become another entry by
      // the time it is erased.
      in_flight_.erase(in_flight_.begin());
      End(to).Input(datagram);
    }
    for (auto& engine : engines_) {
      // Updates follow the deliveries, so an acknowledgement that arrived at this moment counts
      // before the engine decides what to resend.
      engine->Update(now_);
    }
  }

  // Steps until DONE holds or LIMIT simulated ms have passed; true when done.
  template <typename Done>
  bool RunUntil(Done done, std::uint32_t limit_ms) {
    const std::uint32_t start = now_;
    while (!done()) {
      // The unsigned difference stays right across the wrap: from 0xFFFFF000 to 0x100 it is
      // 0x1100, or 4352 ms. DONE is tested first, so a condition met by the last step still counts
      // even if that step passed the limit.
      if (now_ - start > limit_ms) {
        return false;
      }
      Step();
    }
    return true;
  }

 private:
  // Compares by the sign of the difference, as the clock wraps: 0xFFFFFFF0 is earlier than 0x10,
  // since their difference is -32. This holds while the two times are less than 2^31 ms apart.
  static std::uint32_t Earlier(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a - b) <= 0 ? a : b;
  }

  void Transmit(int from, Bytes datagram) {
    // Recorded before any drop, so Sent counts transmissions and not arrivals.
    sent_[from].push_back(datagram);
    if (cut_[from] || drop_next_[from]) {
      drop_next_[from] = false;
      return;
    }
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // The chance is below 1 and at least 0, so a loss of 0 drops nothing. The draws come in a
    // fixed order from a seeded generator, which makes a run repeatable; an extra draw here
    // changes the whole course of each lossy test.
    if (chance(rng_) < shape_.loss) {
      return;
    }
    const int copies = chance(rng_) < shape_.duplicate ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
      // Drawn for each copy, so a duplicate can arrive well apart from its twin.
      const std::uint32_t jitter =
          shape_.jitter_ms == 0 ? 0 : std::uniform_int_distribution<std::uint32_t>(0, shape_.jitter_ms)(rng_);
      in_flight_.emplace(now_ + shape_.delay_ms + jitter, std::make_pair(1 - from, datagram));
    }
  }

  LinkShape shape_;
  std::mt19937 rng_;
  std::uint32_t now_;
  std::vector<std::unique_ptr<kcp::Engine>> engines_;
  // Keyed by arrival time, with the receiving end and the bytes. Entries with equal keys keep
  // their insertion order, so datagrams due at the same time arrive in the order sent.
  std::multimap<std::uint32_t, std::pair<int, Bytes>> in_flight_;
  std::vector<Bytes> sent_[2];
  bool cut_[2] = {false, false};
  bool drop_next_[2] = {false, false};
};

// 131 is odd, so the first bytes of any 256 consecutive indexes all differ: index 0 starts with 0,
// index 1 with 131, index 2 with 6. A swapped or repeated message of the same size therefore fails
// the comparison.
Bytes MessageOf(std::size_t size, std::uint32_t index) {
  Bytes message(size);
  for (std::size_t i = 0; i < size; ++i) {
    message[i] = static_cast<std::uint8_t>((index * 131 + i * 7) & 0xFF);
  }
  return message;
}

// Whole messages taken out of ENGINE so far.
std::vector<Bytes> Drain(kcp::Engine& engine) {
  std::vector<Bytes> messages;
  // A negative size means that no whole message is ready, so a message with fragments still
  // missing stays in the engine.
  for (int size = engine.PeekSize(); size >= 0; size = engine.PeekSize()) {
    Bytes message(static_cast<std::size_t>(size));
    EXPECT_EQ(engine.Recv(message), size);
    messages.push_back(std::move(message));
  }
  return messages;
}

// One datagram can carry several segments, so this walks from header to header. The command is the
// byte after the four of the conversation number, and the payload length stands little-endian at
// offset 20. Its low two bytes suffice, as a segment is no longer than its datagram.
bool HasCommand(const std::vector<Bytes>& datagrams, std::uint8_t command) {
  for (const Bytes& datagram : datagrams) {
    for (std::size_t offset = 0; offset + kcp::kOverhead <= datagram.size();) {
      if (datagram[offset + 4] == command) {
        return true;
      }
      const std::uint32_t length = datagram[offset + 20] | (datagram[offset + 21] << 8);
      offset += kcp::kOverhead + length;
    }
  }
  return false;
}

// The four numbers from nodelay to nc go to NoDelay in this order; a nonzero nc turns the
// congestion window off.
struct Settings {
  const char* name;
  int nodelay, interval, resend, nc, send_window, receive_window;
  std::uint32_t start_ms;
};

// The channel's fast mode, and the protocol's defaults with the congestion
// window on; the second starts just before the 32-bit clock wraps.
const Settings kSettings[] = {
    {"fast mode", 1, 10, 2, 1, 64, 64, 1000},
    {"defaults, clock wrapping", 0, 100, 0, 0, 32, 32, 0xFFFFF000u},
};

TEST(KcpEngineTest, MessagesOfOneByteTo64KiBArriveWholeAndInOrderUnderLossReorderAndDuplication) {
  // 1375, 1376 and 1377 lie around the payload of one segment, 1400 - 24 = 1376, where a message
  // goes from one fragment to two. 65536 bytes take 48 fragments.
  const std::vector<std::size_t> sizes = {1, 2, 100, 1375, 1376, 1377, 4000, 20000, 65536};
  for (const Settings& s : kSettings) {
    SimulatedLink link({.loss = 0.2, .duplicate = 0.1, .delay_ms = 10, .jitter_ms = 30}, 20270101, s.start_ms);
    for (int side = 0; side < 2; ++side) {
      link.End(side).NoDelay(s.nodelay, s.interval, s.resend, s.nc);
      link.End(side).WndSize(s.send_window, s.receive_window);
    }
    std::vector<Bytes> sent;
    for (std::uint32_t round = 0; round < 3; ++round) {
      for (const std::size_t size : sizes) {
        sent.push_back(MessageOf(size, static_cast<std::uint32_t>(sent.size())));
        ASSERT_EQ(link.End(0).Send(sent.back()), 0) << s.name;
      }
    }
    std::vector<Bytes> received;
    // The condition also collects: each step empties the receiver, so its window doesn't close.
    // Waiting for WaitSnd to reach 0 makes sure that the acknowledgements got back too.
    const bool done = link.RunUntil(
        [&] {
          for (Bytes& message : Drain(link.End(1))) {
            received.push_back(std::move(message));
          }
          return received.size() >= sent.size() && link.End(0).WaitSnd() == 0;
        },
        600000);
    EXPECT_TRUE(done) << s.name << ": " << received.size() << " of " << sent.size();
    // The wait ends at "at least as many", so a message delivered twice shows up here as a
    // surplus. It also guards the indexes in the loop below.
    ASSERT_EQ(received.size(), sent.size()) << s.name;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(received[i], sent[i]) << s.name << ", message " << i;
    }
    // With a fifth of the datagrams lost there must have been resends; none would mean that the
    // link dropped nothing and the test proved little.
    EXPECT_GT(link.End(0).TimeoutRetransmissions() + link.End(0).FastRetransmissions(), 0u) << s.name;
    EXPECT_FALSE(link.End(0).DeadLink()) << s.name;
  }
}

TEST(KcpEngineTest, EveryDatagramFitsTheMtuAndFullSegmentsFillIt) {
  for (const int mtu : {50, 576, 1400}) {
    SimulatedLink link({}, 1, 0);
    ASSERT_EQ(link.End(0).SetMtu(mtu), 0);
    link.End(0).NoDelay(1, 10, 2, 1);
    // Five full payloads: at an MTU of 50 that is 26 * 5 = 130 bytes, sent as five datagrams of 24
    // + 26 bytes. The congestion window is off, so one flush can send them all.
    ASSERT_EQ(link.End(0).Send(MessageOf(static_cast<std::size_t>(mtu - kcp::kOverhead) * 5, 0)), 0);
    link.Step();
    ASSERT_EQ(link.Sent(0).size(), 5u) << "mtu " << mtu;
    for (const Bytes& datagram : link.Sent(0)) {
      EXPECT_EQ(datagram.size(), static_cast<std::size_t>(mtu)) << "mtu " << mtu;
    }
  }
}

TEST(KcpEngineTest, AMessageOf127FragmentsIsSentAndOneByteMoreIsRefused) {
  struct Case {
    int mtu;
    std::size_t limit;
  };
  // 174752 is 127 * 1376, the payload at an MTU of 1400; at 50 the payload is 26 bytes.
  for (const Case c : {Case{1400, 174752}, Case{50, 127 * 26}}) {
    SimulatedLink link({.loss = 0.1, .delay_ms = 5}, 7, 0);
    for (int side = 0; side < 2; ++side) {
      ASSERT_EQ(link.End(side).SetMtu(c.mtu), 0);
      link.End(side).NoDelay(1, 10, 2, 1);
      // 127 fragments don't fit a send window of 64 at once, so the message goes out in several
      // rounds. The receive window stays at its minimum of 128, large enough to hold it whole.
      link.End(side).WndSize(64, 64);
    }
    EXPECT_EQ(link.End(0).Send(MessageOf(c.limit + 1, 1)), -2) << "mtu " << c.mtu;
    EXPECT_EQ(link.End(0).WaitSnd(), 0) << "a refused message queues nothing";
    const Bytes message = MessageOf(c.limit, 2);
    ASSERT_EQ(link.End(0).Send(message), 0) << "mtu " << c.mtu;
    std::vector<Bytes> received;
    ASSERT_TRUE(link.RunUntil([&] { received = Drain(link.End(1)); return !received.empty(); }, 60000));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], message);
  }
}

TEST(KcpEngineTest, ASegmentSkippedByTwoAcknowledgementsIsResentBeforeItsTimeout) {
  SimulatedLink link({.delay_ms = 2}, 3, 0);
  for (int side = 0; side < 2; ++side) {
    // The third argument is the number of later acknowledgements that must skip a segment before
    // it is resent; 2 matches the two messages that follow the lost one.
    link.End(side).NoDelay(1, 10, 2, 1);
  }
  // Only the first datagram is lost. Messages 1 and 2 arrive, and their acknowledgements both skip
  // segment 0, which triggers the resend.
  link.DropNext(0);  // the datagram of message 0
  for (std::uint32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(link.End(0).Send(MessageOf(10, i)), 0);
    // One flush each, so each message travels alone.
    const std::uint32_t until = link.Now() + 10;
    link.RunUntil([&] { return link.Now() >= until; }, 100);
  }
  std::vector<Bytes> received;
  ASSERT_TRUE(link.RunUntil([&] {
    for (Bytes& m : Drain(link.End(1))) received.push_back(std::move(m));
    return received.size() == 3;
  }, 150));  // well before the first timeout of 200 ms
  // One resend and no timeout: the gap was closed by the skipped acknowledgements alone. Until
  // then messages 1 and 2 wait at the receiver, because delivery is in order.
  EXPECT_EQ(link.End(0).FastRetransmissions(), 1u);
  EXPECT_EQ(link.End(0).TimeoutRetransmissions(), 0u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(received[i], MessageOf(10, i));
  }
}

TEST(KcpEngineTest, WithFastResendOffOnlyTheTimeoutResends) {
  SimulatedLink link({.delay_ms = 2}, 3, 0);
  for (int side = 0; side < 2; ++side) {
    // A resend count of 0 turns the fast resend off; the rest matches the test above, so the
    // difference in the counters comes from this setting.
    link.End(side).NoDelay(1, 10, 0, 1);
  }
  link.DropNext(0);
  for (std::uint32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(link.End(0).Send(MessageOf(10, i)), 0);
    const std::uint32_t until = link.Now() + 10;
    link.RunUntil([&] { return link.Now() >= until; }, 100);
  }
  // Messages 1 and 2 can't be delivered before message 0, so the first readable message means that
  // the lost one was resent. The limit leaves room for the timeout of 200 ms.
  ASSERT_TRUE(link.RunUntil([&] { return link.End(1).PeekSize() >= 0; }, 1000));
  EXPECT_EQ(link.End(0).FastRetransmissions(), 0u);
  EXPECT_EQ(link.End(0).TimeoutRetransmissions(), 1u);
}

TEST(KcpEngineTest, AFullReceiverIsProbedAndTellsWhenItsWindowOpens) {
  SimulatedLink link({.delay_ms = 5}, 9, 0);
  for (int side = 0; side < 2; ++side) {
    link.End(side).NoDelay(1, 10, 2, 1);
    link.End(side).WndSize(64, 128);
  }
  for (std::uint32_t i = 0; i < 200; ++i) {
    ASSERT_EQ(link.End(0).Send(MessageOf(8, i)), 0);
  }
  // Nobody reads at end 1: its queue fills to 128 and its window closes.
  link.RunUntil([&] { return false; }, 20000);
  EXPECT_EQ(link.End(0).RemoteWindow(), 0);
  // Of the 200 messages 128 sit unread at end 1, which leaves 200 - 128 = 72 with the sender.
  EXPECT_EQ(link.End(0).WaitSnd(), 72);
  EXPECT_TRUE(HasCommand(link.Sent(0), kcp::kCommandWindowProbe));
  EXPECT_TRUE(HasCommand(link.Sent(1), kcp::kCommandWindowTell));  // answers to the probes

  // Reading is what opens the window again; the remaining 72 messages can only follow after it.
  std::vector<Bytes> received = Drain(link.End(1));
  ASSERT_EQ(received.size(), 128u);
  ASSERT_TRUE(link.RunUntil([&] {
    for (Bytes& m : Drain(link.End(1))) received.push_back(std::move(m));
    return received.size() == 200;
  }, 2000));  // the window tell reopens it at once, not at the next probe
  for (std::uint32_t i = 0; i < 200; ++i) {
    EXPECT_EQ(received[i], MessageOf(8, i));
  }
}

TEST(KcpEngineTest, AnUnansweredSegmentMakesTheLinkDeadAfterTheDeadLinkTransmissions) {
  for (const std::uint32_t dead_link : {20u, 5u}) {
    SimulatedLink link({}, 5, 0);
    link.End(0).NoDelay(1, 5000, 2, 1);  // long steps: the timeouts grow to days
    link.End(0).SetDeadLink(dead_link);
    // With end 0 cut off no acknowledgement can come back, so each transmission after the first is
    // caused by a timeout.
    link.Cut(0, true);
    ASSERT_EQ(link.End(0).Send(MessageOf(10, 0)), 0);
    // The largest limit that still fits the signed clock comparisons, about 24 days of simulated
    // time.
    ASSERT_TRUE(link.RunUntil([&] { return link.End(0).DeadLink(); }, 0x7FFFFFFF));
    // Sent also counts dropped datagrams: with a limit of 5 there is one first transmission and 4
    // resends.
    EXPECT_EQ(link.Sent(0).size(), dead_link);
    EXPECT_EQ(link.End(0).TimeoutRetransmissions(), dead_link - 1);
  }
}

TEST(KcpEngineTest, CheckNeverAsksForLaterThanOneIntervalAndAtOnceForADueResend) {
  SimulatedLink link({}, 5, 100);
  kcp::Engine& engine = link.End(0);
  engine.NoDelay(1, 10, 2, 1);
  EXPECT_EQ(engine.Check(100), 100u) << "never updated";
  engine.Update(100);
  // The first update at 100 sets the next flush to 110. Asking again at 105 gives the same 110, as
  // the flush time is fixed and doesn't move with the question.
  EXPECT_EQ(engine.Check(100), 110u);
  EXPECT_EQ(engine.Check(105), 110u);
  link.Cut(0, true);
  ASSERT_EQ(engine.Send(MessageOf(1, 0)), 0);
  engine.Update(110);
  // The segment's timeout (200 ms) lies beyond the next flush.
  EXPECT_EQ(engine.Check(111), 120u);
  // Sent at 110 with a timeout of 200 ms, the segment is due at 310, so Check returns the very
  // time it was given.
  EXPECT_EQ(engine.Check(310), 310u);
}

TEST(KcpEngineTest, SettingsKeepTheirBounds) {
  kcp::Engine engine(1, [](std::span<const std::uint8_t>) {});
  EXPECT_EQ(engine.Mtu(), 1400);
  EXPECT_EQ(engine.Mss(), 1376);
  EXPECT_EQ(engine.SendWindow(), 32);
  EXPECT_EQ(engine.ReceiveWindow(), 128);
  EXPECT_EQ(engine.Interval(), 100);
  EXPECT_EQ(engine.MinRto(), 100);
  EXPECT_EQ(engine.Rto(), 200);
  engine.WndSize(64, 64);
  EXPECT_EQ(engine.SendWindow(), 64);
  EXPECT_EQ(engine.ReceiveWindow(), 128) << "a receive window holds a message of 127 fragments";
  // A window of 0 leaves the current value alone, so the send window stays at 64 while the receive
  // window rises to 300.
  engine.WndSize(0, 300);
  EXPECT_EQ(engine.SendWindow(), 64);
  EXPECT_EQ(engine.ReceiveWindow(), 300);
  // An interval of 1 is raised to 10, and 9000 below is cut to 5000. The first argument also picks
  // the smallest resend timeout, 30 with nodelay and 100 without.
  engine.NoDelay(1, 1, -1, -1);
  EXPECT_EQ(engine.MinRto(), 30);
  EXPECT_EQ(engine.Interval(), 10);
  engine.NoDelay(0, 9000, -1, -1);
  EXPECT_EQ(engine.MinRto(), 100);
  EXPECT_EQ(engine.Interval(), 5000);
  engine.SetMinRto(40);
  EXPECT_EQ(engine.MinRto(), 40);
  // A refused MTU changes nothing. 50 is the smallest accepted, with 50 - 24 = 26 bytes of
  // payload.
  EXPECT_EQ(engine.SetMtu(49), -1);
  EXPECT_EQ(engine.Mtu(), 1400);
  EXPECT_EQ(engine.SetMtu(50), 0);
  EXPECT_EQ(engine.Mss(), 26);
}

TEST(KcpEngineTest, ARecvIntoATooSmallBufferKeepsTheMessage) {
  SimulatedLink link({}, 5, 0);
  link.End(0).NoDelay(1, 10, 2, 1);
  ASSERT_EQ(link.End(0).Send(MessageOf(3000, 4)), 0);
  ASSERT_TRUE(link.RunUntil([&] { return link.End(1).PeekSize() >= 0; }, 1000));
  // One byte short of the message, which spans three fragments. The call must fail before it takes
  // out any of them, or the Drain below could not return the message whole.
  Bytes small(2999);
  EXPECT_EQ(link.End(1).Recv(small), -3);
  const auto messages = Drain(link.End(1));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], MessageOf(3000, 4));
}

}  // namespace

namespace {

TEST(KcpEngineIdleTest, AnEngineIsIdleOnlyWithNothingToSendAcknowledgeOrProbe) {
  SimulatedLink link({.delay_ms = 5}, 11, 0);
  for (int side = 0; side < 2; ++side) {
    link.End(side).NoDelay(1, 10, 2, 1);
  }
  EXPECT_TRUE(link.End(0).Idle()) << "new";
  ASSERT_EQ(link.End(0).Send(MessageOf(5, 0)), 0);
  EXPECT_FALSE(link.End(0).Idle()) << "a message queued";
  link.Step();
  EXPECT_FALSE(link.End(0).Idle()) << "a segment unacknowledged";
  ASSERT_TRUE(link.RunUntil([&] { return link.End(1).PeekSize() >= 0; }, 100));
  // The message has been delivered in this step, but its acknowledgement waits for the next flush,
  // so the receiver still has something to send.
  EXPECT_FALSE(link.End(1).Idle()) << "an acknowledgement to send";
  ASSERT_TRUE(link.RunUntil([&] { return link.End(0).WaitSnd() == 0 && link.End(1).Idle(); }, 100));
  EXPECT_TRUE(link.End(0).Idle()) << "acknowledged";
  // A peer whose window is closed must be probed, so the engine is not idle.
  const Bytes closed = {77, 0, 0, 0, kcp::kCommandWindowTell, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  // Handed straight to the engine, past the link. The 24 bytes are a bare header for conversation
  // 77 with a window of 0; the later 1 acknowledges segment 0, which was acknowledged already, so
  // only the window changes.
  ASSERT_EQ(link.End(0).Input(closed), 0);
  EXPECT_FALSE(link.End(0).Idle()) << "remote window closed";
}

}  // namespace

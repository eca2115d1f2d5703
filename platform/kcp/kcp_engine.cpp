/*
 * Runs one end of a reliable message exchange over datagrams. Send cuts a message into segments on
 * snd_queue_; Flush moves them into snd_buf_ as the windows allow, numbers them, and transmits or
 * retransmits them until Input sees them acknowledged. In the other direction Input sorts data by
 * serial into rcv_buf_, MoveReceived passes the gap-free run on to rcv_queue_, and Recv joins the
 * fragments into a message. Update stores the caller's clock in current_, which Input and Flush
 * read, so Flush does nothing before the first Update.
 */
#include "platform/kcp/kcp_engine.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kcp {

namespace {

constexpr std::int32_t kRtoNoDelay = 30;
constexpr std::int32_t kRtoMin = 100;
constexpr std::int32_t kRtoMax = 60000;
// Bits of probe_: they collect requests for a window probe or a window report, which the next
// Flush sends and clears.
constexpr std::uint32_t kAskSend = 1;
constexpr std::uint32_t kAskTell = 2;
constexpr std::uint32_t kThreshMin = 2;
constexpr std::uint32_t kProbeInit = 7000;
constexpr std::uint32_t kProbeLimit = 120000;

// The unsigned subtraction wraps, so order survives a counter overflow: Diff(5, 0xFFFFFFFB) is 10.
// This holds while the two values are less than 2^31 apart.
std::int32_t Diff(std::uint32_t later, std::uint32_t earlier) noexcept {
  return static_cast<std::int32_t>(later - earlier);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

std::uint32_t Get32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

Engine::Engine(std::uint32_t conversation, Output output) : conv_(conversation), output_(std::move(output)) {
  pending_.reserve(mtu_);
}

int Engine::Send(std::span<const std::uint8_t> message) {
  // An empty message still takes one segment, so the other end receives it as a message of size 0.
  // With an mss_ of 1376, 3000 bytes give (3000 + 1375) / 1376 = 3 segments of 1376, 1376 and 248
  // bytes.
  const std::size_t count = message.size() <= mss_ ? 1 : (message.size() + mss_ - 1) / mss_;
  if (count > static_cast<std::size_t>(kMaxFragments)) {
    return -2;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = i * mss_;
    const std::size_t length = std::min<std::size_t>(mss_, message.size() - offset);
    Segment segment;
    segment.data.assign(message.begin() + static_cast<std::ptrdiff_t>(offset),
                        message.begin() + static_cast<std::ptrdiff_t>(offset + length));
    // Fragments count down, here 2, 1, 0, so the first tells how many follow and 0 marks the end
    // of the message.
    segment.frg = static_cast<std::uint8_t>(count - i - 1);
    snd_queue_.push_back(std::move(segment));
  }
  return 0;
}

int Engine::PeekSize() const {
  if (rcv_queue_.empty()) {
    return -1;
  }
  const Segment& front = rcv_queue_.front();
  if (front.frg == 0) {
    return static_cast<int>(front.data.size());
  }
  // The queue is in serial order without gaps, so a front fragment numbered 2 needs three queued
  // segments before its message can be complete.
  if (rcv_queue_.size() < static_cast<std::size_t>(front.frg) + 1) {
    return -1;
  }
  std::size_t size = 0;
  for (const Segment& segment : rcv_queue_) {
    size += segment.data.size();
    if (segment.frg == 0) {
      return static_cast<int>(size);
    }
  }
  return -1;
}

int Engine::Recv(std::span<std::uint8_t> buffer) {
  const int size = PeekSize();
  if (size < 0) {
    return -1;
  }
  if (static_cast<std::size_t>(size) > buffer.size()) {
    return -3;
  }
  // Must be read before segments are taken out: a full queue means WindowUnused has been reporting
  // 0 to the peer.
  const bool recover = rcv_queue_.size() >= rcv_wnd_;
  std::size_t offset = 0;
  while (!rcv_queue_.empty()) {
    Segment segment = std::move(rcv_queue_.front());
    rcv_queue_.pop_front();
    std::copy(segment.data.begin(), segment.data.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
    offset += segment.data.size();
    if (segment.frg == 0) {
      break;
    }
  }
  // The freed room may let buffered segments move up. This comes before the window test below
  // because it can fill the queue again.
  MoveReceived();
  if (recover && rcv_queue_.size() < rcv_wnd_) {
    probe_ |= kAskTell;  // the window opens again: tell the sender now
  }
  return size;
}

// Stops at the first missing serial or when the queue is full. rcv_nxt_ advances only here, so the
// una sent to the peer covers just what has reached rcv_queue_.
void Engine::MoveReceived() {
  while (!rcv_buf_.empty() && rcv_buf_.front().sn == rcv_nxt_ && rcv_queue_.size() < rcv_wnd_) {
    rcv_queue_.push_back(std::move(rcv_buf_.front()));
    rcv_buf_.pop_front();
    ++rcv_nxt_;
  }
}

void Engine::UpdateRtt(std::int32_t rtt) {
  // A peer's echoed timestamp can make RTT any value up to 2^31 - 1: the sums
  // are taken in 64 bits, and every stored value stays within [0, RTT].
  const std::int64_t sample = rtt;
  std::int64_t srtt = rx_srtt_;
  std::int64_t rttval = rx_rttval_;
  // A smoothed value of 0 means no sample yet, which is why later updates keep it at 1 or more.
  // With an interval of 100, a first sample of 100 gives 100 + max(100, 4 * 50) = 300; a second of
  // 180 gives a deviation of 57, a mean of 110 and a timeout of 338.
  if (srtt == 0) {
    srtt = sample;
    rttval = sample / 2;
  } else {
    rttval = (3 * rttval + std::abs(sample - srtt)) / 4;
    srtt = std::max<std::int64_t>((7 * srtt + sample) / 8, 1);
  }
  rx_srtt_ = static_cast<std::int32_t>(srtt);
  rx_rttval_ = static_cast<std::int32_t>(rttval);
  const std::int64_t rto = srtt + std::max<std::int64_t>(interval_, 4 * rttval);
  // Not std::clamp: a minimum set above the maximum must not make it undefined.
  rx_rto_ =
      static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(rto, rx_minrto_), kRtoMax));
}

// Recomputes the oldest unacknowledged serial, so it has to follow each removal from snd_buf_;
// with nothing outstanding it equals snd_nxt_.
void Engine::ShrinkBuffer() {
  snd_una_ = snd_buf_.empty() ? snd_nxt_ : snd_buf_.front().sn;
}

void Engine::ParseAck(std::uint32_t sn) {
  if (Diff(sn, snd_una_) < 0 || Diff(sn, snd_nxt_) >= 0) {
    return;
  }
  for (auto it = snd_buf_.begin(); it != snd_buf_.end(); ++it) {
    if (it->sn == sn) {
      snd_buf_.erase(it);
      return;
    }
    if (Diff(sn, it->sn) < 0) {
      return;
    }
  }
}

// una is cumulative: a value of 7 removes serials 5 and 6 but keeps 7, which the peer still
// expects.
void Engine::ParseUna(std::uint32_t una) {
  while (!snd_buf_.empty() && Diff(una, snd_buf_.front().sn) > 0) {
    snd_buf_.pop_front();
  }
}

void Engine::ParseFastAck(std::uint32_t sn) {
  // When the highest acknowledged serial was also the oldest outstanding, snd_una_ has already
  // passed it and nothing counts as skipped.
  if (Diff(sn, snd_una_) < 0 || Diff(sn, snd_nxt_) >= 0) {
    return;
  }
  // Every older segment still unacknowledged was skipped once more.
  for (Segment& segment : snd_buf_) {
    if (Diff(sn, segment.sn) <= 0) {
      break;
    }
    ++segment.fastack;
  }
}

void Engine::ParseData(Segment segment) {
  const std::uint32_t sn = segment.sn;
  // Accepts only serials from rcv_nxt_ up to, but not including, rcv_nxt_ + rcv_wnd_, which bounds
  // the size of rcv_buf_.
  if (Diff(sn, rcv_nxt_ + rcv_wnd_) >= 0 || Diff(sn, rcv_nxt_) < 0) {
    return;
  }
  // Searching from the back places a segment newer than all those buffered after one step; the
  // loop leaves the iterator just behind the nearest older serial.
  auto it = rcv_buf_.end();
  while (it != rcv_buf_.begin()) {
    auto before = std::prev(it);
    if (before->sn == sn) {
      return;  // duplicate
    }
    if (Diff(sn, before->sn) > 0) {
      break;
    }
    it = before;
  }
  rcv_buf_.insert(it, std::move(segment));
  MoveReceived();
}

int Engine::Input(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < static_cast<std::size_t>(kOverhead)) {
    return -1;
  }
  const std::uint32_t prev_una = snd_una_;
  bool have_ack = false;
  std::uint32_t max_ack = 0;
  int result = 0;
  std::size_t offset = 0;
  while (datagram.size() - offset >= static_cast<std::size_t>(kOverhead)) {
    const std::uint8_t* p = datagram.data() + offset;
    Segment segment;
    segment.conv = Get32(p);
    segment.cmd = p[4];
    segment.frg = p[5];
    segment.wnd = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
    segment.ts = Get32(p + 8);
    segment.sn = Get32(p + 12);
    segment.una = Get32(p + 16);
    const std::uint32_t length = Get32(p + 20);
    offset += kOverhead;
    // Errors leave the loop rather than the function, so acknowledgements already read still reach
    // the fast-resend and window steps below.
    if (segment.conv != conv_) {
      result = -1;
      break;
    }
    // Compared with the bytes that remain, not added to offset, so a huge length cannot overflow
    // the test.
    if (length > datagram.size() - offset) {
      result = -2;
      break;
    }
    if (segment.cmd < kCommandPush || segment.cmd > kCommandWindowTell) {
      result = -3;
      break;
    }
    // The window and una fields count in every segment, whatever its command.
    rmt_wnd_ = segment.wnd;
    ParseUna(segment.una);
    ShrinkBuffer();
    if (segment.cmd == kCommandAck) {
      // The peer echoes the timestamp of the data segment. current_ is the time of the last
      // Update, so samples are only as fine as the caller's update rhythm.
      if (Diff(current_, segment.ts) >= 0) {
        UpdateRtt(Diff(current_, segment.ts));
      }
      ParseAck(segment.sn);
      ShrinkBuffer();
      if (!have_ack || Diff(segment.sn, max_ack) > 0) {
        max_ack = segment.sn;
        have_ack = true;
      }
    } else if (segment.cmd == kCommandPush) {
      // Serials already received are acknowledged again, because the earlier acknowledgement may
      // have been lost and the peer would keep resending. Those beyond the window get none, so the
      // peer sends them again later.
      if (Diff(segment.sn, rcv_nxt_ + rcv_wnd_) < 0) {
        acks_.push_back(Ack{segment.sn, segment.ts});
        if (Diff(segment.sn, rcv_nxt_) >= 0) {
          segment.data.assign(p + kOverhead, p + kOverhead + length);
          ParseData(std::move(segment));
        }
      }
    } else if (segment.cmd == kCommandWindowProbe) {
      probe_ |= kAskTell;
    }
    offset += length;
  }
  if (have_ack) {
    ParseFastAck(max_ack);
  }
  if (Diff(snd_una_, prev_una) > 0 && cwnd_ < rmt_wnd_) {
    // Slow start below the threshold, then additive increase.
    if (cwnd_ < ssthresh_) {
      ++cwnd_;
      incr_ += mss_;
    } else {
      incr_ = std::max(incr_, mss_);
      // With mss_ 1376 and cwnd_ 2, incr_ goes from 2752 to 3526 (688 + 86), short of 3 * 1376 =
      // 4128. The next advance adds 536 + 86 and reaches 4148, so cwnd_ is recomputed, rounding
      // up.
      incr_ += (mss_ * mss_) / incr_ + (mss_ / 16);
      if ((cwnd_ + 1) * mss_ <= incr_) {
        cwnd_ = (incr_ + mss_ - 1) / mss_;
      }
    }
    if (cwnd_ > rmt_wnd_) {
      cwnd_ = rmt_wnd_;
      incr_ = rmt_wnd_ * mss_;
    }
  }
  return result;
}

std::uint16_t Engine::WindowUnused() const {
  if (rcv_queue_.size() < rcv_wnd_) {
    return static_cast<std::uint16_t>(std::min<std::size_t>(rcv_wnd_ - rcv_queue_.size(), 0xFFFF));
  }
  return 0;
}

void Engine::EmitPending() {
  if (!pending_.empty()) {
    // The callback gets a view of pending_, which is cleared right afterwards, so it must use or
    // copy the bytes before returning.
    output_(pending_);
    pending_.clear();
  }
}

void Engine::Emit(const Segment& segment) {
  // Segments share a datagram until the next one would exceed mtu_. A full segment of mss_ bytes
  // plus its header fills a datagram exactly.
  if (pending_.size() + kOverhead + segment.data.size() > mtu_) {
    EmitPending();
  }
  Put32(pending_, segment.conv);
  pending_.push_back(segment.cmd);
  pending_.push_back(segment.frg);
  pending_.push_back(static_cast<std::uint8_t>(segment.wnd));
  pending_.push_back(static_cast<std::uint8_t>(segment.wnd >> 8));
  Put32(pending_, segment.ts);
  Put32(pending_, segment.sn);
  Put32(pending_, segment.una);
  Put32(pending_, static_cast<std::uint32_t>(segment.data.size()));
  pending_.insert(pending_.end(), segment.data.begin(), segment.data.end());
}

void Engine::Flush() {
  if (!updated_) {
    return;
  }
  const std::uint32_t current = current_;
  Segment control;
  control.conv = conv_;
  control.cmd = kCommandAck;
  control.wnd = WindowUnused();
  control.una = rcv_nxt_;
  for (const Ack& ack : acks_) {
    control.sn = ack.sn;
    control.ts = ack.ts;
    Emit(control);
  }
  acks_.clear();

  // While the peer's window is 0, the first Flush only arms the timer. The wait then grows by half
  // with each probe, 7000, 10500, 15750 and so on, up to kProbeLimit; an open window resets it.
  if (rmt_wnd_ == 0) {
    if (probe_wait_ == 0) {
      probe_wait_ = kProbeInit;
      ts_probe_ = current + probe_wait_;
    } else if (Diff(current, ts_probe_) >= 0) {
      probe_wait_ = std::max(probe_wait_, kProbeInit);
      probe_wait_ = std::min(probe_wait_ + probe_wait_ / 2, kProbeLimit);
      ts_probe_ = current + probe_wait_;
      probe_ |= kAskSend;
    }
  } else {
    ts_probe_ = 0;
    probe_wait_ = 0;
  }
  control.sn = 0;
  control.ts = 0;
  if (probe_ & kAskSend) {
    control.cmd = kCommandWindowProbe;
    Emit(control);
  }
  if (probe_ & kAskTell) {
    control.cmd = kCommandWindowTell;
    Emit(control);
  }
  probe_ = 0;

  std::uint32_t cwnd = std::min(snd_wnd_, rmt_wnd_);
  if (!nocwnd_) {
    cwnd = std::min(cwnd_, cwnd);
  }
  // Serials are assigned here and in queue order, which keeps snd_buf_ sorted for the
  // acknowledgement code.
  while (Diff(snd_nxt_, snd_una_ + cwnd) < 0 && !snd_queue_.empty()) {
    Segment segment = std::move(snd_queue_.front());
    snd_queue_.pop_front();
    segment.conv = conv_;
    segment.cmd = kCommandPush;
    segment.ts = current;
    segment.sn = snd_nxt_++;
    segment.resendts = current;
    segment.rto = static_cast<std::uint32_t>(rx_rto_);
    snd_buf_.push_back(std::move(segment));
  }

  const std::uint32_t resent = fastresend_ > 0 ? fastresend_ : 0xFFFFFFFFu;
  // Without nodelay the first timeout gets an extra eighth: an rx_rto_ of 200 makes the first
  // resend due after 225 ms.
  const std::uint32_t rtomin = nodelay_ == 0 ? static_cast<std::uint32_t>(rx_rto_ >> 3) : 0;
  bool lost = false;
  bool change = false;
  for (Segment& segment : snd_buf_) {
    bool send = false;
    if (segment.xmit == 0) {
      send = true;
      segment.xmit = 1;
      segment.rto = static_cast<std::uint32_t>(rx_rto_);
      segment.resendts = current + segment.rto + rtomin;
    } else if (Diff(current, segment.resendts) >= 0) {
      send = true;
      ++segment.xmit;
      ++xmit_;
      // Backoff from 200 with rx_rto_ at 200: doubling gives 400, 800; nodelay 1 adds half the
      // segment's own timeout, 300, 450; nodelay 2 adds half of rx_rto_, 300, 400.
      if (nodelay_ == 0) {
        segment.rto += std::max(segment.rto, static_cast<std::uint32_t>(rx_rto_));
      } else {
        const std::uint32_t step = nodelay_ < 2 ? segment.rto : static_cast<std::uint32_t>(rx_rto_);
        segment.rto += step / 2;
      }
      segment.resendts = current + segment.rto;
      lost = true;
    } else if (segment.fastack >= resent && (segment.xmit <= fastlimit_ || fastlimit_ == 0)) {
      send = true;
      ++segment.xmit;
      ++fast_xmit_;
      segment.fastack = 0;
      segment.resendts = current + segment.rto;
      change = true;
    }
    if (send) {
      // Refreshed on each transmission, so the echoed timestamp measures this copy and the peer
      // sees the current window and una.
      segment.ts = current;
      segment.wnd = control.wnd;
      segment.una = rcv_nxt_;
      Emit(segment);
      if (segment.xmit >= dead_link_) {
        dead_ = true;
      }
    }
  }
  EmitPending();

  if (change) {
    // With 20 serials in flight and fast resend at 2, the threshold becomes 10 and the window 12.
    const std::uint32_t inflight = snd_nxt_ - snd_una_;
    ssthresh_ = std::max(inflight / 2, kThreshMin);
    cwnd_ = ssthresh_ + resent;
    incr_ = cwnd_ * mss_;
  }
  // Runs after the fast-resend case so that a timeout in the same pass wins and the window
  // restarts at one segment.
  if (lost) {
    ssthresh_ = std::max(cwnd / 2, kThreshMin);
    cwnd_ = 1;
    incr_ = mss_;
  }
  // cwnd_ starts at 0, so with the congestion window on, the first Flush sends no data and only
  // opens the window here.
  if (cwnd_ < 1) {
    cwnd_ = 1;
    incr_ = mss_;
  }
}

void Engine::Update(std::uint32_t current) {
  current_ = current;
  if (!updated_) {
    updated_ = true;
    ts_flush_ = current;
  }
  std::int32_t slap = Diff(current, ts_flush_);
  // A clock jump of ten seconds or more in either direction restarts the schedule instead of
  // waiting it out or catching up.
  if (slap >= 10000 || slap < -10000) {
    ts_flush_ = current;
    slap = 0;
  }
  if (slap >= 0) {
    ts_flush_ += interval_;
    // With interval 100 and a flush due at 1000, a call at 1030 keeps the rhythm and sets 1100; a
    // call at 1250 has missed 1100 and sets 1350.
    if (Diff(current, ts_flush_) >= 0) {
      ts_flush_ = current + interval_;
    }
    Flush();
  }
}

std::uint32_t Engine::Check(std::uint32_t current) const {
  if (!updated_) {
    return current;
  }
  std::uint32_t ts_flush = ts_flush_;
  // Mirrors the jump rule of Update on a local copy, since this method changes nothing.
  if (Diff(current, ts_flush) >= 10000 || Diff(current, ts_flush) < -10000) {
    ts_flush = current;
  }
  if (Diff(current, ts_flush) >= 0) {
    return current;
  }
  const std::int32_t flush_wait = Diff(ts_flush, current);
  std::int32_t packet_wait = 0x7FFFFFFF;
  for (const Segment& segment : snd_buf_) {
    const std::int32_t wait = Diff(segment.resendts, current);
    if (wait <= 0) {
      return current;
    }
    packet_wait = std::min(packet_wait, wait);
  }
  const std::int32_t wait = std::min({packet_wait, flush_wait, static_cast<std::int32_t>(interval_)});
  return current + static_cast<std::uint32_t>(wait);
}

void Engine::NoDelay(int nodelay, int interval, int resend, int nc) {
  if (nodelay >= 0) {
    nodelay_ = static_cast<std::uint32_t>(nodelay);
    // Replaces any minimum set through SetMinRto, so a custom one must be set after this call.
    rx_minrto_ = nodelay != 0 ? kRtoNoDelay : kRtoMin;
  }
  if (interval >= 0) {
    interval_ = static_cast<std::uint32_t>(std::clamp(interval, 10, 5000));
  }
  if (resend >= 0) {
    fastresend_ = static_cast<std::uint32_t>(resend);
  }
  if (nc >= 0) {
    nocwnd_ = nc != 0;
  }
}

void Engine::WndSize(int send, int receive) {
  if (send > 0) {
    snd_wnd_ = static_cast<std::uint32_t>(send);
  }
  if (receive > 0) {
    rcv_wnd_ = static_cast<std::uint32_t>(std::max(receive, kMinReceiveWindow));
  }
}

int Engine::SetMtu(int mtu) {
  if (mtu < 50) {
    return -1;
  }
  mtu_ = static_cast<std::uint32_t>(mtu);
  // The 50-byte minimum leaves at least 26 data bytes per segment. Segments already queued keep
  // the size they were cut to.
  mss_ = mtu_ - kOverhead;
  pending_.reserve(mtu_);
  return 0;
}

}  // namespace kcp

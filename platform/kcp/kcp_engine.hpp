#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace kcp {

// Segment header: conversation u32, command u8, fragment u8, window u16,
// timestamp u32, serial u32, unacknowledged serial u32, data length u32, all
// little endian, then the data.
inline constexpr int kOverhead = 24;
inline constexpr std::uint8_t kCommandPush = 81;
inline constexpr std::uint8_t kCommandAck = 82;
inline constexpr std::uint8_t kCommandWindowProbe = 83;
inline constexpr std::uint8_t kCommandWindowTell = 84;
// A message is at most this many fragments; the receive window is at least
// one more, so a whole message always fits.
inline constexpr int kMaxFragments = 127;
inline constexpr int kMinReceiveWindow = 128;

// One end of a KCP conversation in message mode (each Send is one Recv at the
// other end). Not thread-safe: one thread drives it. Timestamps are the
// caller's milliseconds, compared wrap-safe as signed 32-bit differences.
class Engine {
 public:
  // Called with each datagram to transmit, during Update or Flush.
  using Output = std::function<void(std::span<const std::uint8_t> datagram)>;

  Engine(std::uint32_t conversation, Output output);

  std::uint32_t Conversation() const noexcept { return conv_; }
  void SetConversation(std::uint32_t conversation) noexcept { conv_ = conversation; }

  // Queues one message; 0, or -2 when it needs more than kMaxFragments
  // segments at the current MTU.
  int Send(std::span<const std::uint8_t> message);
  // Takes out the next whole message: its size, -1 when none is complete, -3
  // when BUFFER is too small (the message stays).
  int Recv(std::span<std::uint8_t> buffer);
  // Size of the next whole message, or -1.
  int PeekSize() const;
  // Feeds one datagram: 0, or negative for a foreign conversation (-1), a
  // short header (-1), a length beyond the datagram (-2) or an unknown
  // command (-3); segments before a damaged one still count.
  int Input(std::span<const std::uint8_t> datagram);
  // Drives timers and transmission; call every interval or at Check's time.
  void Update(std::uint32_t current);
  // When Update is next needed (at most one interval ahead).
  std::uint32_t Check(std::uint32_t current) const;
  // Sends what is due now (acks, probes, data).
  void Flush();
  // Nothing to send, resend, acknowledge or probe: Update would do nothing
  // until the next Input or Send.
  bool Idle() const noexcept {
    return snd_queue_.empty() && snd_buf_.empty() && acks_.empty() && probe_ == 0 && rmt_wnd_ != 0;
  }
  // Segments sent but not acknowledged, plus those still queued.
  int WaitSnd() const noexcept { return static_cast<int>(snd_buf_.size() + snd_queue_.size()); }

  // NODELAY 0/1 (1 picks the 30 ms minimum timeout), INTERVAL 10..5000 ms,
  // fast resend after RESEND skipped acknowledgements (0 off), NC 1 turns off
  // the congestion window. Negative values leave a setting as it is.
  void NoDelay(int nodelay, int interval, int resend, int nc);
  // Values of 0 or less leave a window as it is; the receive window is at
  // least kMinReceiveWindow.
  void WndSize(int send, int receive);
  // 0, or -1 below 50 bytes.
  int SetMtu(int mtu);
  void SetMinRto(int milliseconds) noexcept { rx_minrto_ = milliseconds; }
  // Transmissions of one segment after which the link counts as dead.
  void SetDeadLink(std::uint32_t transmissions) noexcept { dead_link_ = transmissions; }

  // True once a segment has been sent dead-link times without acknowledgement.
  bool DeadLink() const noexcept { return dead_; }
  int Mtu() const noexcept { return static_cast<int>(mtu_); }
  int Mss() const noexcept { return static_cast<int>(mss_); }
  int SendWindow() const noexcept { return static_cast<int>(snd_wnd_); }
  int ReceiveWindow() const noexcept { return static_cast<int>(rcv_wnd_); }
  int RemoteWindow() const noexcept { return static_cast<int>(rmt_wnd_); }
  int Interval() const noexcept { return static_cast<int>(interval_); }
  int Rto() const noexcept { return rx_rto_; }
  int MinRto() const noexcept { return rx_minrto_; }
  // Retransmissions on timeout so far (fast resends not counted).
  std::uint32_t TimeoutRetransmissions() const noexcept { return xmit_; }
  std::uint32_t FastRetransmissions() const noexcept { return fast_xmit_; }

 private:
  struct Segment {
    std::uint32_t conv = 0;
    std::uint8_t cmd = 0;
    std::uint8_t frg = 0;
    std::uint16_t wnd = 0;
    std::uint32_t ts = 0;
    std::uint32_t sn = 0;
    std::uint32_t una = 0;
    std::uint32_t resendts = 0;
    std::uint32_t rto = 0;
    std::uint32_t fastack = 0;
    std::uint32_t xmit = 0;
    std::vector<std::uint8_t> data;
  };
  struct Ack {
    std::uint32_t sn;
    std::uint32_t ts;
  };

  void Emit(const Segment& segment);
  void EmitPending();
  void UpdateRtt(std::int32_t rtt);
  void ShrinkBuffer();
  void ParseAck(std::uint32_t sn);
  void ParseUna(std::uint32_t una);
  void ParseFastAck(std::uint32_t sn);
  void ParseData(Segment segment);
  void MoveReceived();
  std::uint16_t WindowUnused() const;

  std::uint32_t conv_;
  Output output_;
  std::uint32_t mtu_ = 1400;
  std::uint32_t mss_ = 1400 - kOverhead;
  std::uint32_t snd_una_ = 0;
  std::uint32_t snd_nxt_ = 0;
  std::uint32_t rcv_nxt_ = 0;
  std::uint32_t ssthresh_ = 2;
  std::int32_t rx_rttval_ = 0;
  std::int32_t rx_srtt_ = 0;
  std::int32_t rx_rto_ = 200;
  std::int32_t rx_minrto_ = 100;
  std::uint32_t snd_wnd_ = 32;
  std::uint32_t rcv_wnd_ = kMinReceiveWindow;
  std::uint32_t rmt_wnd_ = kMinReceiveWindow;
  std::uint32_t cwnd_ = 0;
  std::uint32_t incr_ = 0;
  std::uint32_t probe_ = 0;
  std::uint32_t current_ = 0;
  std::uint32_t interval_ = 100;
  std::uint32_t ts_flush_ = 100;
  std::uint32_t nodelay_ = 0;
  bool updated_ = false;
  std::uint32_t ts_probe_ = 0;
  std::uint32_t probe_wait_ = 0;
  std::uint32_t dead_link_ = 20;
  bool dead_ = false;
  std::uint32_t fastresend_ = 0;
  std::uint32_t fastlimit_ = 5;
  bool nocwnd_ = false;
  std::uint32_t xmit_ = 0;
  std::uint32_t fast_xmit_ = 0;

  std::deque<Segment> snd_queue_;
  std::deque<Segment> snd_buf_;  // by serial
  std::deque<Segment> rcv_queue_;
  std::deque<Segment> rcv_buf_;  // by serial, no duplicates
  std::vector<Ack> acks_;
  std::vector<std::uint8_t> pending_;  // the datagram being filled
};

}  // namespace kcp

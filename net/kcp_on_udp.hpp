#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include <boost/asio/ip/udp.hpp>

#include "net/kcp_buffer.hpp"
#include "platform/framework/network_types.hpp"
#include "platform/kcp/kcp_engine.hpp"

namespace Brem {

// Where the engine's datagrams go.
class Output {
 public:
  virtual ~Output() = default;
  virtual void output(std::span<const std::uint8_t> msg, kcp::Engine& kcp) = 0;
};

// One KCP engine and one datagram socket, bound on creation to an ephemeral
// local IPv4 port (rebound as IPv6 when connecting to an IPv6 server). The socket's completions run on the framework's I/O worker;
// the engine belongs to the link's worker once it runs (KcpClient).
class KcpOnUdp : public Output, public std::enable_shared_from_this<KcpOnUdp> {
 public:
  // The conversation id of a new link, until a connect sets its own.
  static constexpr std::uint32_t kFirstConversation = 121106;

  KcpOnUdp();
  ~KcpOnUdp() override;
  KcpOnUdp(const KcpOnUdp&) = delete;
  KcpOnUdp& operator=(const KcpOnUdp&) = delete;

  // Settings applied at connect.
  int nodelay = 0;
  int interval = 100;
  int resend = 0;
  int nc = 0;
  int sndwnd = 32;
  int rcvwnd = 32;
  int mtu = 1400;
  // Idle milliseconds after the last datagram before HandleTimeout; 0 is off.
  std::int64_t timeout = 0;

  void NoDelay(int nodelay_, int interval_, int resend_, int nc_);
  void WndSize(int sndwnd_, int rcvwnd_);
  // Main thread, before the worker runs.
  void SetConversation(std::uint32_t conversation) { kcp.SetConversation(conversation); }
  std::uint32_t Conversation() const { return kcp.Conversation(); }
  // The largest message the engine takes at the configured MTU.
  std::size_t MaxMessageBytes() const noexcept;
  unsigned short LocalPort() const;

  // Applies the settings, connects the socket, raises HandleConnected and
  // starts receiving. A failure goes to HandleException as receive error 5.
  void ConnectAddres(const boost::asio::ip::udp::endpoint& endpoint);
  // Queues a whole message for the worker's next pass (any thread).
  void Send(std::shared_ptr<KcpBuffer> message);
  // One pass of the worker: feed datagrams, take messages out, hand queued
  // messages to the engine, clock it, check the idle timeout.
  void Update();

  void output(std::span<const std::uint8_t> msg, kcp::Engine& engine) override;

 protected:
  virtual void HandleConnected() = 0;
  virtual void HandleReceive(std::shared_ptr<KcpBuffer> bb) = 0;
  virtual void HandleException(framework::NetworkErrorCode code, const std::exception& ex) = 0;
  virtual void HandleTimeout() = 0;
  virtual void HandleClosed() = 0;

  // Sets needUpdate and wakes the worker.
  void Wake();
  // The worker's wait: until woken or MS milliseconds have passed; an idle
  // engine with no idle timeout waits until woken. Returns whether it was
  // woken, clearing the flag at once so no wake-up is lost.
  bool WaitForWork(std::chrono::milliseconds ms, const std::atomic<bool>& running);
  // Closes the socket on the I/O worker, where its receive may be pending.
  void CloseSocket();

 private:
  void StartReceive();
  void Received(const boost::system::error_code& error, std::size_t bytes);

  boost::asio::ip::udp::socket client;
  kcp::Engine kcp;
  boost::asio::ip::udp::endpoint serverAddr;
  int native_socket_ = -1;  // the worker sends on it directly

  std::mutex LOCK;  // guards received and lastTime
  std::deque<std::shared_ptr<KcpBuffer>> received;
  std::optional<std::uint32_t> lastTime;
  std::mutex SEND_LOCK;  // guards sendList
  std::deque<std::shared_ptr<KcpBuffer>> sendList;

  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool needUpdate = false;  // guarded by wake_mutex_
  bool work_this_pass_ = false;
  std::uint32_t next_update_ = 0;

  std::array<std::uint8_t, 65536> receive_buffer_{};  // the I/O worker's
};

}  // namespace Brem

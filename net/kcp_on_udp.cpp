#include "net/kcp_on_udp.hpp"

// Optimising builds of GCC report a null dereference inside Boost.Asio's
// scheduler that cannot happen (see the framework's UDP channel).
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <sys/socket.h>

#include <cerrno>
#include <stdexcept>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/system_error.hpp>

#include "net/kcp_clock.hpp"
#include "platform/framework/io_service.hpp"

namespace Brem {

namespace {

using boost::asio::ip::udp;
using framework::NetworkErrorCode;

std::int32_t Diff(std::uint32_t later, std::uint32_t earlier) noexcept {
  return static_cast<std::int32_t>(later - earlier);
}

}  // namespace

KcpOnUdp::KcpOnUdp()
    : client(framework::IoService::Instance().Context()),
      kcp(kFirstConversation, [this](std::span<const std::uint8_t> datagram) { output(datagram, kcp); }) {
  client.open(udp::v4());
  client.bind(udp::endpoint(udp::v4(), 0));
  native_socket_ = client.native_handle();
}

KcpOnUdp::~KcpOnUdp() = default;

void KcpOnUdp::NoDelay(int nodelay_, int interval_, int resend_, int nc_) {
  nodelay = nodelay_;
  interval = interval_;
  resend = resend_;
  nc = nc_;
}

void KcpOnUdp::WndSize(int sndwnd_, int rcvwnd_) {
  sndwnd = sndwnd_;
  rcvwnd = rcvwnd_;
}

std::size_t KcpOnUdp::MaxMessageBytes() const noexcept {
  return static_cast<std::size_t>(kcp::kMaxFragments) * static_cast<std::size_t>(mtu - kcp::kOverhead);
}

unsigned short KcpOnUdp::LocalPort() const {
  boost::system::error_code error;
  const auto endpoint = client.local_endpoint(error);
  return error ? 0 : endpoint.port();
}

void KcpOnUdp::ConnectAddres(const udp::endpoint& endpoint) {
  try {
    kcp.NoDelay(nodelay, interval, resend, nc);
    kcp.WndSize(sndwnd, rcvwnd);
    if (kcp.SetMtu(mtu) != 0) {
      throw std::invalid_argument("kcp mtu " + std::to_string(mtu) + " is below 50");
    }
    serverAddr = endpoint;
    if (client.local_endpoint().protocol() != serverAddr.protocol()) {
      // Bound as IPv4 on creation: an IPv6 server needs a socket of its family.
      client.close();
      client.open(serverAddr.protocol());
      client.bind(udp::endpoint(serverAddr.protocol(), 0));
      native_socket_ = client.native_handle();
    }
    client.connect(serverAddr);  // no receive is pending yet: safe on this thread
    HandleConnected();
    auto self = shared_from_this();
    boost::asio::post(client.get_executor(), [self] { self->StartReceive(); });
  } catch (const std::exception& ex) {
    HandleException(NetworkErrorCode::ReceiveError, ex);
  }
}

void KcpOnUdp::StartReceive() {
  client.async_receive(boost::asio::buffer(receive_buffer_),
                       [self = shared_from_this()](const boost::system::error_code& error, std::size_t bytes) {
                         self->Received(error, bytes);
                       });
}

void KcpOnUdp::Received(const boost::system::error_code& error, std::size_t bytes) {
  if (error == boost::asio::error::operation_aborted || !client.is_open()) {
    return;  // stopped: the stop has reported whatever stopped it
  }
  if (error) {
    HandleException(NetworkErrorCode::SendError, boost::system::system_error(error, "receive"));
    return;
  }
  auto datagram = framework::ReferencePool::Acquire<KcpBuffer>();
  datagram->bytes.assign(receive_buffer_.begin(), receive_buffer_.begin() + static_cast<std::ptrdiff_t>(bytes));
  {
    std::lock_guard lock(LOCK);
    received.push_back(std::move(datagram));
    lastTime = KcpClockMs();
  }
  Wake();
  StartReceive();
}

void KcpOnUdp::Send(std::shared_ptr<KcpBuffer> message) {
  {
    std::lock_guard lock(SEND_LOCK);
    sendList.push_back(std::move(message));
  }
  Wake();
}

void KcpOnUdp::Wake() {
  {
    std::lock_guard lock(wake_mutex_);
    needUpdate = true;
  }
  wake_.notify_one();
}

bool KcpOnUdp::WaitForWork(std::chrono::milliseconds ms, const std::atomic<bool>& running) {
  std::unique_lock lock(wake_mutex_);
  const auto woken_or_stopped = [&] { return needUpdate || !running.load(); };
  if (kcp.Idle() && timeout <= 0) {
    wake_.wait(lock, woken_or_stopped);  // an update would do nothing: no wake-ups for idle links
  } else {
    wake_.wait_for(lock, ms, woken_or_stopped);
  }
  const bool woken = needUpdate;
  needUpdate = false;  // at the start of the pass it is for: later work wakes again
  work_this_pass_ = woken;
  return woken;
}

void KcpOnUdp::Update() {
  std::deque<std::shared_ptr<KcpBuffer>> datagrams;
  std::optional<std::uint32_t> last;
  {
    std::lock_guard lock(LOCK);
    datagrams.swap(received);
    last = lastTime;
  }
  for (auto& datagram : datagrams) {
    kcp.Input(datagram->bytes);  // foreign or damaged datagrams are dropped here
    framework::ReferencePool::Release(std::move(datagram));
  }
  try {
    for (int size = kcp.PeekSize(); size >= 0; size = kcp.PeekSize()) {
      auto message = framework::ReferencePool::Acquire<KcpBuffer>();
      message->bytes.resize(static_cast<std::size_t>(size));
      if (kcp.Recv(message->bytes) != size) {
        throw std::runtime_error("kcp message of " + std::to_string(size) + " bytes could not be taken out");
      }
      HandleReceive(std::move(message));
    }
  } catch (const std::exception& ex) {
    HandleException(NetworkErrorCode::ReceiveError, ex);
    return;
  }
  std::deque<std::shared_ptr<KcpBuffer>> messages;
  {
    std::lock_guard lock(SEND_LOCK);
    messages.swap(sendList);
  }
  for (auto& message : messages) {
    kcp.Send(message->bytes);  // the channel refuses what the engine would not take
    framework::ReferencePool::Release(std::move(message));
  }
  const std::uint32_t now = KcpClockMs();
  if (work_this_pass_ || Diff(now, next_update_) >= 0) {
    work_this_pass_ = false;
    try {
      kcp.Update(now);
      if (!datagrams.empty()) {
        kcp.Flush();  // acknowledge at once, not at the next interval: the peer's RTT stays true
      }
    } catch (const std::exception& ex) {
      HandleException(NetworkErrorCode::SendError, ex);
      return;
    }
    next_update_ = kcp.Check(now);
  }
  if (kcp.DeadLink()) {
    HandleException(NetworkErrorCode::ReceiveError, std::runtime_error("kcp dead link"));
    return;
  }
  if (timeout > 0 && last && Diff(now, *last) > timeout) {
    HandleTimeout();
  }
}

void KcpOnUdp::output(std::span<const std::uint8_t> msg, kcp::Engine& /*engine*/) {
  // The worker's send on the connected socket; the I/O worker only receives
  // on it. A full buffer drops the datagram as the network would.
  const ssize_t sent = ::send(native_socket_, msg.data(), msg.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS && errno != EINTR) {
    throw boost::system::system_error(boost::system::error_code(errno, boost::system::system_category()), "send");
  }
}

void KcpOnUdp::CloseSocket() {
  auto self = shared_from_this();
  boost::asio::post(client.get_executor(), [self] {
    boost::system::error_code ignored;
    self->client.close(ignored);
  });
}

}  // namespace Brem

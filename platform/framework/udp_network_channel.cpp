#include "platform/framework/udp_network_channel.hpp"

// Optimising builds of GCC report a null dereference inside Boost.Asio's
// scheduler (compensating_work_started, inlined into completion handlers) that
// cannot happen: handlers run on a thread of the scheduler, which has its
// thread record.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <array>
#include <mutex>
#include <vector>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>

#include "platform/framework/io_service.hpp"
#include "platform/framework/socket_connection.hpp"

namespace framework {

namespace {

using boost::asio::ip::udp;

}  // namespace

// One socket; it belongs to the I/O worker once it is connecting. As for TCP,
// completions work on the channel under `mutex` and only while `open`.
struct UdpNetworkChannel::Connection {
  explicit Connection(boost::asio::io_context& io) : socket(io) {}
  udp::socket socket;
  std::mutex mutex;
  std::atomic<bool> open{true};
  std::array<std::uint8_t, 65536> receive_buffer{};
};

UdpNetworkChannel::UdpNetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper,
                                     NetworkChannelContext context)
    : NetworkChannel(std::move(name), std::move(helper), std::move(context)) {}

UdpNetworkChannel::~UdpNetworkChannel() = default;

std::shared_ptr<UdpNetworkChannel> UdpNetworkChannel::Self() {
  return std::static_pointer_cast<UdpNetworkChannel>(shared_from_this());
}

bool UdpNetworkChannel::SetSocketBufferSizes(int receive_bytes, int send_bytes) {
  if (!connection_) {
    return false;
  }
  boost::system::error_code error;
  connection_->socket.set_option(udp::socket::receive_buffer_size(receive_bytes), error);
  connection_->socket.set_option(udp::socket::send_buffer_size(send_bytes), error);
  return true;
}

void UdpNetworkChannel::ConnectAddress(const boost::asio::ip::address& address, int port) {
  if (connection_) {
    Close();
  }
  auto connection = std::make_shared<Connection>(IoService::Instance().Context());
  boost::system::error_code error;
  connection->socket.open(address.is_v4() ? udp::v4() : udp::v6(), error);
  if (error) {
    RaiseError(NetworkErrorCode::SocketError, SocketErrorOf(error), error.message());
    return;
  }
  connection_ = connection;
  ResetForConnection();
  Helper().PrepareForConnecting();
  const udp::endpoint endpoint(address, static_cast<unsigned short>(port));
  boost::asio::post(connection->socket.get_executor(), [self = Self(), connection, endpoint] {
    std::lock_guard lock(connection->mutex);
    if (!connection->open) {
      return;
    }
    connection->socket.async_connect(endpoint, [self, connection](const boost::system::error_code& connect_error) {
      std::lock_guard completion_lock(connection->mutex);
      if (!connection->open) {
        return;
      }
      if (connect_error) {
        connection->open = false;
        boost::system::error_code ignored;
        connection->socket.close(ignored);
        self->RaiseError(NetworkErrorCode::ConnectError, SocketErrorOf(connect_error), connect_error.message());
        return;
      }
      self->RaiseConnected();
      self->SetActive(true);
      self->connected_ = true;
      self->StartReceive(connection);
    });
  });
}

void UdpNetworkChannel::StartReceive(const std::shared_ptr<Connection>& connection) {
  connection->socket.async_receive(
      boost::asio::buffer(connection->receive_buffer),
      [self = Self(), connection](const boost::system::error_code& error, std::size_t bytes) {
        std::lock_guard lock(connection->mutex);
        if (!connection->open || error == boost::asio::error::operation_aborted) {
          return;
        }
        if (error) {
          // A refused datagram (nobody listens yet) is reported; the socket stays.
          self->RaiseError(NetworkErrorCode::ReceiveError, SocketErrorOf(error), error.message());
        } else {
          self->DecodeDatagram(base::ByteSpan(connection->receive_buffer.data(), bytes), "udp");
        }
        self->StartReceive(connection);
      });
}

void UdpNetworkChannel::ProcessSend() {
  const auto connection = connection_;
  for (auto& packet : TakeSendQueue()) {
    datagram_.Reset();
    if (!SerializePacket(std::move(packet), datagram_) || datagram_.Length() == 0 || !connection) {
      continue;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(datagram_.Bytes().begin(), datagram_.Bytes().end());
    boost::asio::post(connection->socket.get_executor(), [self = Self(), connection, bytes] {
      std::lock_guard lock(connection->mutex);
      if (!connection->open) {
        return;
      }
      connection->socket.async_send(boost::asio::buffer(*bytes), [self, connection, bytes](
                                                                     const boost::system::error_code& error,
                                                                     std::size_t) {
        std::lock_guard completion_lock(connection->mutex);
        if (!connection->open) {
          return;
        }
        if (!error) {
          self->CountSent(1);
        } else if (error != boost::asio::error::operation_aborted) {
          self->RaiseError(NetworkErrorCode::SendError, SocketErrorOf(error), error.message());
        }
      });
    });
  }
}

void UdpNetworkChannel::WriteSendStream(MemoryStream& stream, int /*packets*/) {
  stream.Reset();  // not used: ProcessSend sends each packet as its own datagram
}

bool UdpNetworkChannel::DoClose() {
  auto connection = std::move(connection_);
  connection_.reset();
  return detail::EndConnectionOnWorker(std::move(connection), connected_);
}

}  // namespace framework

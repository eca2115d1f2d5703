#include "platform/framework/tcp_network_channel.hpp"

// Optimising builds of GCC report a null dereference inside Boost.Asio's
// scheduler (compensating_work_started, inlined into completion handlers) that
// cannot happen: handlers run on a thread of the scheduler, which has its
// thread record.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <sys/socket.h>

#include <array>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "platform/framework/io_service.hpp"
#include "platform/framework/socket_connection.hpp"

namespace framework {

namespace {

using boost::asio::ip::tcp;

// Reads of a type 1 channel per update, so a fast peer cannot hold the frame.
constexpr int kSyncReadsPerUpdate = 16;

}  // namespace

// One connection attempt. Its socket belongs to the I/O worker, except that a
// type 1 channel works it from the main thread once connected. `open` turns
// false once, under `mutex`, on whichever side ends the connection first.
// Completions run their channel work under `mutex` and only while open, so
// once a close has turned it false no completion touches the channel again.
struct TcpNetworkChannel::Connection {
  explicit Connection(boost::asio::io_context& io) : socket(io) {}
  tcp::socket socket;
  std::mutex mutex;
  std::atomic<bool> open{true};
  bool writing = false;  // type 0: a write is on its way (under mutex)
  bool reading = true;  // false after a header error: the stream is not read again
  std::vector<tcp::endpoint> endpoints;  // tried in turn; set before the first attempt
  std::size_t next_endpoint = 0;         // under mutex once connecting
  std::optional<std::pair<int, int>> buffer_sizes;  // receive, send: kept for each endpoint's socket
  std::array<std::uint8_t, 65536> read_buffer{};
  std::vector<std::uint8_t> write_buffer;  // type 0: held by the write on its way
  std::size_t written = 0;                 // type 1: bytes of write_buffer already sent
  int write_packets = 0;
};

TcpNetworkChannel::TcpNetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper,
                                     NetworkChannelContext context, bool syncReceive)
    : NetworkChannel(std::move(name), std::move(helper), std::move(context)), sync_receive_(syncReceive) {}

TcpNetworkChannel::~TcpNetworkChannel() = default;

std::shared_ptr<TcpNetworkChannel> TcpNetworkChannel::Self() {
  return std::static_pointer_cast<TcpNetworkChannel>(shared_from_this());
}

bool TcpNetworkChannel::SetSocketBufferSizes(int receive_bytes, int send_bytes) {
  if (!connection_) {
    return false;
  }
  std::lock_guard lock(connection_->mutex);  // the worker reopens the socket for a next address
  connection_->buffer_sizes = std::pair(receive_bytes, send_bytes);
  boost::system::error_code error;
  connection_->socket.set_option(tcp::socket::receive_buffer_size(receive_bytes), error);
  connection_->socket.set_option(tcp::socket::send_buffer_size(send_bytes), error);
  return true;
}

void TcpNetworkChannel::ConnectAddress(const boost::asio::ip::address& address, int port) {
  ConnectAddresses({address}, port);
}

void TcpNetworkChannel::ConnectAddresses(const std::vector<boost::asio::ip::address>& addresses, int port) {
  if (connection_) {
    Close();
  }
  auto connection = std::make_shared<Connection>(IoService::Instance().Context());
  for (const auto& address : addresses) {
    connection->endpoints.emplace_back(address, static_cast<unsigned short>(port));
  }
  if (!OpenForNextEndpoint(*connection)) {
    return;
  }
  connection_ = connection;
  ResetForConnection();
  Helper().PrepareForConnecting();
  boost::asio::post(connection->socket.get_executor(), [self = Self(), connection] {
    std::lock_guard lock(connection->mutex);
    if (!connection->open) {
      return;
    }
    if (!self->sync_receive_) {
      self->ResetStream();
    }
    self->StartConnect(connection);
  });
}

bool TcpNetworkChannel::OpenForNextEndpoint(Connection& connection) {
  boost::system::error_code error;
  // An address family the machine lacks is skipped while others are left.
  while (true) {
    connection.socket.open(connection.endpoints[connection.next_endpoint].protocol(), error);
    if (!error) {
      break;
    }
    if (connection.next_endpoint + 1 == connection.endpoints.size()) {
      RaiseError(NetworkErrorCode::SocketError, SocketErrorOf(error), error.message());
      return false;
    }
    ++connection.next_endpoint;
  }
  connection.socket.set_option(tcp::no_delay(true), error);
  if (connection.buffer_sizes) {
    connection.socket.set_option(tcp::socket::receive_buffer_size(connection.buffer_sizes->first), error);
    connection.socket.set_option(tcp::socket::send_buffer_size(connection.buffer_sizes->second), error);
  }
  return true;
}

void TcpNetworkChannel::StartConnect(const std::shared_ptr<Connection>& connection) {
  const tcp::endpoint endpoint = connection->endpoints[connection->next_endpoint++];
  connection->socket.async_connect(endpoint, [self = Self(), connection](const boost::system::error_code& error) {
    std::lock_guard completion_lock(connection->mutex);
    self->FinishConnect(connection, error);
  });
}

void TcpNetworkChannel::FinishConnect(const std::shared_ptr<Connection>& connection,
                                      const boost::system::error_code& error) {
  if (!connection->open) {
    return;
  }
  if (error) {
    boost::system::error_code ignored;
    connection->socket.close(ignored);
    if (connection->next_endpoint < connection->endpoints.size()) {
      if (OpenForNextEndpoint(*connection)) {
        StartConnect(connection);
        return;
      }
      connection->open = false;
      return;
    }
    connection->open = false;
    RaiseError(NetworkErrorCode::ConnectError, SocketErrorOf(error), error.message());
    return;
  }
  if (sync_receive_) {
    boost::system::error_code ignored;
    connection->socket.non_blocking(true, ignored);
  }
  RaiseConnected();
  SetActive(true);
  connected_ = true;
  if (!sync_receive_) {
    StartRead(connection);
  }
}

void TcpNetworkChannel::StartRead(const std::shared_ptr<Connection>& connection) {
  connection->socket.async_read_some(
      boost::asio::buffer(connection->read_buffer),
      [self = Self(), connection](const boost::system::error_code& error, std::size_t bytes) {
        std::lock_guard lock(connection->mutex);
        self->FinishRead(connection, error, bytes);
      });
}

void TcpNetworkChannel::FinishRead(const std::shared_ptr<Connection>& connection,
                                   const boost::system::error_code& error, std::size_t bytes) {
  if (!connection->open) {
    return;
  }
  if (bytes > 0 && !DecodeStream(base::ByteSpan(connection->read_buffer.data(), bytes))) {
    connection->reading = false;
    return;
  }
  if (error) {
    if (error != boost::asio::error::eof) {
      RaiseError(NetworkErrorCode::ReceiveError, SocketErrorOf(error), error.message());
    }
    EndConnection(connection);
    return;
  }
  StartRead(connection);
}

void TcpNetworkChannel::Update(float elapseSeconds, float realElapseSeconds) {
  if (sync_receive_ && connected_ && connection_) {
    auto connection = connection_;
    std::unique_lock lock(connection->mutex);
    ReadAvailable(connection);
    if (connection->open) {
      WriteAvailable(connection);
    }
  }
  NetworkChannel::Update(elapseSeconds, realElapseSeconds);
}

void TcpNetworkChannel::ReadAvailable(const std::shared_ptr<Connection>& connection) {
  for (int read = 0; read < kSyncReadsPerUpdate && connection->reading && connection->open; ++read) {
    boost::system::error_code error;
    const std::size_t bytes = connection->socket.read_some(boost::asio::buffer(connection->read_buffer), error);
    if (error == boost::asio::error::would_block) {
      return;
    }
    if (bytes > 0 && !DecodeStream(base::ByteSpan(connection->read_buffer.data(), bytes))) {
      connection->reading = false;
      return;
    }
    if (error) {
      if (error != boost::asio::error::eof) {
        try {
          RaiseError(NetworkErrorCode::ReceiveError, SocketErrorOf(error), error.message());
        } catch (...) {
          EndConnection(connection);
          throw;
        }
      }
      EndConnection(connection);
      return;
    }
  }
}

void TcpNetworkChannel::WriteSendStream(MemoryStream& stream, int packets) {
  unsent_packets_ += packets;
  const auto connection = connection_;
  if (!connection || !connection->open) {
    stream.Reset();
    unsent_packets_ = 0;
    return;
  }
  std::lock_guard lock(connection->mutex);
  if (sync_receive_) {
    const base::ByteSpan bytes = stream.Bytes();
    connection->write_buffer.insert(connection->write_buffer.end(), bytes.begin(), bytes.end());
    connection->write_packets += unsent_packets_;
    unsent_packets_ = 0;
    stream.Reset();
    WriteAvailable(connection);
    return;
  }
  if (connection->writing) {
    return;  // the stream waits for the write on its way
  }
  const base::ByteSpan bytes = stream.Bytes();
  const int sent = unsent_packets_;
  unsent_packets_ = 0;
  // Handing each write to the worker costs a thread wake-up per round trip;
  // the kernel takes what fits at once. Only the remainder, or any failure,
  // goes to the worker, which raises it as before. The socket closes only
  // under the lock, after `open` turns false, so an open one is safe to use.
  const ssize_t taken = connection->open ? ::send(connection->socket.native_handle(), bytes.data(), bytes.size(),
                                                  MSG_DONTWAIT | MSG_NOSIGNAL)
                                         : -1;
  const std::size_t done = taken > 0 ? static_cast<std::size_t>(taken) : 0;
  if (done == bytes.size()) {
    stream.Reset();
    CountSent(sent);
    return;
  }
  connection->write_buffer.assign(bytes.begin() + static_cast<std::ptrdiff_t>(done), bytes.end());
  stream.Reset();
  connection->writing = true;
  boost::asio::post(connection->socket.get_executor(), [self = Self(), connection, sent] {
    std::lock_guard start_lock(connection->mutex);
    if (!connection->open) {
      return;
    }
    boost::asio::async_write(connection->socket, boost::asio::buffer(connection->write_buffer),
                             [self, connection, sent](const boost::system::error_code& error, std::size_t) {
                               std::lock_guard completion_lock(connection->mutex);
                               connection->writing = false;
                               if (!connection->open) {
                                 return;
                               }
                               if (!error) {
                                 self->CountSent(sent);
                               } else {
                                 self->SetActive(false);
                                 self->RaiseError(NetworkErrorCode::SendError, SocketErrorOf(error), error.message());
                               }
                             });
  });
}

void TcpNetworkChannel::WriteAvailable(const std::shared_ptr<Connection>& connection) {
  auto& buffer = connection->write_buffer;
  while (connection->written < buffer.size()) {
    boost::system::error_code error;
    const std::size_t bytes = connection->socket.write_some(
        boost::asio::buffer(buffer.data() + connection->written, buffer.size() - connection->written), error);
    if (error == boost::asio::error::would_block) {
      return;
    }
    if (error) {
      SetActive(false);
      RaiseError(NetworkErrorCode::SendError, SocketErrorOf(error), error.message());
      return;
    }
    connection->written += bytes;
  }
  CountSent(connection->write_packets);
  connection->write_packets = 0;
  connection->written = 0;
  buffer.clear();
}

void TcpNetworkChannel::EndConnection(const std::shared_ptr<Connection>& connection) {
  if (!connection->open.exchange(false)) {
    return;
  }
  boost::system::error_code ignored;
  connection->socket.close(ignored);
  if (connected_.exchange(false)) {
    SetActive(false);
    RaiseClosed();
  }
}

bool TcpNetworkChannel::DoClose() {
  auto connection = std::move(connection_);
  connection_.reset();
  return detail::EndConnectionOnWorker(std::move(connection), connected_);
}

}  // namespace framework

/*
 * Serves accepted TCP sockets as WebSocket connections, with or without TLS. Each connection
 * shakes hands, then reads in a loop and passes binary messages to the handler together with a
 * send function; answers queue up and are written one at a time. The pending operations keep a
 * connection alive, and it ends when none is left. There are no locks, so the send function must
 * be called on the I/O thread.
 */
#include "app/bremecho_websocket.hpp"

// Optimising builds of GCC report a null dereference inside Boost.Asio's
// scheduler that cannot happen (see bremecho_main.cpp).
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <openssl/ssl.h>

#include <deque>
#include <iostream>
#include <stdexcept>
#include <utility>

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace bremecho {

namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace ssl = boost::asio::ssl;
using boost::asio::ip::tcp;

// One class for both transports. The choice is made at compile time through kTls, because only the
// secure stream has a TLS layer and a constructor that takes a context.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
 public:
  Connection(MessageHandler handler, std::shared_ptr<ssl::context> tls, tcp::socket socket)
      : handler_(std::move(handler)), tls_(std::move(tls)), ws_(MakeStream(std::move(socket))) {}

  void Start() {
    if constexpr (kTls) {
      // TLS has to be up before the WebSocket upgrade, whose HTTP request already travels
      // encrypted.
      ws_.next_layer().async_handshake(ssl::stream_base::server,
                                       [self = this->shared_from_this()](const boost::system::error_code& error) {
                                         if (error) {
                                           std::cerr << "bremecho: TLS handshake: " << error.message() << "\n";
                                           return;
                                         }
                                         self->Accept();
                                       });
    } else {
      Accept();
    }
  }

 private:
  static constexpr bool kTls = std::is_same_v<Stream, websocket::stream<beast::ssl_stream<beast::tcp_stream>>>;

  Stream MakeStream(tcp::socket socket) {
    if constexpr (kTls) {
      return Stream(std::move(socket), *tls_);
    } else {
      return Stream(std::move(socket));
    }
  }

  void Accept() {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    // Room for one frame with a body of 16 MiB and its 4 length bytes; a longer message makes the
    // read fail, which ends the loop.
    ws_.read_message_max(16 * 1024 * 1024 + 4);
    ws_.binary(true);
    ws_.async_accept([self = this->shared_from_this()](const boost::system::error_code& error) {
      if (!error) {
        self->Read();
      }
    });
  }

  void Read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t) {
      if (error) {
        return;
      }
      const auto data = self->buffer_.cdata();
      const auto* first = static_cast<const std::uint8_t*>(data.data());
      // Copied out so that the buffer can be emptied before the next read, which would otherwise
      // append to this message.
      Bytes message(first, first + data.size());
      self->buffer_.consume(self->buffer_.size());
      if (self->ws_.got_binary()) {
        // An answer may be held for a long time; a weak pointer lets the connection go meanwhile,
        // and the late answer is then dropped.
        std::weak_ptr<Connection> weak = self;
        self->handler_(message, [weak](Bytes answer) {
          if (const auto connection = weak.lock()) {
            connection->Write(std::move(answer));
          }
        });
      }
      self->Read();
    });
  }

  void Write(Bytes message) {
    outbox_.push_back(std::move(message));
    // A size of 1 means the queue was empty and no write is running. Beast allows only one write
    // at a time on a stream.
    if (outbox_.size() == 1) {
      WriteNext();
    }
  }

  void WriteNext() {
    ws_.async_write(boost::asio::buffer(outbox_.front()),
                    [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t) {
                      // The message had to stay in the queue until now, as the write only pointed
                      // at its bytes.
                      self->outbox_.pop_front();
                      if (error) {
                        self->outbox_.clear();
                      } else if (!self->outbox_.empty()) {
                        self->WriteNext();
                      }
                    });
  }

  MessageHandler handler_;
  std::shared_ptr<ssl::context> tls_;  // before the stream, which uses it
  Stream ws_;
  beast::flat_buffer buffer_;
  std::deque<Bytes> outbox_;
};

}  // namespace

// Throws when the version cannot be set or a file cannot be loaded, so a server with unusable
// files fails at start and not at its first client.
std::shared_ptr<ssl::context> MakeServerTls(const std::filesystem::path& cert, const std::filesystem::path& key) {
  auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
  if (SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION) != 1) {
    throw std::runtime_error("TLS 1.2 is not available");
  }
  context->use_certificate_chain_file(cert.string());
  context->use_private_key_file(key.string(), ssl::context::pem);
  return context;
}

void ServeWebSocket(tcp::socket socket, std::shared_ptr<ssl::context> tls, MessageHandler handler) {
  if (tls) {
    using Secure = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
    // Nothing keeps the pointer here; the handlers that Start sets up own the connection.
    std::make_shared<Connection<Secure>>(std::move(handler), std::move(tls), std::move(socket))->Start();
    return;
  }
  using Plain = websocket::stream<beast::tcp_stream>;
  std::make_shared<Connection<Plain>>(std::move(handler), nullptr, std::move(socket))->Start();
}

}  // namespace bremecho

/*
 * Carries a framework network channel over a WebSocket, plain or TLS. Connecting builds a session
 * whose stream goes through the TCP connect, the TLS handshake if there is one, the WebSocket
 * handshake and then a loop of reads on the I/O worker. Results travel to the main thread, where
 * the channel changes its own state and raises its events. Outgoing bytes take the opposite way:
 * the channel copies them to the session and waits for the completion of one message before
 * handing over the next.
 */
#include "net/wss_network_channel.hpp"

// Optimising builds of GCC report a null dereference inside Boost.Asio's
// scheduler (compensating_work_started, inlined into completion handlers) that
// cannot happen: handlers run on a thread of the scheduler, which has its
// thread record.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/framework/io_service.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace ssl = boost::asio::ssl;
using boost::asio::ip::tcp;
using framework::NetworkErrorCode;

constexpr const char* kCreationFailure = "Initialize network channel failure.";

// Letters, digits, '-', '_' and '.': nothing that would end the host part of
// a URL or start a user, path, query or port.
bool IsHostName(const std::string& host) {
  // 253 characters is the longest DNS name in text form.
  if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') {
    return false;
  }
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

// The host as it stands in a URL or Host header; empty when it is no host.
std::string UrlHost(const std::string& host) {
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(host, error);
  if (!error) {
    return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  }
  return IsHostName(host) ? host : std::string();
}

bool IsAddressText(const std::string& host) {
  boost::system::error_code error;
  boost::asio::ip::make_address(host, error);
  return !error;
}

// The operating system's error number of a socket failure; 0 for a failure
// of any other kind (TLS, WebSocket).
int SocketErrorNumber(const boost::system::error_code& error) {
  const auto& category = error.category();
  const bool socket = category == boost::system::system_category() || category == boost::system::generic_category();
  return socket ? error.value() : 0;
}

// Throws when a setting is refused or a certificate file cannot be loaded; ConnectAddress catches
// that and reports a creation failure.
std::unique_ptr<ssl::context> MakeTlsContext(const WssTlsOptions& options) {
  auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
  // tls_client lets the two sides negotiate the version, so the lowest one allowed has to be set
  // separately.
  if (SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION) != 1) {
    throw std::runtime_error("TLS 1.2 is not available");
  }
  if (options.verify) {
    context->set_default_verify_paths();
    // The file adds to the system's authorities and does not replace them, so a certificate may
    // chain to either.
    if (!options.ca_file.empty()) {
      context->load_verify_file(options.ca_file.string());
    }
    context->set_verify_mode(ssl::verify_peer);
  } else {
    context->set_verify_mode(ssl::verify_none);
  }
  return context;
}

}  // namespace

// One connection. Its stream belongs to the I/O worker; the main thread only
// posts work to it. Every completion reaches the channel through its inbox,
// tagged with the session, so a replaced session's completions are ignored
// there. Each asynchronous operation holds the session, so the stream lives
// until its close has completed.
class WssNetworkChannel::Session : public std::enable_shared_from_this<Session> {
 public:
  virtual ~Session() = default;
  virtual void Start(const tcp::endpoint& endpoint) = 0;
  // One write at a time: the stream allows a single async_write in progress, so the caller waits
  // for OnWritten before the next call.
  virtual void Write(std::vector<std::uint8_t> bytes) = 0;
  virtual void Close() = 0;
};

// The session for one stream type, with kTls choosing the TLS steps at compile time. No strand is
// created here, so the flags and buffers, which have no lock, rely on a single thread running the
// I/O context.
template <class Stream>
class WssNetworkChannel::SessionOf final : public WssNetworkChannel::Session {
 public:
  SessionOf(std::weak_ptr<WssNetworkChannel> channel, std::string hostHeader, std::string host,
            std::unique_ptr<ssl::context> tls, bool verify, std::size_t maxMessage)
      : channel_(std::move(channel)),
        host_header_(std::move(hostHeader)),
        host_(std::move(host)),
        tls_(std::move(tls)),
        verify_(verify),
        ws_(MakeStream()) {
    // A longer incoming message makes the read fail, which ends the session through Failed.
    ws_.read_message_max(maxMessage);
  }

  void Start(const tcp::endpoint& endpoint) override {
    // The stream is the caller's until the first post, so what can fail at
    // once fails here, to the caller: the socket and the TLS settings.
    beast::get_lowest_layer(ws_).socket().open(endpoint.protocol());
    // Has to be decided at compile time: PrepareTls uses the TLS layer's native handle, which a
    // plain stream does not have.
    if constexpr (kTls) {
      PrepareTls();
    }
    boost::asio::post(ws_.get_executor(), [self = Me(), endpoint] {
      if (self->closing_) {
        return;
      }
      // The 30 seconds cover the TCP connect and the TLS handshake together; Handshake lifts the
      // limit afterwards.
      beast::get_lowest_layer(self->ws_).expires_after(std::chrono::seconds(30));
      beast::get_lowest_layer(self->ws_).async_connect(endpoint, [self](const boost::system::error_code& error) {
        if (self->Failed(error)) {
          return;
        }
        // Turns off Nagle's algorithm, so a small message is not held back to be joined with later
        // ones.
        beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
        self->SecureThenHandshake();
      });
    });
  }

  void Write(std::vector<std::uint8_t> bytes) override {
    boost::asio::post(ws_.get_executor(), [self = Me(), bytes = std::move(bytes)]() mutable {
      // A write dropped here reports nothing back. The channel's writing_ is cleared by DoClose
      // instead, when the close or failure that ended the session is handled.
      if (self->closing_ || !self->open_) {
        return;
      }
      self->write_bytes_ = std::move(bytes);
      self->ws_.async_write(boost::asio::buffer(self->write_bytes_),
                            [self](const boost::system::error_code& error, std::size_t) {
                              if (self->closing_) {
                                return;
                              }
                              self->Post([error](WssNetworkChannel& channel, const Session& session) {
                                channel.OnWritten(session, error);
                              });
                            });
    });
  }

  void Close() override {
    boost::asio::post(ws_.get_executor(), [self = Me()] {
      // Tests closed_ and not closing_, because a failure or the server's close has already set
      // closing_ while the socket still waits to be closed here.
      if (self->closed_) {
        return;
      }
      self->closed_ = true;
      self->closing_ = true;
      if (self->open_) {
        // Sends a close frame and waits for the closing handshake, then closes the socket whatever
        // the result. The read still pending finds closing_ set and returns without a report.
        self->ws_.async_close(websocket::close_code::normal, [self](const boost::system::error_code&) {
          boost::system::error_code ignored;
          beast::get_lowest_layer(self->ws_).socket().close(ignored);
        });
        return;
      }
      // Also reached after a failure or the server's close, both of which clear open_.
      beast::get_lowest_layer(self->ws_).close();  // a connect or handshake on its way ends aborted
    });
  }

 private:
  static constexpr bool kTls = !std::is_same_v<Stream, websocket::stream<beast::tcp_stream>>;

  Stream MakeStream() {
    auto& io = framework::IoService::Instance().Context();
    if constexpr (kTls) {
      return Stream(io, *tls_);
    } else {
      return Stream(io);
    }
  }

  std::shared_ptr<SessionOf> Me() { return std::static_pointer_cast<SessionOf>(shared_from_this()); }

  // The weak pointer lets the channel go away while operations are pending; their results are then
  // dropped. The work holds the session strongly, which also keeps its address from being reused
  // by a newer session, as the identity tests in OnOpen and the other completion methods require.
  // The channel is captured as a bare pointer so that work waiting in its own inbox does not keep
  // it alive.
  void Post(std::function<void(WssNetworkChannel&, const Session&)> work) {
    if (const auto channel = channel_.lock()) {
      WssNetworkChannel* target = channel.get();
      channel->PostToMainThread([target, self = shared_from_this(), work = std::move(work)] { work(*target, *self); });
    }
  }

  // True when ERROR ended the session (raised unless a close asked for it).
  bool Failed(const boost::system::error_code& error) {
    // Tested before the error, so that after a close even a successful step stops the chain and an
    // aborted one raises nothing.
    if (closing_) {
      return true;
    }
    if (!error) {
      return false;
    }
    open_ = false;
    // Set at once on the worker, so when a read fails first, a write failing from the same cause
    // stays silent.
    closing_ = true;
    Post([message = error.message()](WssNetworkChannel& channel, const Session& session) {
      channel.OnError(session, message);
    });
    return true;
  }

  // No name goes in SNI for an address; the certificate must name the
  // address itself. Throws on failure.
  void PrepareTls() {
    SSL* handle = ws_.next_layer().native_handle();
    const bool address = IsAddressText(host_);
    if (!address && SSL_ctrl(handle, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                             const_cast<char*>(host_.c_str())) != 1) {
      ThrowTlsError("the server name cannot be set");
    }
    // Checking the chain alone would accept a valid certificate issued to another host; the name
    // set here ties it to this one.
    if (verify_) {
      X509_VERIFY_PARAM* param = SSL_get0_param(handle);
      // A wildcard must fill its whole label: "*.b.c" can match "a.b.c", but "a*.b.c" does not act
      // as a wildcard.
      X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      const int set = address ? X509_VERIFY_PARAM_set1_ip_asc(param, host_.c_str())
                              : X509_VERIFY_PARAM_set1_host(param, host_.c_str(), host_.size());
      if (set != 1) {
        ThrowTlsError("the name to verify cannot be set");
      }
    }
  }

  // Takes the oldest entry of this thread's OpenSSL error queue, so it must be called right after
  // the failing call.
  static void ThrowTlsError(const char* what) {
    throw boost::system::system_error(
        boost::system::error_code(static_cast<int>(::ERR_get_error()), boost::asio::error::get_ssl_category()), what);
  }

  void SecureThenHandshake() {
    if constexpr (kTls) {
      ws_.next_layer().async_handshake(ssl::stream_base::client, [self = Me()](const boost::system::error_code& error) {
        if (!self->Failed(error)) {
          self->Handshake();
        }
      });
    } else {
      Handshake();
    }
  }

  void Handshake() {
    // The WebSocket layer has timeouts of its own, and Beast wants the TCP stream's deadline off
    // when they are used; left on, the 30 seconds set in Start would cut a healthy connection.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    ws_.binary(true);
    ws_.async_handshake(host_header_, "/", [self = Me()](const boost::system::error_code& error) {
      if (self->Failed(error)) {
        return;
      }
      // Set before the first read starts, and OnOpen is posted before it too, so the opening is
      // queued ahead of any message.
      self->open_ = true;
      self->Post([](WssNetworkChannel& channel, const Session& session) { channel.OnOpen(session); });
      self->Read();
    });
  }

  void Read() {
    ws_.async_read(read_buffer_, [self = Me()](const boost::system::error_code& error, std::size_t) {
      if (self->closing_) {
        return;
      }
      // Tested before Failed, so that an orderly close by the server is reported as a closing and
      // not as an error.
      if (error == websocket::error::closed) {
        self->open_ = false;
        self->closing_ = true;
        self->Post([](WssNetworkChannel& channel, const Session& session) { channel.OnServerClose(session); });
        return;
      }
      if (self->Failed(error)) {
        return;
      }
      const auto data = self->read_buffer_.cdata();
      const auto* first = static_cast<const std::uint8_t*>(data.data());
      // Copied because the channel handles the bytes later on the main thread, while read_buffer_
      // is emptied for the next message.
      std::vector<std::uint8_t> bytes(first, first + data.size());
      self->read_buffer_.consume(self->read_buffer_.size());
      // Describes the message just read, so it is taken before the next read begins.
      const bool binary = self->ws_.got_binary();
      self->Post([binary, bytes = std::move(bytes)](WssNetworkChannel& channel, const Session& session) {
        channel.OnMessage(session, binary, bytes);
      });
      self->Read();
    });
  }

  std::weak_ptr<WssNetworkChannel> channel_;
  const std::string host_header_;
  const std::string host_;
  std::unique_ptr<ssl::context> tls_;  // before the stream, which uses it
  const bool verify_;
  Stream ws_;
  beast::flat_buffer read_buffer_;
  std::vector<std::uint8_t> write_bytes_;  // held by the write on its way
  bool open_ = false;                      // worker: handshake done, no failure since
  bool closing_ = false;                   // worker: nothing more is posted to the channel
  bool closed_ = false;                    // worker: Close ran
};

WssNetworkChannel::WssNetworkChannel(std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                                     framework::NetworkChannelContext context, bool tls, WssTlsOptions tlsOptions)
    : NetworkChannel(std::move(name), std::move(helper), std::move(context)),
      tls_(tls),
      tls_options_(std::move(tlsOptions)) {}

WssNetworkChannel::~WssNetworkChannel() = default;

std::shared_ptr<WssNetworkChannel> WssNetworkChannel::Self() {
  return std::static_pointer_cast<WssNetworkChannel>(shared_from_this());
}

bool WssNetworkChannel::Connected() const {
  return open_.load();
}

std::string WssNetworkChannel::AddressOf(bool tls, const std::string& host, int port) {
  const std::string url_host = UrlHost(host);
  if (url_host.empty()) {
    return {};
  }
  return framework::Format(tls ? "wss://{0}:{1}" : "ws://{0}:{1}", url_host, port);
}

void WssNetworkChannel::Connect(const std::string& ipAddress, int port, std::any userData) {
  framework::Log::Warning(tls_ ? "websocket wss" : "websocket ws");
  StartConnect(ipAddress, port, std::move(userData));
}

void WssNetworkChannel::ConnectByDomain(const std::string& domain, int port) {
  framework::Log::Warning(tls_ ? std::string("websocket wss")
                               : "websocket ws:" + domain + ":" + std::to_string(port));
  StartConnect(domain, port, {});
}

void WssNetworkChannel::StartConnect(const std::string& host, int port, std::any userData) {
  address_ = AddressOf(tls_, host, port);
  if (address_.empty()) {
    Close();
    RaiseError(NetworkErrorCode::SocketError, 0, kCreationFailure);
    return;
  }
  if (tls_ && !tls_options_.verify) {
    framework::Log::Warning("websocket wss: the server's certificate is not verified (network.wssVerify is false)");
  }
  // ConnectAddress receives only an address, so the name for the Host header, SNI and the
  // certificate check is kept here first.
  host_ = host;
  NetworkChannel::Connect(host, port, std::move(userData));
}

void WssNetworkChannel::ConnectAddress(const boost::asio::ip::address& address, int port) {
  if (session_) {
    DoClose();
  }
  const std::string host_header = UrlHost(host_) + ":" + std::to_string(port);
  // Leaves room for the four-byte packet header above the channel's limit: a limit of 1000 allows
  // messages of 1004 bytes.
  const std::size_t max_message = static_cast<std::size_t>(MaxPacketLength()) + 4;
  try {
    if (tls_) {
      using Secure = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
      session_ = std::make_shared<SessionOf<Secure>>(Self(), host_header, host_, MakeTlsContext(tls_options_),
                                                     tls_options_.verify, max_message);
    } else {
      using Plain = websocket::stream<beast::tcp_stream>;
      session_ = std::make_shared<SessionOf<Plain>>(Self(), host_header, host_, nullptr, false, max_message);
    }
  } catch (const std::exception& error) {
    // session_ is empty at this point: an earlier session was closed above, and the throw came
    // before the assignment.
    framework::Log::Error(std::string("websocket: ") + error.what());
    RaiseError(NetworkErrorCode::SocketError, 0, kCreationFailure);
    return;
  }
  Helper().PrepareForConnecting();
  try {
    session_->Start(tcp::endpoint(address, static_cast<unsigned short>(port)));
  } catch (const boost::system::system_error& error) {
    // Start throws before its first post, so no operation is pending and dropping the session is
    // enough to close its socket.
    session_.reset();
    const int socket_error = SocketErrorNumber(error.code());
    // A socket failure gives its number and the system's text. For others the number is 0 and
    // what() is used, which also names the step, such as "the server name cannot be set".
    RaiseError(NetworkErrorCode::ConnectError, socket_error,
               socket_error != 0 ? error.code().message() : std::string(error.what()));
  } catch (const std::exception& error) {
    session_.reset();
    RaiseError(NetworkErrorCode::ConnectError, 0, error.what());
  }
}

void WssNetworkChannel::OnOpen(const Session& session) {
  if (&session != session_.get()) {
    return;
  }
  // Clears what an earlier connection left, including writing_, which would otherwise block the
  // first send. open_ is set last, so Connected() is still false while RaiseConnected runs.
  ResetForConnection();
  ClearReceivedPackets();
  writing_ = false;
  sending_stream_ = nullptr;
  RaiseConnected();
  SetActive(true);
  open_ = true;
}

void WssNetworkChannel::OnMessage(const Session& session, bool binary, const std::vector<std::uint8_t>& bytes) {
  if (&session == session_.get()) {
    ReceiveMessage(binary, base::ByteSpan(bytes));
  }
}

void WssNetworkChannel::ReceiveMessage(bool binary, base::ByteSpan bytes) {
  if (!binary) {
    RaiseError(NetworkErrorCode::SendError, -1, "receive text message");
    return;
  }
  // An empty message is treated as the end of the connection, as a read of zero bytes is on a TCP
  // socket.
  if (bytes.empty()) {
    Close();
    return;
  }
  DecodeDatagram(bytes, "ws");
}

void WssNetworkChannel::OnError(const Session& session, const std::string& message) {
  if (&session != session_.get()) {
    return;
  }
  // The session argument outlives this call because the posted work holds it. Closing comes before
  // raising, so a handler that connects again does not have its new session closed here.
  DoClose();
  SetActive(false);
  RaiseError(NetworkErrorCode::SendError, -1, message);
}

void WssNetworkChannel::OnServerClose(const Session& session) {
  if (&session != session_.get()) {
    return;
  }
  // DoClose clears open_, so its earlier value has to be taken from the result to raise the closed
  // event only for a connection that had opened.
  const bool was_open = DoClose();
  SetActive(false);
  if (was_open) {
    RaiseClosed();
  }
}

void WssNetworkChannel::OnWritten(const Session& session, const boost::system::error_code& failure) {
  if (&session != session_.get() || !writing_) {
    return;
  }
  writing_ = false;
  if (failure) {
    // A stream whose write failed cannot be written again: end the connection
    // so the bytes are not resent, and the error raised, every frame.
    sending_stream_ = nullptr;
    DoClose();
    SetActive(false);
    RaiseError(NetworkErrorCode::SendError, SocketErrorNumber(failure), failure.message());
    return;
  }
  // Not null here: writing_ is set together with this pointer, and the places that clear the
  // pointer clear writing_ too.
  framework::MemoryStream& stream = *sending_stream_;
  // Moves past the bytes just sent. If 100 were sent and the stream has grown to 140 meanwhile,
  // the position becomes 100 and the last 40 leave as another message; if nothing was added, the
  // stream is at its end and is reset.
  stream.SetPosition(std::min(stream.Length(), stream.Position() + sending_bytes_));
  if (stream.Position() < stream.Length()) {
    WriteSendStream(stream, 0);
    return;
  }
  CountSent(1);
  stream.Reset();
  sending_stream_ = nullptr;
  // What the scripts queued while this message was on its way leaves now,
  // not a frame later.
  if (Connected()) {
    ProcessSend();
  }
}

// A call while a message is on its way leaves the stream untouched; OnWritten goes on from there.
void WssNetworkChannel::WriteSendStream(framework::MemoryStream& stream, int /*packets*/) {
  if (writing_ || !session_) {
    return;
  }
  const base::ByteSpan bytes = stream.Remaining();
  if (bytes.empty()) {
    stream.Reset();
    return;
  }
  // Kept until OnWritten, so the stream must outlive the write and keep its position meanwhile.
  sending_stream_ = &stream;
  sending_bytes_ = bytes.size();
  writing_ = true;
  // The worker gets its own copy, since the main thread may add to the stream during the write.
  session_->Write(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Returns whether the connection was open and clears that in one step, so a second call returns
// false. It raises no event; that is left to the caller.
bool WssNetworkChannel::DoClose() {
  const bool was_open = open_.exchange(false);
  writing_ = false;
  sending_stream_ = nullptr;
  if (session_) {
    // Close only posts, and its posted work holds the session, so the reset below does not destroy
    // the stream too early.
    session_->Close();
    session_.reset();
  }
  return was_open;
}

}  // namespace Brem

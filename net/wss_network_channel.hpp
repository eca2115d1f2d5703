#pragma once

#include <any>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include <boost/system/error_code.hpp>

#include "platform/framework/network_channel.hpp"

namespace Brem {

// How a secure channel checks the server's certificate.
struct WssTlsOptions {
  std::filesystem::path ca_file;  // trusted beside the system store; empty for none
  bool verify = true;             // false: development only, warned on each connect
};

// Service types 4 (ws) and 5 (wss): one framed packet per binary WebSocket
// message from the server; the client may put several packets in one
// message. The client runs on the I/O worker; its open, message, error and
// close completions are queued on the channel and acted on in its update on
// the main thread. It reports type 5 whichever it was made for.
class WssNetworkChannel final : public framework::NetworkChannel {
 public:
  WssNetworkChannel(std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                    framework::NetworkChannelContext context, bool tls, WssTlsOptions tlsOptions);
  ~WssNetworkChannel() override;

  framework::ServiceType GetServiceType() const override { return framework::ServiceType::WebSocketSecure; }
  bool Connected() const override;
  void Connect(const std::string& ipAddress, int port, std::any userData = {}) override;
  // As Connect, with a host name or address text and no user data.
  void ConnectByDomain(const std::string& domain, int port);
  // One message of the server, as the client hands it over (main thread):
  // a text message is an error, an empty binary one closes the channel, any
  // other must hold exactly one framed packet.
  void ReceiveMessage(bool binary, base::ByteSpan message);
  // The URL of the last connect; empty when its host was refused.
  const std::string& Address() const noexcept { return address_; }

  // "ws://HOST:PORT" or "wss://HOST:PORT", an IPv6 literal in brackets; empty
  // when HOST is neither a host name nor an address text.
  static std::string AddressOf(bool tls, const std::string& host, int port);

 protected:
  void ConnectAddress(const boost::asio::ip::address& address, int port) override;
  bool DoClose() override;
  void WriteSendStream(framework::MemoryStream& stream, int packets) override;

 private:
  class Session;
  template <class Stream>
  class SessionOf;
  friend class Session;
  template <class Stream>
  friend class SessionOf;

  void StartConnect(const std::string& host, int port, std::any userData);
  std::shared_ptr<WssNetworkChannel> Self();
  // The completions, on the main thread; each ignores a replaced session.
  void OnOpen(const Session& session);
  void OnMessage(const Session& session, bool binary, const std::vector<std::uint8_t>& bytes);
  void OnError(const Session& session, const std::string& message);
  void OnServerClose(const Session& session);
  void OnWritten(const Session& session, const boost::system::error_code& failure);

  const bool tls_;
  const WssTlsOptions tls_options_;
  std::string host_;                  // main thread: of the connect on its way
  std::string address_;               // main thread
  std::shared_ptr<Session> session_;  // main thread
  std::atomic<bool> open_{false};
  bool writing_ = false;                                  // main thread: one message in flight
  framework::MemoryStream* sending_stream_ = nullptr;     // main thread: the stream the message came from
  std::size_t sending_bytes_ = 0;
};

}  // namespace Brem

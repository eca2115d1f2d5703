#pragma once

// bremecho's WebSocket side: the TCP listener's connections speak WebSocket
// (ws, or wss with a certificate) instead of the bare packet framing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

namespace bremecho {

using Bytes = std::vector<std::uint8_t>;
// Answers one binary message from a client; SEND (callable later, on the I/O
// thread) sends one binary message.
using MessageHandler = std::function<void(const Bytes& message, std::function<void(Bytes)> send)>;

// A server context with CERT and its KEY (PEM files), TLS 1.2 or later.
std::shared_ptr<boost::asio::ssl::context> MakeServerTls(const std::filesystem::path& cert,
                                                         const std::filesystem::path& key);

// Takes over SOCKET: the handshake (TLS first when TLS is set), then every
// binary message to HANDLER until the client leaves. Text messages are ignored.
void ServeWebSocket(boost::asio::ip::tcp::socket socket, std::shared_ptr<boost::asio::ssl::context> tls,
                    MessageHandler handler);

}  // namespace bremecho

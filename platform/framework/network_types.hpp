#pragma once

#include <cstdint>

#include <boost/system/error_code.hpp>

namespace framework {

// Kinds of channel the network manager creates; the framework makes 0 to 2,
// the program registers the others through NetworkComponent::RegisterChannelKind.
enum class ServiceType : int {
  Tcp = 0,
  TcpWithSyncReceive = 1,
  Udp = 2,
  Kcp = 3,
  WebSocket = 4,
  WebSocketSecure = 5,
};

// The error codes the channel error event carries.
enum class NetworkErrorCode : int {
  Unknown = 0,
  AddressFamilyError = 1,
  SocketError = 2,
  ConnectError = 3,
  SendError = 4,
  ReceiveError = 5,
  SerializeError = 6,
  DeserializePacketHeaderError = 7,
  DeserializePacketError = 8,
};

// Packets longer than this are refused unless the project sets another limit.
inline constexpr std::int64_t kDefaultMaxPacketLength = 16 * 1024 * 1024;

// The socket error number an error event carries: 0 for none, the operating
// system's error number where there is one, -1 for any other failure.
int SocketErrorOf(const boost::system::error_code& error) noexcept;

}  // namespace framework

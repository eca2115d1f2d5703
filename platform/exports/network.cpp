// Framework.NetworkComponent, its channels, the five channel event records,
// the packet and helper interfaces, Framework.MemoryStream and the service
// types and error codes.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/network_component.hpp"
#include "platform/framework/network_events.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using namespace framework;

void RegisterEnums() {
  scripting::Enum<ServiceType>("Framework.ServiceType")
      .Value("Tcp", ServiceType::Tcp)
      .Value("TcpWithSyncReceive", ServiceType::TcpWithSyncReceive)
      .Value("Udp", ServiceType::Udp)
      .Value("Kcp", ServiceType::Kcp)
      .Value("WebSocket", ServiceType::WebSocket)
      .Value("WebSocketSecure", ServiceType::WebSocketSecure);
  scripting::Enum<NetworkErrorCode>("Framework.NetworkErrorCode")
      .Value("Unknown", NetworkErrorCode::Unknown)
      .Value("AddressFamilyError", NetworkErrorCode::AddressFamilyError)
      .Value("SocketError", NetworkErrorCode::SocketError)
      .Value("ConnectError", NetworkErrorCode::ConnectError)
      .Value("SendError", NetworkErrorCode::SendError)
      .Value("ReceiveError", NetworkErrorCode::ReceiveError)
      .Value("SerializeError", NetworkErrorCode::SerializeError)
      .Value("DeserializePacketHeaderError", NetworkErrorCode::DeserializePacketHeaderError)
      .Value("DeserializePacketError", NetworkErrorCode::DeserializePacketError);
}

// Scripts pass plain numbers: a negative one must not become a huge size.
std::size_t StreamSize(std::int64_t value, const char* what) {
  if (value < 0) {
    throw std::invalid_argument(std::string("Framework.MemoryStream ") + what + " must not be negative, got " +
                                std::to_string(value));
  }
  return static_cast<std::size_t>(value);
}

void RegisterStreamAndPackets() {
  scripting::Class<MemoryStream>("Framework.MemoryStream")
      .Constructor<>()
      .Constructor([](std::int64_t capacity) { return std::make_shared<MemoryStream>(StreamSize(capacity, "capacity")); })
      .Property("Length", &MemoryStream::Length)
      .Property("Capacity", &MemoryStream::Capacity)
      .Property("Position", &MemoryStream::Position,
                [](MemoryStream& stream, std::int64_t position) { stream.SetPosition(StreamSize(position, "position")); })
      .Method("SetLength",
              [](MemoryStream& stream, std::int64_t length) { stream.SetLength(StreamSize(length, "length")); })
      .Method("Reset", &MemoryStream::Reset)
      .Method("Write", [](MemoryStream& stream, const base::Bytes& bytes) { stream.Write(bytes); })
      .Method("ToArray", [](const MemoryStream& stream) {
        return base::Bytes(stream.Bytes().begin(), stream.Bytes().end());
      });
  scripting::Class<Packet>("Framework.Packet").Base<GameEventArgs>();
  scripting::Class<PacketHeaderBase>("Framework.PacketHeaderBase").Property("PacketLength", &PacketHeaderBase::PacketLength);
  scripting::Class<IPacketHandler>("Framework.IPacketHandler")
      .Property("Id", &IPacketHandler::Id)
      .Method("Handle", &IPacketHandler::Handle);
  scripting::Class<INetworkChannelHelper>("Framework.INetworkChannelHelper")
      .Property("PacketHeaderLength", &INetworkChannelHelper::PacketHeaderLength);
}

template <class Record>
scripting::Class<Record> RecordClass(std::string name) {
  scripting::Class<Record> type(std::move(name));
  type.template Base<GameEventArgs>()
      .Constant("EventId", Record::EventId())
      .Property("NetworkChannel", [](const Record& e) { return e.NetworkChannel; });
  return type;
}

void RegisterRecords() {
  RecordClass<NetworkConnectedEventArgs>("Framework.NetworkConnectedEventArgs")
      .Property("UserData", [](const NetworkConnectedEventArgs& e) { return e.UserData; });
  RecordClass<NetworkClosedEventArgs>("Framework.NetworkClosedEventArgs");
  RecordClass<NetworkMissHeartBeatEventArgs>("Framework.NetworkMissHeartBeatEventArgs")
      .Property("MissCount", [](const NetworkMissHeartBeatEventArgs& e) { return e.MissCount; });
  RecordClass<NetworkErrorEventArgs>("Framework.NetworkErrorEventArgs")
      .Property("ErrorCode", [](const NetworkErrorEventArgs& e) { return e.ErrorCode; })
      .Property("SocketErrorCode", [](const NetworkErrorEventArgs& e) { return e.SocketErrorCode; })
      .Property("ErrorMessage", [](const NetworkErrorEventArgs& e) { return e.ErrorMessage; });
  RecordClass<NetworkCustomErrorEventArgs>("Framework.NetworkCustomErrorEventArgs")
      .Property("CustomErrorData", [](const NetworkCustomErrorEventArgs& e) { return e.CustomErrorData; });
}

void RegisterChannel() {
  scripting::Class<NetworkChannel>("Framework.NetworkChannel")
      .Base<engine::Object>()
      .Property("Name", [](const NetworkChannel& channel) { return channel.Name(); })
      .Property("ServiceType", &NetworkChannel::GetServiceType)
      .Property("Connected", &NetworkChannel::Connected)
      .Property("Active", &NetworkChannel::Active)
      .Property("NetworkChannelHelper", &NetworkChannel::NetworkChannelHelper)
      .Property("MaxPacketLength", &NetworkChannel::MaxPacketLength)
      .Property("SendPacketCount", &NetworkChannel::SendPacketCount)
      .Property("SentPacketCount", &NetworkChannel::SentPacketCount)
      .Property("ReceivePacketCount", &NetworkChannel::ReceivePacketCount)
      .Property("ReceivedPacketCount", &NetworkChannel::ReceivedPacketCount)
      .Property("HeartBeatInterval", &NetworkChannel::HeartBeatInterval, &NetworkChannel::SetHeartBeatInterval)
      .Property("HeartBeatElapseSeconds", &NetworkChannel::HeartBeatElapseSeconds)
      .Property("MissHeartBeatCount", &NetworkChannel::MissHeartBeatCount)
      .Property("ResetHeartBeatElapseSecondsWhenReceivePacket",
                &NetworkChannel::ResetHeartBeatElapseSecondsWhenReceivePacket,
                &NetworkChannel::SetResetHeartBeatElapseSecondsWhenReceivePacket)
      .Method(
          "Connect",
          [](NetworkChannel& channel, const std::string& host, int port, std::any userData) {
            channel.Connect(host, port, std::move(userData));
          },
          scripting::Defaults(std::any()))
      .Method("Close", &NetworkChannel::Close)
      // The channel releases what it sends to the pool, which would hand the
      // record on while the script still holds it: it sends a copy.
      .Method("Send",
              [](NetworkChannel& channel, const std::shared_ptr<Packet>& packet) {
                if (!packet) {
                  throw std::invalid_argument("NetworkChannel.Send: no packet");
                }
                auto copy = packet->Copy();
                if (!copy) {
                  throw std::invalid_argument("NetworkChannel.Send: scripts can send only packets that can be copied");
                }
                channel.Send(std::move(copy));
              })
      .Method("RegisterHandler", &NetworkChannel::RegisterHandler);
}

void RegisterManager() {
  ComponentClass<NetworkComponent>("Framework.NetworkComponent")
      .Base<FrameworkComponent>()
      .Method("CreateNetworkChannel", &NetworkComponent::CreateNetworkChannel)
      .Method("HasNetworkChannel", &NetworkComponent::HasNetworkChannel)
      .Method("GetNetworkChannel", &NetworkComponent::GetNetworkChannel)
      .Method("GetAllNetworkChannels", &NetworkComponent::GetAllNetworkChannels)
      .Method("DestroyNetworkChannel", &NetworkComponent::DestroyNetworkChannel)
      .Property("NetworkChannelCount", &NetworkComponent::NetworkChannelCount)
      .Property("MaxPacketLength", &NetworkComponent::MaxPacketLength);
}

}  // namespace

void RegisterNetwork() {
  RegisterEnums();
  RegisterStreamAndPackets();
  RegisterRecords();
  RegisterChannel();
  RegisterManager();
}

}  // namespace exports

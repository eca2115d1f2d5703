#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "net/net_crypt_mode.hpp"
#include "net/proto_packet.hpp"
#include "platform/base/bytes.hpp"
#include "platform/engine/callback.hpp"
#include "platform/engine/object.hpp"
#include "platform/framework/event_pool.hpp"
#include "platform/framework/memory_stream.hpp"
#include "platform/framework/network_channel.hpp"
#include "platform/framework/network_channel_helper.hpp"
#include "platform/framework/network_events.hpp"

namespace Brem {

// The game-server packet format of a channel (framing, optional hash and XOR
// scrambling, heartbeats) and the bridge of its messages and events to the
// scripts' callbacks. One helper serves one channel.
class NetworkChannelHelper final : public framework::INetworkChannelHelper,
                                   public std::enable_shared_from_this<NetworkChannelHelper> {
 public:
  static constexpr int kPacketHeaderLength = 4;
  static constexpr std::size_t kCachedStreamCapacity = 1024 * 1024;
  static constexpr int kSocketBufferBytes = 65536;

  NetworkChannelHelper();
  ~NetworkChannelHelper() override;

  // Process-wide, read by the receiving threads.
  static NetCryptMode XXXMode() noexcept { return static_cast<NetCryptMode>(s_mode.load()); }
  static void XXXMode(NetCryptMode mode) noexcept { s_mode = static_cast<std::int32_t>(mode); }
  static std::int32_t MsgLoginID() noexcept { return s_login_id.load(); }
  static void MsgLoginID(std::int32_t id) noexcept { s_login_id = id; }
  static std::int32_t MsgReLoginID() noexcept { return s_relogin_id.load(); }
  static void MsgReLoginID(std::int32_t id) noexcept { s_relogin_id = id; }

  // The key of outgoing messages other than login and re-login; none is ignored.
  base::SharedBytes XXXKey() const { return xxx_key_; }
  void XXXKey(base::SharedBytes key) {
    if (key) {
      xxx_key_ = std::move(key);
    }
  }

  engine::Callback<bool()> DoSendHeartBeat;
  engine::Callback<void(const std::shared_ptr<framework::NetworkConnectedEventArgs>&)> OnNetConnected;
  engine::Callback<void(const std::shared_ptr<framework::NetworkClosedEventArgs>&)> OnNetClose;
  engine::Callback<void(const std::shared_ptr<framework::NetworkErrorEventArgs>&)> OnNetError;
  engine::Callback<void(const std::shared_ptr<framework::NetworkMissHeartBeatEventArgs>&)> OnMissHeartBeat;
  engine::Callback<void(const std::shared_ptr<framework::NetworkCustomErrorEventArgs>&)> OnNetCustomError;
  engine::Callback<void(std::uint16_t, std::uint16_t, std::int16_t, const base::Bytes&)> OnReceiveMessage;

  engine::Handle<framework::NetworkChannel> mNetworkChannel;
  const std::shared_ptr<framework::MemoryStream>& mCachedStream() const noexcept { return cached_stream_; }
  const std::array<std::uint8_t, 4>& mHeaderLengthBytes() const noexcept { return header_length_bytes_; }
  const std::array<std::uint8_t, 2>& mDecodeBytes() const noexcept { return decode_bytes_; }

  // Called by the channel.
  int PacketHeaderLength() const override { return kPacketHeaderLength; }
  void Initialize(framework::NetworkChannel& channel) override;
  void Shutdown() override;
  void PrepareForConnecting() override;
  bool SendHeartBeat() override;
  // Refuses (std::invalid_argument) any packet that is not a ProtoPacket.
  bool Serialize(std::shared_ptr<framework::Packet> packet, framework::MemoryStream& destination) override;
  std::shared_ptr<framework::PacketHeaderBase> DeserializePacketHeader(framework::MemoryStream& source,
                                                                       std::any& customErrorData) override;
  std::shared_ptr<framework::Packet> DeserializePacket(std::shared_ptr<framework::PacketHeaderBase> header,
                                                       framework::MemoryStream& source,
                                                       std::any& customErrorData) override;

  // The scripts' forms of the three above: their own scratch bytes, so they
  // never share the receiving thread's, and they release nothing, since the
  // script keeps what it passes and gets.
  bool SerializeForScript(const std::shared_ptr<framework::Packet>& packet, framework::MemoryStream& destination);
  std::shared_ptr<PacketHeader> DeserializePacketHeaderForScript(framework::MemoryStream& source,
                                                                 std::any& customErrorData) const;
  std::shared_ptr<ProtoPacket> DeserializePacketForScript(framework::MemoryStream& source,
                                                          std::any& customErrorData) const;

  // Called by the scripts.
  void SendMessage(std::uint16_t clisyncID, std::uint16_t svrsyncID, std::int16_t protoID,
                   std::optional<base::Bytes> data);
  void Handle(const std::any& sender, const std::shared_ptr<framework::Packet>& packet);

 private:
  template <class Record>
  framework::EventHandler Forwarder(engine::Callback<void(const std::shared_ptr<Record>&)> NetworkChannelHelper::*callback);
  bool IsMyChannel(const engine::Handle<framework::NetworkChannel>& channel) const;
  void SerializeProto(const ProtoPacket& packet, framework::MemoryStream& destination);
  std::shared_ptr<PacketHeader> DecodeHeader(framework::MemoryStream& source, std::array<std::uint8_t, 4>& scratch,
                                             std::any& customErrorData) const;
  std::shared_ptr<ProtoPacket> DecodePacket(framework::MemoryStream& source, std::array<std::uint8_t, 2>& scratch,
                                            std::any& customErrorData) const;

  static std::atomic<std::int32_t> s_mode;
  static std::atomic<std::int32_t> s_login_id;
  static std::atomic<std::int32_t> s_relogin_id;

  base::SharedBytes xxx_key_;
  // The channel's limit, taken at Initialize: the receiving thread reads it
  // while the scripts may shut the helper down.
  std::atomic<std::int64_t> max_packet_length_{framework::kDefaultMaxPacketLength};
  std::shared_ptr<framework::MemoryStream> cached_stream_;
  std::array<std::uint8_t, 4> header_length_bytes_{};
  std::array<std::uint8_t, 2> decode_bytes_{};

  // The five subscriptions, kept so Shutdown unsubscribes the same identities.
  framework::EventPool* events_ = nullptr;
  std::array<std::pair<int, framework::EventHandler>, 5> subscriptions_;
};

}  // namespace Brem

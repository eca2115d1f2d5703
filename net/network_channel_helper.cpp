/*
 * Frames outgoing ProtoPackets, decodes incoming ones and passes a channel's events to script
 * callbacks. Initialize ties the helper to one channel and Shutdown unties it. SendMessage fills a
 * pooled packet and gives it to the channel, and Serialize writes its bytes; on the way in, the
 * header is decoded first, then the body, and Handle delivers the result. Crypt mode and login ids
 * are shared by all helpers, while the key, the cached stream and the scratch arrays belong to
 * one.
 */
#include "net/network_channel_helper.hpp"

#include <stdexcept>
#include <string>

#include "net/crypt.hpp"
#include "net/proto_packet_handler.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/reference_pool.hpp"

namespace Brem {

// Held as a plain integer in an atomic, so the mode can be changed while another thread is
// encoding or decoding. Both ends of a connection have to agree on it, since the frame layout
// depends on it.
std::atomic<std::int32_t> NetworkChannelHelper::s_mode{static_cast<std::int32_t>(NetCryptMode::None)};
// While the two ids are still 0, a packet with ProtoID 0 counts as a login message in HASH mode.
std::atomic<std::int32_t> NetworkChannelHelper::s_login_id{0};
std::atomic<std::int32_t> NetworkChannelHelper::s_relogin_id{0};

namespace {

// Shifts fix the byte order whatever the host's own is: 0x0102 is written as 01 02.
void WriteBigEndian16(framework::MemoryStream& stream, std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  stream.Write(bytes);
}

void WriteBigEndian32(framework::MemoryStream& stream, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  stream.Write(bytes);
}

// Always 6 bytes, a size that SerializeProto relies on in its length and offset, in the order
// DecodePacket reads them. The cast keeps the bits of a negative ProtoID: -1 travels as FF FF and
// is cast back on arrival.
void WriteIds(framework::MemoryStream& stream, const ProtoPacket& packet) {
  WriteBigEndian16(stream, packet.CliSyncID);
  WriteBigEndian16(stream, packet.SvrSyncID);
  WriteBigEndian16(stream, static_cast<std::uint16_t>(packet.ProtoID));
}

// Also runs from a destructor, where an escaping exception would end the program. Only the pool's
// own error is swallowed.
void ReleaseQuietly(std::shared_ptr<framework::Reference> record) {
  try {
    framework::ReferencePool::Release(std::move(record));
  } catch (const framework::ReferencePoolError&) {
    // Released already by its owner.
  }
}

// Never returns null, so callers may dereference the result at once. The key is fetched on each
// call, so a changed key applies from the next message.
base::SharedBytes NetKey() {
  auto key = Crypt::NetMsgKeyBytes();
  return key ? key : std::make_shared<const base::Bytes>();
}

}  // namespace

// The helper's own key starts as the network key of this moment. A later change of the network key
// does not reach it; XXXKey has to be set for that.
NetworkChannelHelper::NetworkChannelHelper()
    : xxx_key_(NetKey()), cached_stream_(std::make_shared<framework::MemoryStream>(kCachedStreamCapacity)) {}

NetworkChannelHelper::~NetworkChannelHelper() = default;

// Builds a handler that holds the helper weakly, so a subscription does not keep it alive. The
// helper must already be owned by a shared_ptr, which is why this is called from Initialize and
// not from the constructor.
template <class Record>
framework::EventHandler NetworkChannelHelper::Forwarder(
    engine::Callback<void(const std::shared_ptr<Record>&)> NetworkChannelHelper::*callback) {
  std::weak_ptr<NetworkChannelHelper> weak = weak_from_this();
  return framework::EventHandler::Make(
      [weak, callback](const std::any&, const std::shared_ptr<framework::GameEventArgs>& e) {
        // Events that arrive after the helper is gone, carry another record type or concern
        // another channel are dropped.
        const auto self = weak.lock();
        const auto record = std::dynamic_pointer_cast<Record>(e);
        if (!self || !record || !self->IsMyChannel(record->NetworkChannel)) {
          return;
        }
        // The callback is looked up when the event arrives, so a script may set or replace it
        // after Initialize.
        const auto& script = (*self).*callback;
        if (script) {
          script(record);
        }
      });
}

void NetworkChannelHelper::Initialize(framework::NetworkChannel& channel) {
  // A non-null events_ marks the helper as in use; Shutdown clears it, after which the helper can
  // serve a channel again.
  if (events_ != nullptr) {
    throw std::logic_error("the channel helper already serves a channel");
  }
  channel.RegisterHandler(std::make_shared<ProtoPacketHandler>(shared_from_this()));
  mNetworkChannel = engine::MakeHandle(&channel);
  // The limit is copied once, so a later change on the channel does not affect DecodeHeader until
  // the next Initialize.
  max_packet_length_ = channel.MaxPacketLength();
  // The handlers are stored because Shutdown has to pass the same ones to Unsubscribe.
  subscriptions_ = {{
      {framework::NetworkConnectedEventArgs::EventId(), Forwarder(&NetworkChannelHelper::OnNetConnected)},
      {framework::NetworkClosedEventArgs::EventId(), Forwarder(&NetworkChannelHelper::OnNetClose)},
      {framework::NetworkMissHeartBeatEventArgs::EventId(), Forwarder(&NetworkChannelHelper::OnMissHeartBeat)},
      {framework::NetworkErrorEventArgs::EventId(), Forwarder(&NetworkChannelHelper::OnNetError)},
      {framework::NetworkCustomErrorEventArgs::EventId(), Forwarder(&NetworkChannelHelper::OnNetCustomError)},
  }};
  // Kept as a plain pointer, so the channel's event source has to outlive the helper's use of it,
  // up to Shutdown.
  events_ = &channel.Events();
  for (const auto& [id, handler] : subscriptions_) {
    events_->Subscribe(id, handler);
  }
}

// A repeated call finds events_ null and unsubscribes nothing. Once the handle is reset,
// SendMessage throws and IsMyChannel is false.
void NetworkChannelHelper::Shutdown() {
  if (events_ != nullptr) {
    for (const auto& [id, handler] : subscriptions_) {
      events_->Unsubscribe(id, handler);
    }
    events_ = nullptr;
  }
  mNetworkChannel.Reset();
}

void NetworkChannelHelper::PrepareForConnecting() {
  if (const auto channel = mNetworkChannel.Lock()) {
    channel->SetSocketBufferSizes(kSocketBufferBytes, kSocketBufferBytes);
  }
}

// Without a callback the answer is false, as if no heartbeat was sent.
bool NetworkChannelHelper::SendHeartBeat() {
  return DoSendHeartBeat ? DoSendHeartBeat() : false;
}

bool NetworkChannelHelper::Serialize(std::shared_ptr<framework::Packet> packet,
                                     framework::MemoryStream& destination) {
  const auto proto = std::dynamic_pointer_cast<ProtoPacket>(packet);
  // The packet goes back to the pool whatever happens here.
  struct Release {
    std::shared_ptr<framework::Packet>& packet;
    ~Release() { ReleaseQuietly(std::move(packet)); }
  } release{packet};
  // Tested only after the guard exists, so a packet of the wrong type is released as well.
  if (!proto) {
    throw std::invalid_argument("Serialize: the packet is not a ProtoPacket");
  }
  SerializeProto(*proto, destination);
  return true;
}

// Unlike Serialize, this leaves the packet with the script, which may go on using it. In HASH mode
// both write through cached_stream_, so their calls must not overlap.
bool NetworkChannelHelper::SerializeForScript(const std::shared_ptr<framework::Packet>& packet,
                                              framework::MemoryStream& destination) {
  const auto proto = std::dynamic_pointer_cast<ProtoPacket>(packet);
  if (!proto) {
    throw std::invalid_argument("Serialize: the packet is not a ProtoPacket");
  }
  SerializeProto(*proto, destination);
  return true;
}

void NetworkChannelHelper::SerializeProto(const ProtoPacket& packet, framework::MemoryStream& destination) {
  const base::ByteSpan payload = packet.ProtoData ? base::ByteSpan(*packet.ProtoData) : base::ByteSpan();
  if (XXXMode() != NetCryptMode::HASH) {
    // The length counts the ids and the payload but not itself: a 10-byte payload gives 16, and 20
    // bytes are written in all.
    WriteBigEndian32(destination, static_cast<std::uint32_t>(payload.size() + 6));
    WriteIds(destination, packet);
    destination.Write(payload);
    return;
  }
  // Login and re-login messages take the current network key; all others take the key set on this
  // helper.
  const bool login = packet.ProtoID == MsgLoginID() || packet.ProtoID == MsgReLoginID();
  const base::SharedBytes key = login ? NetKey() : xxx_key_;
  framework::MemoryStream& cached = *cached_stream_;
  cached.Reset();
  WriteIds(cached, packet);
  cached.Write(payload);
  const std::span<std::uint8_t> bytes = cached.MutableBytes();
  // The hash covers the ids and the payload while still plain, so it has to be computed before the
  // XOR below changes the bytes.
  const std::int32_t hash = Crypt::BDKRHash32(bytes.data(), bytes.size());
  // Starting at offset 6 leaves the ids readable. With a 10-byte payload, bytes holds 16 and the
  // last 10 are changed; with no payload the count is 0.
  Crypt::XorEncryptDecrypt(bytes.data(), bytes.size(), 6, static_cast<std::int64_t>(bytes.size()) - 6, key->data(),
                           key->size());
  // Here the length also counts the 4 hash bytes: the same 10-byte payload gives 20, and 24 bytes
  // are written in all.
  WriteBigEndian32(destination, static_cast<std::uint32_t>(bytes.size() + 4));
  WriteBigEndian32(destination, static_cast<std::uint32_t>(hash));
  destination.Write(bytes);
}

std::shared_ptr<framework::PacketHeaderBase> NetworkChannelHelper::DeserializePacketHeader(
    framework::MemoryStream& source, std::any& customErrorData) {
  return DecodeHeader(source, header_length_bytes_, customErrorData);
}

// Uses a local array instead of header_length_bytes_, so a script's call cannot disturb a header
// being received.
std::shared_ptr<PacketHeader> NetworkChannelHelper::DeserializePacketHeaderForScript(framework::MemoryStream& source,
                                                                                     std::any& customErrorData) const {
  std::array<std::uint8_t, 4> scratch{};
  return DecodeHeader(source, scratch, customErrorData);
}

std::shared_ptr<PacketHeader> NetworkChannelHelper::DecodeHeader(framework::MemoryStream& source,
                                                                 std::array<std::uint8_t, 4>& scratch,
                                                                 std::any& customErrorData) const {
  // Cleared first, so an error left by an earlier call is not taken for one from this call.
  customErrorData.reset();
  try {
    if (source.Read(scratch) != scratch.size()) {
      throw std::runtime_error("the length field needs 4 bytes");
    }
    const auto& b = scratch;
    // Big-endian: 00 00 01 02 gives 258. A first byte of 80 or more makes the value negative,
    // which the range check refuses; 0 and the limit itself pass.
    const auto length = static_cast<std::int32_t>((static_cast<std::uint32_t>(b[0]) << 24) |
                                                  (static_cast<std::uint32_t>(b[1]) << 16) |
                                                  (static_cast<std::uint32_t>(b[2]) << 8) | b[3]);
    const std::int64_t limit = max_packet_length_.load();
    if (length < 0 || length > limit) {
      throw std::runtime_error("packet length " + std::to_string(length) + " is outside 0.." +
                               std::to_string(limit));
    }
    // Acquired only after the checks, so a refused length takes no record from the pool.
    auto header = framework::ReferencePool::Acquire<PacketHeader>();
    header->SetPacketLength(length);
    return header;
  } catch (const std::exception& error) {
    // The caller gets a null header and a fixed text; the actual cause goes only to the log.
    customErrorData = std::string("DeserializePacketHeader error");
    framework::Log::Info(std::string("DeserializePacketHeader error") + error.what());
    return nullptr;
  }
}

std::shared_ptr<framework::Packet> NetworkChannelHelper::DeserializePacket(
    std::shared_ptr<framework::PacketHeaderBase> header, framework::MemoryStream& source,
    std::any& customErrorData) {
  auto packet = DecodePacket(source, decode_bytes_, customErrorData);
  // DecodePacket reports its failures by returning null, so the header goes back to the pool after
  // a bad body too.
  if (header) {
    ReleaseQuietly(std::move(header));
  }
  return packet;
}

std::shared_ptr<ProtoPacket> NetworkChannelHelper::DeserializePacketForScript(framework::MemoryStream& source,
                                                                              std::any& customErrorData) const {
  std::array<std::uint8_t, 2> scratch{};
  return DecodePacket(source, scratch, customErrorData);
}

std::shared_ptr<ProtoPacket> NetworkChannelHelper::DecodePacket(framework::MemoryStream& source,
                                                                std::array<std::uint8_t, 2>& scratch,
                                                                std::any& customErrorData) const {
  customErrorData.reset();
  try {
    std::uint16_t ids[3];
    // Each id takes two bytes. A body of exactly 6 bytes is valid and gives an empty payload.
    for (auto& id : ids) {
      if (source.Read(scratch) != scratch.size()) {
        throw std::runtime_error("a packet body needs 6 bytes, it has " + std::to_string(source.Length()));
      }
      id = static_cast<std::uint16_t>((scratch[0] << 8) | scratch[1]);
    }
    // Takes everything up to the end of the stream, so source must hold one body and nothing after
    // it. The copy lets the payload be changed in place and outlive the stream.
    const base::ByteSpan rest = source.Remaining();
    base::Bytes payload(rest.begin(), rest.end());
    source.SetPosition(source.Length());
    if (XXXMode() == NetCryptMode::HASH) {
      // Incoming payloads use the network key, not the helper's own. The ids are already stripped,
      // so the XOR starts at 0 and not at 6, and no hash field is expected.
      const base::SharedBytes key = NetKey();
      Crypt::XorEncryptDecrypt(payload.data(), payload.size(), 0, static_cast<std::int64_t>(payload.size()),
                               key->data(), key->size());
    }
    auto packet = framework::ReferencePool::Acquire<ProtoPacket>();
    packet->CliSyncID = ids[0];
    packet->SvrSyncID = ids[1];
    packet->ProtoID = static_cast<std::int16_t>(ids[2]);
    packet->ProtoData = std::move(payload);
    return packet;
  } catch (const std::exception& error) {
    customErrorData = std::string("DeserializePacket error");
    framework::Log::Info(std::string("DeserializePacket error") + error.what());
    return nullptr;
  }
}

void NetworkChannelHelper::SendMessage(std::uint16_t clisyncID, std::uint16_t svrsyncID, std::int16_t protoID,
                                       std::optional<base::Bytes> data) {
  const auto channel = mNetworkChannel.Lock();
  if (!channel) {
    throw std::logic_error("SendMessage: the channel helper serves no channel");
  }
  const auto type = channel->GetServiceType();
  // Only the two TCP types are stopped here, with a log entry and no exception. For other types
  // the channel's Send decides what a missing connection means.
  const bool tcp = type == framework::ServiceType::Tcp || type == framework::ServiceType::TcpWithSyncReceive;
  if (tcp && !channel->Connected()) {
    framework::Log::Error("send msg at channel not connected:" + channel->Name() +
                          ",clisyncID:" + std::to_string(clisyncID) + ",svrsyncID:" + std::to_string(svrsyncID) +
                          ",protoID:" + std::to_string(protoID));
    return;
  }
  auto packet = framework::ReferencePool::Acquire<ProtoPacket>();
  packet->CliSyncID = clisyncID;
  packet->SvrSyncID = svrsyncID;
  packet->ProtoID = protoID;
  // Absent data stays absent in the record and is written as an empty payload.
  packet->ProtoData = std::move(data);
  channel->Send(std::move(packet));
}

void NetworkChannelHelper::Handle(const std::any& /*sender*/, const std::shared_ptr<framework::Packet>& packet) {
  const auto proto = std::dynamic_pointer_cast<ProtoPacket>(packet);
  if (!proto || !OnReceiveMessage) {
    return;
  }
  // A static empty array lets both branches refer to existing bytes, so a payload is not copied
  // just to make the call.
  static const base::Bytes kNoPayload;
  OnReceiveMessage(proto->CliSyncID, proto->SvrSyncID, proto->ProtoID, proto->ProtoData ? *proto->ProtoData : kNoPayload);
}

// Compares the channel objects themselves. Testing mine first keeps two empty handles from
// counting as a match.
bool NetworkChannelHelper::IsMyChannel(const engine::Handle<framework::NetworkChannel>& channel) const {
  const auto mine = mNetworkChannel.Lock();
  return mine && channel.Get() == mine.get();
}

}  // namespace Brem

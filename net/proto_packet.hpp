#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/base/bytes.hpp"
#include "platform/framework/packet.hpp"

namespace Brem {

// One game-server message: the two sync ids, the message type id and the
// payload. Every ProtoPacket travels under the one id EventId.
class ProtoPacket final : public framework::Packet {
 public:
  static int EventId() { return framework::EventIdOf<ProtoPacket>(); }
  int Id() const override { return EventId(); }
  // Changes nothing: the next user sets every field.
  void Clear() override {}
  std::shared_ptr<framework::Packet> Copy() const override {
    auto copy = framework::ReferencePool::Acquire<ProtoPacket>();
    copy->ProtoData = ProtoData;
    copy->CliSyncID = CliSyncID;
    copy->SvrSyncID = SvrSyncID;
    copy->ProtoID = ProtoID;
    return copy;
  }
  std::uint32_t ClientSyncId() const override { return CliSyncID; }

  std::optional<base::Bytes> ProtoData;
  std::uint16_t CliSyncID = 0;
  std::uint16_t SvrSyncID = 0;
  std::int16_t ProtoID = 0;
};

// The length field of a received packet: the number of bytes after it.
class PacketHeader final : public framework::PacketHeaderBase {
 public:
  int PacketLength() const override { return length_; }
  void SetPacketLength(std::int32_t length) noexcept { length_ = length; }
  void Clear() override { length_ = 0; }

 private:
  std::int32_t length_ = 0;
};

}  // namespace Brem

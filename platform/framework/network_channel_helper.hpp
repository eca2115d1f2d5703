#pragma once

#include <any>
#include <memory>

#include "platform/framework/memory_stream.hpp"
#include "platform/framework/packet.hpp"

namespace framework {

class NetworkChannel;

// The packet format of a channel, supplied by the program. The channel calls
// Initialize once it exists, PrepareForConnecting once its socket is open,
// Serialize where it sends, the two decoders where it receives (one packet at
// a time), SendHeartBeat on the main thread at each heartbeat, and Shutdown
// when it goes.
class INetworkChannelHelper {
 public:
  virtual ~INetworkChannelHelper() = default;

  virtual int PacketHeaderLength() const = 0;
  virtual void Initialize(NetworkChannel& channel) = 0;
  virtual void Shutdown() = 0;
  virtual void PrepareForConnecting() = 0;
  virtual bool SendHeartBeat() = 0;
  // Writes the packet to DESTINATION and takes it over; false on failure.
  virtual bool Serialize(std::shared_ptr<Packet> packet, MemoryStream& destination) = 0;
  // SOURCE holds the length field. Null (with customErrorData set) on failure.
  virtual std::shared_ptr<PacketHeaderBase> DeserializePacketHeader(MemoryStream& source,
                                                                    std::any& customErrorData) = 0;
  // SOURCE holds one packet body; the helper takes the header over. Null on
  // failure (customErrorData set) or when the body holds no packet.
  virtual std::shared_ptr<Packet> DeserializePacket(std::shared_ptr<PacketHeaderBase> header,
                                                    MemoryStream& source, std::any& customErrorData) = 0;
};

}  // namespace framework

#pragma once

#include <any>
#include <cstdint>
#include <memory>

#include "platform/framework/game_event_args.hpp"
#include "platform/framework/reference_pool.hpp"

namespace framework {

// A decoded game-server packet: an event record of the channel's dispatcher,
// routed by Id to the handler registered for it.
class Packet : public GameEventArgs {
 public:
  // A pooled copy for the channel to send and release while the caller (a
  // script) keeps this one; none for a kind that cannot be copied.
  virtual std::shared_ptr<Packet> Copy() const { return nullptr; }
  // The id that pairs a request with its answer for round-trip times; 0 for
  // a kind without one.
  virtual std::uint32_t ClientSyncId() const { return 0; }
};

// The decoded length field that comes before a packet body.
class PacketHeaderBase : public Reference {
 public:
  // The number of body bytes that follow the length field.
  virtual int PacketLength() const = 0;
};

// Receives every packet of one id from a channel's dispatcher, on the main
// thread. Handle may raise: the dispatcher logs the error and goes on with the
// next packet.
class IPacketHandler {
 public:
  virtual ~IPacketHandler() = default;
  virtual int Id() const = 0;
  virtual void Handle(const std::any& sender, const std::shared_ptr<Packet>& packet) = 0;
};

}  // namespace framework

#pragma once

#include <memory>

#include "net/network_channel_helper.hpp"
#include "platform/framework/packet.hpp"

namespace Brem {

// Routes every ProtoPacket of a channel to its helper's Handle.
class ProtoPacketHandler final : public framework::IPacketHandler {
 public:
  explicit ProtoPacketHandler(std::shared_ptr<NetworkChannelHelper> helper) : helper_(std::move(helper)) {}

  int Id() const override { return ProtoPacket::EventId(); }
  void Handle(const std::any& sender, const std::shared_ptr<framework::Packet>& packet) override {
    helper_->Handle(sender, packet);
  }

 private:
  std::shared_ptr<NetworkChannelHelper> helper_;
};

}  // namespace Brem

#pragma once

#include <atomic>
#include <memory>

#include "platform/framework/network_channel.hpp"

namespace framework {

// Service type 2: one framed packet per UDP datagram, both ways, on a
// connected datagram socket. There is no handshake: the channel is connected
// once its socket is. A datagram whose length field differs from the bytes
// that follow raises the custom error "udp receive want size:" N " not equal
// actual size " M (one shorter than the field, "udp receive byte < 4") and is
// dropped. Closing raises "closed" when the channel was connected.
class UdpNetworkChannel final : public NetworkChannel {
 public:
  UdpNetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper, NetworkChannelContext context);
  ~UdpNetworkChannel() override;

  ServiceType GetServiceType() const override { return ServiceType::Udp; }
  bool Connected() const override { return connected_.load(); }
  bool SetSocketBufferSizes(int receive_bytes, int send_bytes) override;

 protected:
  void ConnectAddress(const boost::asio::ip::address& address, int port) override;
  bool DoClose() override;
  void ProcessSend() override;
  void WriteSendStream(MemoryStream& stream, int packets) override;

 private:
  struct Connection;

  std::shared_ptr<UdpNetworkChannel> Self();
  void StartReceive(const std::shared_ptr<Connection>& connection);

  std::atomic<bool> connected_{false};
  std::shared_ptr<Connection> connection_;  // main thread
  MemoryStream datagram_;                   // main thread: one packet being framed
};

}  // namespace framework

#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/framework/network_channel.hpp"

namespace framework {

// Service types 0 and 1: one TCP connection carrying the packet framing.
// Type 0 reads and decodes on the I/O worker as bytes arrive; type 1 reads
// without blocking and decodes in the channel's update on the main thread.
// Connects run on the I/O worker either way. A peer close raises "closed"
// after every packet decoded before it; a close by the scripts raises it too
// when the channel was connected.
class TcpNetworkChannel final : public NetworkChannel {
 public:
  TcpNetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper, NetworkChannelContext context,
                    bool syncReceive);
  ~TcpNetworkChannel() override;

  ServiceType GetServiceType() const override {
    return sync_receive_ ? ServiceType::TcpWithSyncReceive : ServiceType::Tcp;
  }
  bool Connected() const override { return connected_.load(); }
  bool SetSocketBufferSizes(int receive_bytes, int send_bytes) override;
  void Update(float elapseSeconds, float realElapseSeconds) override;

 protected:
  void ConnectAddress(const boost::asio::ip::address& address, int port) override;
  // Tries each address in turn until one accepts; only the last failure is
  // the connect error.
  void ConnectAddresses(const std::vector<boost::asio::ip::address>& addresses, int port) override;
  bool DoClose() override;
  void WriteSendStream(MemoryStream& stream, int packets) override;

 private:
  struct Connection;

  std::shared_ptr<TcpNetworkChannel> Self();
  // Opens the socket for the connection's next endpoint (I/O worker after the
  // first); false, with the error raised, when it cannot.
  bool OpenForNextEndpoint(Connection& connection);
  void StartConnect(const std::shared_ptr<Connection>& connection);
  void FinishConnect(const std::shared_ptr<Connection>& connection, const boost::system::error_code& error);
  void StartRead(const std::shared_ptr<Connection>& connection);
  void FinishRead(const std::shared_ptr<Connection>& connection, const boost::system::error_code& error,
                  std::size_t bytes);
  void ReadAvailable(const std::shared_ptr<Connection>& connection);
  void WriteAvailable(const std::shared_ptr<Connection>& connection);
  // The end of a connection seen by the receiving side, under the
  // connection's lock; raises "closed" once.
  void EndConnection(const std::shared_ptr<Connection>& connection);

  const bool sync_receive_;
  std::atomic<bool> connected_{false};
  std::shared_ptr<Connection> connection_;  // main thread
  int unsent_packets_ = 0;                  // main thread: packets in the send stream
};

}  // namespace framework

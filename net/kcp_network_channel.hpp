#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "net/kcp_channel.hpp"
#include "platform/framework/network_channel.hpp"
#include "platform/framework/network_component.hpp"

namespace Brem {

// The user data of a connect as a KCP conversation id: none is 0, an integer
// or a whole float in 0 .. 2^32-1 is itself; anything else throws
// std::invalid_argument.
std::uint32_t KcpConversationOf(const std::any& userData);

// Service type 3: one framed packet per KCP message over UDP, one link (and
// worker thread) at a time. There is no handshake: "connected" is raised
// inside Connect, without user data, whose user data is the conversation id.
// A link that fails raises its error and stops; the channel still reads
// connected until closed, and sends on it raise "kcp is not active.". Closing
// raises no closed event and readies a fresh link; shutting down leaves none.
class KcpNetworkChannel final : public framework::NetworkChannel {
 public:
  KcpNetworkChannel(std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                    framework::NetworkChannelContext context);
  ~KcpNetworkChannel() override;

  framework::ServiceType GetServiceType() const override { return framework::ServiceType::Kcp; }
  bool Connected() const override { return connected_.load(); }

  void Connect(const std::string& host, int port, std::any userData = {}) override;
  void Update(float elapseSeconds, float realElapseSeconds) override;

  // The current link's conversation id and local port (0 before binding).
  std::uint32_t Conversation() const;
  unsigned short LocalPort() const;
  // True while the current link's worker runs.
  bool LinkRunning() const;

 protected:
  void ConnectAddress(const boost::asio::ip::address& address, int port) override;
  bool DoClose() override;
  void DoShutdown() override;
  void EnqueueSend(std::shared_ptr<framework::Packet> packet) override;
  void WriteSendStream(framework::MemoryStream& stream, int packets) override;

 private:
  void createKcp();
  void destroyKcp();
  void DropReceived();
  void SendKCP(std::shared_ptr<framework::Packet> packet);
  void ProcessReceive();

  void OnConnected();
  void OnClsoed();
  void OnReceive(std::shared_ptr<KcpBuffer> buf);
  void OnError(framework::NetworkErrorCode code, int socketError, const std::string& message);

  std::string mIpAddr;
  int mPort = 0;
  std::uint32_t conversation_ = 0;  // of the connect in progress
  std::mutex RECEIVE_LOCK;          // guards m_ReceivePool
  std::deque<std::shared_ptr<KcpBuffer>> m_ReceivePool;
  std::shared_ptr<KcpChannel> kcp;  // main thread
  std::atomic<bool> connected_{false};
  framework::MemoryStream send_stream_;
};

// Makes the network manager build KcpNetworkChannel for service type 3.
void RegisterKcpChannelKind(framework::NetworkComponent& network);

}  // namespace Brem

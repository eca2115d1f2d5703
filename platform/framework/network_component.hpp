#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/framework_component.hpp"
#include "platform/framework/host_resolver.hpp"
#include "platform/framework/network_channel.hpp"

namespace framework {

// The network manager: named channels of a service type, each with the
// program's channel helper, updated every frame before the event pool
// delivers. The framework makes TCP (0, 1) and UDP (2) channels; the program
// registers its own kinds by service type.
class NetworkComponent final : public FrameworkComponent {
 public:
  using ChannelFactory = std::function<std::shared_ptr<NetworkChannel>(
      std::string name, std::shared_ptr<INetworkChannelHelper> helper, NetworkChannelContext context)>;

  NetworkComponent();

  std::string_view TypeName() const noexcept override { return "NetworkComponent"; }

  // A later registration of the same service type replaces the earlier one.
  void RegisterChannelKind(int serviceType, ChannelFactory factory);
  bool HasChannelKind(int serviceType) const { return factories_.count(serviceType) > 0; }

  // The longest packet body a channel accepts (the project's
  // network.maxPacketLength); applies to channels created afterwards. Throws
  // std::invalid_argument outside 6 .. 2^31-1.
  void SetMaxPacketLength(std::int64_t bytes);
  std::int64_t MaxPacketLength() const noexcept { return max_packet_length_; }
  // Where host names are looked up; null puts the machine's resolver back.
  void SetHostResolver(std::shared_ptr<HostResolver> resolver);

  // Throws std::invalid_argument for a name in use, an unknown service type or
  // no helper.
  std::shared_ptr<NetworkChannel> CreateNetworkChannel(const std::string& name, int serviceType,
                                                       std::shared_ptr<INetworkChannelHelper> networkChannelHelper);
  bool HasNetworkChannel(const std::string& name) const { return channels_.count(name) > 0; }
  // Null when there is none.
  std::shared_ptr<NetworkChannel> GetNetworkChannel(const std::string& name) const;
  std::vector<std::shared_ptr<NetworkChannel>> GetAllNetworkChannels() const;
  // Shuts the channel down; handles to it read as none from then on.
  bool DestroyNetworkChannel(const std::string& name);
  int NetworkChannelCount() const noexcept { return static_cast<int>(channels_.size()); }

 protected:
  void Update() override;
  void OnShutdown() override;

 private:
  std::map<int, ChannelFactory> factories_;
  std::map<std::string, std::shared_ptr<NetworkChannel>> channels_;
  std::int64_t max_packet_length_ = kDefaultMaxPacketLength;
  std::shared_ptr<HostResolver> resolver_;
};

}  // namespace framework

/*
 * Creates network channels by service type, keeps them by name and drives them each frame. A
 * factory looked up in factories_ builds the channel from a context holding the event pool, packet
 * limit and resolver; the channel is then initialized and only afterwards stored. Update,
 * DestroyNetworkChannel and OnShutdown work on shared pointers held outside channels_, so a
 * channel can leave the map while its own code is running.
 */
#include "platform/framework/network_component.hpp"

#include <exception>
#include <limits>
#include <stdexcept>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/tcp_network_channel.hpp"
#include "platform/framework/udp_network_channel.hpp"

namespace framework {

namespace {

// Extra arguments are captured by value and appended after the context on each call, which is how
// one TcpNetworkChannel class serves both TCP kinds, with false or true as its last argument.
template <class Channel, class... Extra>
NetworkComponent::ChannelFactory FactoryOf(Extra... extra) {
  return [extra...](std::string name, std::shared_ptr<INetworkChannelHelper> helper, NetworkChannelContext context) {
    return std::make_shared<Channel>(std::move(name), std::move(helper), std::move(context), extra...);
  };
}

}  // namespace

NetworkComponent::NetworkComponent() : resolver_(std::make_shared<SystemHostResolver>()) {
  RegisterChannelKind(static_cast<int>(ServiceType::Tcp), FactoryOf<TcpNetworkChannel>(false));
  RegisterChannelKind(static_cast<int>(ServiceType::TcpWithSyncReceive), FactoryOf<TcpNetworkChannel>(true));
  RegisterChannelKind(static_cast<int>(ServiceType::Udp), FactoryOf<UdpNetworkChannel>());
}

void NetworkComponent::RegisterChannelKind(int serviceType, ChannelFactory factory) {
  if (!factory) {
    throw std::invalid_argument("RegisterChannelKind: no factory");
  }
  factories_[serviceType] = std::move(factory);
}

void NetworkComponent::SetMaxPacketLength(std::int64_t bytes) {
  if (bytes < 6 || bytes > std::numeric_limits<std::int32_t>::max()) {
    throw std::invalid_argument("network.maxPacketLength must be between 6 and 2147483647");
  }
  max_packet_length_ = bytes;
}

void NetworkComponent::SetHostResolver(std::shared_ptr<HostResolver> resolver) {
  // Null is replaced here, so resolver_ is never empty when a context copies it.
  resolver_ = resolver ? std::move(resolver) : std::make_shared<SystemHostResolver>();
}

std::shared_ptr<NetworkChannel> NetworkComponent::CreateNetworkChannel(
    const std::string& name, int serviceType, std::shared_ptr<INetworkChannelHelper> networkChannelHelper) {
  if (!networkChannelHelper) {
    throw std::invalid_argument("CreateNetworkChannel: no channel helper");
  }
  if (HasNetworkChannel(name)) {
    throw std::invalid_argument("network channel '" + name + "' already exists");
  }
  const auto factory = factories_.find(serviceType);
  if (factory == factories_.end()) {
    throw std::invalid_argument("no network channel kind for service type " + std::to_string(serviceType));
  }
  // The event component must sit on the same game object, because the context carries a raw
  // pointer to its pool.
  auto* events = GetGameObject().GetComponent<EventComponent>();
  if (events == nullptr) {
    throw std::logic_error("the network manager needs the event manager beside it");
  }
  NetworkChannelContext context{&events->Pool(), max_packet_length_, resolver_};
  auto channel = factory->second(name, std::move(networkChannelHelper), std::move(context));
  // The channel enters the map only after Initialize returns: if that throws, the name stays free,
  // and a lookup by name in the meantime finds nothing.
  channel->Initialize();
  channels_.emplace(name, channel);
  return channel;
}

std::shared_ptr<NetworkChannel> NetworkComponent::GetNetworkChannel(const std::string& name) const {
  const auto found = channels_.find(name);
  return found == channels_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<NetworkChannel>> NetworkComponent::GetAllNetworkChannels() const {
  std::vector<std::shared_ptr<NetworkChannel>> all;
  all.reserve(channels_.size());
  for (const auto& [name, channel] : channels_) {
    all.push_back(channel);
  }
  return all;
}

bool NetworkComponent::DestroyNetworkChannel(const std::string& name) {
  const auto found = channels_.find(name);
  if (found == channels_.end()) {
    return false;
  }
  // This copy keeps the channel alive past the erase. With the name already gone, code reached
  // from Shutdown can't find the channel here, and destroying it a second time returns false.
  const auto channel = found->second;
  channels_.erase(found);
  channel->Shutdown();
  channel->MarkChannelDestroyed();
  return true;
}

void NetworkComponent::Update() {
  const engine::FrameTime& time = GetWorld().GetTime();
  // A copy: a script reached from an update may create or destroy channels.
  for (const auto& channel : GetAllNetworkChannels()) {
    // An earlier channel's update in this pass may have destroyed this one, which the copied list
    // still holds.
    if (channel->IsDestroyed()) {
      continue;
    }
    try {
      channel->Update(time.delta_time, time.unscaled_delta_time);
    } catch (const std::exception& error) {
      Log::Error("Network channel '" + channel->Name() + "': " + error.what());
    }
  }
}

void NetworkComponent::OnShutdown() {
  // Emptying the map first means that code reached from a Shutdown sees no channels. A moved-from
  // map has an unspecified content, hence the explicit clear.
  auto channels = std::move(channels_);
  channels_.clear();
  for (auto& [name, channel] : channels) {
    try {
      channel->Shutdown();
    } catch (const std::exception& error) {
      Log::Error("Network channel '" + name + "' shutdown: " + error.what());
    }
    // This stands outside the try, so a channel whose Shutdown threw a std::exception is still
    // marked.
    channel->MarkChannelDestroyed();
  }
}

}  // namespace framework

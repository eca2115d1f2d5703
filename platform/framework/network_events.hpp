/*
 * Defines the records that report what happened on a channel: connected, closed, missed
 * heartbeats, an error or a custom error. Each type gets its identity from EventIdOf with itself
 * as the argument, and Id returns that same number through the base class, so a record's kind can
 * be told without knowing its type. Clear puts a record's fields back to their starting values,
 * and each override has to call ClearChannel itself.
 */
#pragma once

#include <any>
#include <memory>
#include <string>

#include "platform/engine/object.hpp"
#include "platform/framework/game_event_args.hpp"
#include "platform/framework/network_types.hpp"

namespace framework {

class NetworkChannel;

// The five channel events. Each record names its channel through a handle,
// which reads as none once the channel is destroyed.
class NetworkEventArgs : public GameEventArgs {
 public:
  // The type is written with its namespace because the member has the same name and hides the
  // class inside this scope.
  engine::Handle<framework::NetworkChannel> NetworkChannel;

 protected:
  void ClearChannel() noexcept { NetworkChannel.Reset(); }
};

class NetworkConnectedEventArgs final : public NetworkEventArgs {
 public:
  static int EventId() { return EventIdOf<NetworkConnectedEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  std::any UserData;
};

class NetworkClosedEventArgs final : public NetworkEventArgs {
 public:
  static int EventId() { return EventIdOf<NetworkClosedEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override { ClearChannel(); }
};

class NetworkMissHeartBeatEventArgs final : public NetworkEventArgs {
 public:
  static int EventId() { return EventIdOf<NetworkMissHeartBeatEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  int MissCount = 0;
};

class NetworkErrorEventArgs final : public NetworkEventArgs {
 public:
  static int EventId() { return EventIdOf<NetworkErrorEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  NetworkErrorCode ErrorCode = NetworkErrorCode::Unknown;
  int SocketErrorCode = 0;
  std::string ErrorMessage;
};

class NetworkCustomErrorEventArgs final : public NetworkEventArgs {
 public:
  static int EventId() { return EventIdOf<NetworkCustomErrorEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  std::any CustomErrorData;
};

}  // namespace framework

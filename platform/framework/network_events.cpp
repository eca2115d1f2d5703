/*
 * Puts event records back to their initial field values, the channel handle included, so that
 * nothing of an earlier event remains in a cleared record.
 */
#include "platform/framework/network_events.hpp"

namespace framework {

void NetworkConnectedEventArgs::Clear() {
  ClearChannel();
  UserData.reset();
}

void NetworkMissHeartBeatEventArgs::Clear() {
  ClearChannel();
  MissCount = 0;
}

void NetworkErrorEventArgs::Clear() {
  ClearChannel();
  ErrorCode = NetworkErrorCode::Unknown;
  SocketErrorCode = 0;
  ErrorMessage.clear();
}

void NetworkCustomErrorEventArgs::Clear() {
  ClearChannel();
  CustomErrorData.reset();
}

}  // namespace framework

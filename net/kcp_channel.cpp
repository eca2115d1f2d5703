/*
 * Passes the link's events to the subscribed callbacks while holding one recursive mutex, so
 * replacing or clearing them waits for a callback running on another thread. A failure stops the
 * link before it is reported, so OnClosed can run ahead of OnError.
 */
#include "net/kcp_channel.hpp"

#include <boost/system/system_error.hpp>

namespace Brem {

void KcpChannel::Subscribe(Callbacks callbacks) {
  std::lock_guard lock(callbacks_mutex_);
  callbacks_ = std::move(callbacks);
}

void KcpChannel::Unsubscribe() {
  std::lock_guard lock(callbacks_mutex_);
  callbacks_ = Callbacks{};
}

void KcpChannel::HandleConnected() {
  std::lock_guard lock(callbacks_mutex_);
  if (callbacks_.OnConnected) {
    callbacks_.OnConnected();
  }
}

// Ownership goes to the callback; with none subscribed, the buffer returns to the pool here.
void KcpChannel::HandleReceive(std::shared_ptr<KcpBuffer> bb) {
  std::lock_guard lock(callbacks_mutex_);
  if (callbacks_.OnReceive) {
    callbacks_.OnReceive(std::move(bb));
  } else {
    framework::ReferencePool::Release(std::move(bb));
  }
}

void KcpChannel::RaiseError(framework::NetworkErrorCode code, int socketError, const std::string& message) {
  std::lock_guard lock(callbacks_mutex_);
  if (callbacks_.OnError) {
    callbacks_.OnError(code, socketError, message);
  }
}

void KcpChannel::HandleException(framework::NetworkErrorCode code, const std::exception& ex) {
  // A Boost system_error carries a socket code; any other exception is reported with 0.
  const auto* system = dynamic_cast<const boost::system::system_error*>(&ex);
  const int socket_error = system != nullptr ? framework::SocketErrorOf(system->code()) : 0;
  // Stop first: the error may be thrown to a caller on the main thread.
  if (StopOnFailure()) {
    RaiseError(code, socket_error, ex.what());
  }
}

void KcpChannel::HandleTimeout() {
  if (StopOnFailure()) {
    RaiseError(framework::NetworkErrorCode::ReceiveError, 0, "time out");
  }
}

void KcpChannel::HandleClosed() {
  std::lock_guard lock(callbacks_mutex_);
  if (callbacks_.OnClosed) {
    callbacks_.OnClosed();
  }
}

}  // namespace Brem

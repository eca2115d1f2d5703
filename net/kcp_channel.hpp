#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "net/kcp_client.hpp"

namespace Brem {

// A link that forwards its notifications to four callbacks. Subscribing and
// unsubscribing wait for a callback at work, so once Unsubscribe returns none
// runs again. A failure raises OnError only when StopOnFailure tells it to.
// Not final: tests reach the failure path through a subclass.
class KcpChannel : public KcpClient {
 public:
  struct Callbacks {
    std::function<void()> OnConnected;
    std::function<void()> OnClosed;
    std::function<void(std::shared_ptr<KcpBuffer> buffer)> OnReceive;
    std::function<void(framework::NetworkErrorCode code, int socketError, const std::string& message)> OnError;
  };

  void Subscribe(Callbacks callbacks);
  void Unsubscribe();

 protected:
  void HandleConnected() override;
  void HandleReceive(std::shared_ptr<KcpBuffer> bb) override;
  void HandleException(framework::NetworkErrorCode code, const std::exception& ex) override;
  void HandleTimeout() override;
  void HandleClosed() override;

 private:
  void RaiseError(framework::NetworkErrorCode code, int socketError, const std::string& message);

  std::recursive_mutex callbacks_mutex_;  // a callback may stop the link, which calls back
  Callbacks callbacks_;
};

}  // namespace Brem

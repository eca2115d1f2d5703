#pragma once

#include <atomic>
#include <thread>

#include "net/kcp_on_udp.hpp"

namespace Brem {

// A link with its own worker thread driving the engine: a pass at least every
// interval, at once when a datagram or message arrives.
class KcpClient : public KcpOnUdp {
 public:
  ~KcpClient() override;

  bool Running() const noexcept { return running.load(); }
  // Starts the worker; nothing when it runs or the link has stopped before
  // (a stopped link is not reused).
  void Start();
  // Clears running and raises HandleClosed, once; the worker closes the
  // socket when it sees it. Any thread. True for the link's first stop.
  bool Stop();
  // Stops, waits for the worker and closes the socket. Not on the worker.
  void Join();

 protected:
  // What a failure does first: stops the link. True when the failure is to be
  // reported: every one before the worker starts (connecting), then only the
  // one that first stops the link, so the receive side and the worker failing
  // together report once.
  bool StopOnFailure();
  void HandleClosed() override {}

 private:
  void run();

  std::atomic<bool> running{false};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> started_{false};
  std::thread worker_;
};

}  // namespace Brem

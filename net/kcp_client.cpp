/*
 * Runs the link's update loop on a worker thread and ends it through atomic flags. A stop is
 * permanent, and whichever caller turns running from true to false wakes the worker and raises the
 * closed event.
 */
#include "net/kcp_client.hpp"

#include <chrono>

namespace Brem {

KcpClient::~KcpClient() {
  // Join() normally ran; a worker still here must not outlive the object.
  running = false;
  if (worker_.joinable()) {
    // A thread cannot join itself, and destroying a joinable std::thread terminates the program,
    // so the worker detaches itself here.
    if (worker_.get_id() == std::this_thread::get_id()) {
      worker_.detach();
    } else {
      Wake();
      worker_.join();
    }
  }
}

void KcpClient::Start() {
  if (stopped_.load() || running.exchange(true)) {
    return;
  }
  started_ = true;
  worker_ = std::thread([this] { run(); });
}

bool KcpClient::Stop() {
  const bool first = !stopped_.exchange(true);
  if (running.exchange(false)) {
    Wake();
    HandleClosed();
  }
  return first;
}

void KcpClient::Join() {
  Stop();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
    worker_.join();
  }
  CloseSocket();
}

void KcpClient::run() {
  while (running.load()) {
    Update();
    // Update may itself have stopped the link; leave without another wait.
    if (!running.load()) {
      break;
    }
    WaitForWork(std::chrono::milliseconds(10), running);
  }
  CloseSocket();
}

bool KcpClient::StopOnFailure() {
  const bool first = Stop();
  return first || !started_.load();
}

}  // namespace Brem

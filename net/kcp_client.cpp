#include "net/kcp_client.hpp"

#include <chrono>

namespace Brem {

KcpClient::~KcpClient() {
  // Join() normally ran; a worker still here must not outlive the object.
  running = false;
  if (worker_.joinable()) {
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
  worker_ = std::thread([this] { run(); });
}

void KcpClient::Stop() {
  stopped_ = true;
  if (running.exchange(false)) {
    Wake();
    HandleClosed();
  }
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
    if (!running.load()) {
      break;
    }
    WaitForWork(std::chrono::milliseconds(10), running);
  }
  CloseSocket();
}

void KcpClient::HandleException(framework::NetworkErrorCode /*code*/, const std::exception& /*ex*/) {
  Stop();
}

void KcpClient::HandleTimeout() {
  Stop();
}

}  // namespace Brem

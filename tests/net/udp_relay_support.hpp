#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace brem_test {

// A lossy datagram relay on 127.0.0.1 (port 0) in front of a server port,
// running on its own thread until it goes. The first client to send is the
// one it serves; each datagram either way may be dropped, delayed by a random
// extra (reordering) or doubled, from a seeded random source.
class UdpRelay {
 public:
  struct Shape {
    double loss = 0.0;
    double duplicate = 0.0;
    int jitter_ms = 0;
    std::uint32_t seed = 1;
  };

  UdpRelay(int server_port, Shape shape);
  ~UdpRelay();
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  int Port() const noexcept { return port_; }
  std::uint64_t Dropped() const noexcept { return dropped_.load(); }
  std::uint64_t Forwarded() const noexcept { return forwarded_.load(); }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::uint64_t> forwarded_{0};
};

}  // namespace brem_test

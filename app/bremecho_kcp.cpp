/*
 * Runs the server's end of KCP links over a shared UDP socket. A datagram goes to the engine of
 * its sender and conversation id, whole messages are taken out and passed to the answer callback,
 * and the answers return through the same engine. A 10 ms timer also drives every engine between
 * datagrams. Nothing here locks, so datagrams and timer must run on one thread.
 */
#include "app/bremecho_kcp.hpp"

// Optimising builds of GCC report a null dereference inside Boost.Asio's
// scheduler that cannot happen (see bremecho_main.cpp).
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <chrono>
#include <iostream>

namespace bremecho {

namespace {

// The steady clock's epoch is unspecified and 32 bits wrap after about 49.7 days, so a reading has
// meaning only relative to another.
std::uint32_t NowMs() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Little-endian, so 01 02 00 00 gives 513. It reads four bytes unchecked; Datagram tests the size
// first.
std::uint32_t ConversationOf(const std::uint8_t* data) {
  return static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
         (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
}

}  // namespace

KcpEcho::KcpEcho(boost::asio::io_context& io, boost::asio::ip::udp::socket& socket, Answer answer)
    : socket_(socket), answer_(std::move(answer)), timer_(io) {
  Tick();
}

kcp::Engine& KcpEcho::LinkOf(const Key& key) {
  // A new key inserts a null pointer, which marks the link as still to be made.
  auto& link = links_[key];
  if (!link) {
    // KEY refers to a temporary of Datagram, while the output callback lives as long as the
    // engine, so it keeps its own copy of the endpoint.
    const auto peer = key.first;
    link = std::make_unique<kcp::Engine>(key.second, [this, peer](std::span<const std::uint8_t> datagram) {
      boost::system::error_code ignored;
      socket_.send_to(boost::asio::buffer(datagram.data(), datagram.size()), peer, 0, ignored);
    });
    // The client's fast mode.
    link->NoDelay(1, 10, 2, 1);
    link->WndSize(64, 64);
  }
  return *link;
}

void KcpEcho::Datagram(const boost::asio::ip::udp::endpoint& peer, const std::uint8_t* data, std::size_t size) {
  if (size < static_cast<std::size_t>(kcp::kOverhead)) {
    std::cerr << "bremecho: a KCP datagram of " << size << " bytes is shorter than a segment; dropped\n";
    return;
  }
  kcp::Engine& engine = LinkOf({peer, ConversationOf(data)});
  if (engine.Input(std::span(data, size)) < 0) {
    std::cerr << "bremecho: a damaged KCP datagram; dropped\n";
  }
  Serve(engine);
}

void KcpEcho::Serve(kcp::Engine& engine) {
  // A negative size means no whole message is waiting; an empty message has size 0 and is still
  // taken out.
  for (int size = engine.PeekSize(); size >= 0; size = engine.PeekSize()) {
    Bytes frame(static_cast<std::size_t>(size));
    engine.Recv(frame);
    if (const auto answer = answer_(frame)) {
      engine.Send(*answer);
    }
  }
  engine.Update(NowMs());
  engine.Flush();  // acknowledge and answer at once, not at the next tick
}

void KcpEcho::Tick() {
  const std::uint32_t now = NowMs();
  for (auto& [key, engine] : links_) {
    engine->Update(now);
  }
  timer_.expires_after(std::chrono::milliseconds(10));
  // Each tick arms the next; destroying the timer completes the wait with an error, which ends the
  // chain.
  timer_.async_wait([this](const boost::system::error_code& error) {
    if (!error) {
      Tick();
    }
  });
}

}  // namespace bremecho

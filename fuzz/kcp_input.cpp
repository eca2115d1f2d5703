// The KCP engine's input on arbitrary datagrams. The input is a series of
// datagrams, each after a two-byte little-endian length; the first byte picks
// the MTU and whether the engine answers (flushes) between datagrams. The
// engine is of conversation 0x01020304. Whatever arrives, nothing crashes,
// every message taken out has the size announced for it, and the bytes
// delivered never exceed the bytes that came in.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/kcp/kcp_engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::uint8_t mode = data[0];
  std::size_t sent_bytes = 0;
  kcp::Engine engine(0x01020304, [&sent_bytes](std::span<const std::uint8_t> datagram) {
    sent_bytes += datagram.size();
  });
  engine.NoDelay(1, 10, 2, 1);
  engine.SetMtu((mode & 1) != 0 ? 50 : 1400);
  engine.WndSize(64, 64);
  const bool answer = (mode & 2) != 0;
  std::uint32_t now = (mode & 4) != 0 ? 0xFFFFFF00u : 0;
  std::size_t delivered = 0;
  std::size_t offset = 1;
  while (offset + 2 <= size) {
    const std::size_t length = data[offset] | (static_cast<std::size_t>(data[offset + 1]) << 8);
    offset += 2;
    const std::size_t take = length < size - offset ? length : size - offset;
    engine.Input(std::span(data + offset, take));
    offset += take;
    for (int peek = engine.PeekSize(); peek >= 0; peek = engine.PeekSize()) {
      std::vector<std::uint8_t> message(static_cast<std::size_t>(peek));
      if (engine.Recv(message) != peek) {
        std::abort();
      }
      delivered += message.size();
    }
    if (delivered > size) {
      std::abort();  // bytes out of nowhere
    }
    if (answer) {
      now += 7;
      engine.Update(now);
    }
  }
  now += 1000;
  engine.Update(now);
  engine.Check(now);
  return 0;
}

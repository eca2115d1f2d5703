// Framing of game-server packets in mode HASH: Serialize (hash, XOR into the
// send stream) followed by DeserializePacket (XOR back into a fresh packet)
// of 1 KiB payloads, against memcpy of the same bytes, in the same run. The
// goal is at least 1 GB/s of payload through both.
//
//   network_framing_bench [PACKETS] [ROUNDS]   (defaults 20000 and 5)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "net/crypt.hpp"
#include "net/network_channel_helper.hpp"
#include "platform/framework/reference_pool.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kPayload = 1024;

double BestSeconds(int rounds, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int packets = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (packets <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: network_framing_bench [PACKETS] [ROUNDS]\n");
    return 2;
  }
  Brem::Crypt::Configure(Brem::CryptSettings{});
  Brem::NetworkChannelHelper::XXXMode(Brem::NetCryptMode::HASH);
  auto helper = std::make_shared<Brem::NetworkChannelHelper>();
  const base::Bytes payload(kPayload, 0x5A);
  framework::MemoryStream wire(kPayload + 64);
  framework::MemoryStream body(kPayload + 64);
  std::size_t checked = 0;

  const double ours = BestSeconds(rounds, [&] {
    for (int i = 0; i < packets; ++i) {
      auto packet = framework::ReferencePool::Acquire<Brem::ProtoPacket>();
      packet->ProtoID = 7;
      packet->ProtoData = payload;
      wire.Reset();
      helper->Serialize(std::move(packet), wire);
      // The server's answer has no hash field: the bytes after it.
      body.Reset();
      body.Write(wire.Bytes().subspan(8));
      body.SetPosition(0);
      std::any custom;
      auto decoded = helper->DeserializePacket(nullptr, body, custom);
      checked += std::static_pointer_cast<Brem::ProtoPacket>(decoded)->ProtoData->size();
      framework::ReferencePool::Release(std::move(decoded));
    }
  });

  base::Bytes copy(kPayload + 14);
  const double baseline = BestSeconds(rounds, [&] {
    for (int i = 0; i < packets; ++i) {
      std::memcpy(copy.data(), payload.data(), payload.size());
      checked += copy[i % kPayload];
    }
  });

  const double bytes = static_cast<double>(packets) * kPayload;
  std::printf("payload bytes per round: %.0f (%d packets of %zu bytes), checksum %zu\n", bytes, packets, kPayload,
              checked);
  std::printf("%-40s %10.1f MB/s\n", "Serialize+DeserializePacket (HASH)", bytes / ours / 1e6);
  std::printf("%-40s %10.1f MB/s\n", "memcpy of the same payloads", bytes / baseline / 1e6);
  std::printf("ratio (ours / memcpy) %.3f; goal: at least 1000 MB/s, %s\n", baseline / ours,
              bytes / ours >= 1e9 ? "met" : "not met");
  return 0;
}

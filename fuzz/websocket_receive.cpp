// The received-message path of a WebSocket channel on arbitrary messages.
// The input is a run of messages, each a kind byte (bit 0: binary), a
// big-endian 16-bit size and that many bytes. Every message that holds one
// whole packet is delivered, in order; the others raise their event and are
// dropped; an empty binary message closes the channel and ends the run.
// Nothing crashes or escapes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/discard_log.hpp"
#include "net/crypt.hpp"
#include "net/network_channel_helper.hpp"
#include "net/wss_network_channel.hpp"
#include "platform/framework/event_pool.hpp"

namespace {

struct Message {
  bool binary;
  base::ByteSpan bytes;
};

std::vector<Message> MessagesOf(base::ByteSpan input) {
  std::vector<Message> messages;
  std::size_t at = 0;
  while (input.size() - at >= 3) {
    const bool binary = (input[at] & 1) != 0;
    const std::size_t size = std::min<std::size_t>((std::size_t{input[at + 1]} << 8) | input[at + 2],
                                                   input.size() - at - 3);
    messages.push_back({binary, input.subspan(at + 3, size)});
    at += 3 + size;
  }
  return messages;
}

bool HoldsOnePacket(const Message& message) {
  const auto& b = message.bytes;
  if (!message.binary || b.size() < 10) {
    return false;
  }
  const auto want = static_cast<std::int32_t>((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                              (std::uint32_t{b[2]} << 8) | b[3]);
  return want >= 0 && static_cast<std::size_t>(want) == b.size() - 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    fuzz::DiscardLog();
    Brem::Crypt::Configure(Brem::CryptSettings{});
    return true;
  }();
  (void)quiet;
  framework::EventPool events;
  auto helper = std::make_shared<Brem::NetworkChannelHelper>();
  int delivered = 0;
  helper->OnReceiveMessage = decltype(helper->OnReceiveMessage)::Make(
      [&](std::uint16_t, std::uint16_t, std::int16_t, const base::Bytes&) { ++delivered; });
  // Errors must have a listener: without one they are thrown to the caller.
  helper->OnNetError = decltype(helper->OnNetError)::Make(
      [](const std::shared_ptr<framework::NetworkErrorEventArgs>&) {});
  auto channel = std::make_shared<Brem::WssNetworkChannel>(
      "fuzz", helper, framework::NetworkChannelContext{&events, 4096, nullptr}, false, Brem::WssTlsOptions{});
  channel->Initialize();

  int expected = 0;
  for (const Message& message : MessagesOf(base::ByteSpan(data, size))) {
    if (message.binary && message.bytes.empty()) {
      channel->ReceiveMessage(true, message.bytes);
      break;
    }
    expected += HoldsOnePacket(message) ? 1 : 0;
    channel->ReceiveMessage(message.binary, message.bytes);
    // Packets behind an event wait for the update after its delivery.
    channel->Update(0.0f, 0.0f);
    events.Update();
    channel->Update(0.0f, 0.0f);
    events.Update();
  }
  channel->Update(0.0f, 0.0f);
  events.Update();
  if (delivered != expected) {
    std::abort();
  }
  channel->Shutdown();
  return 0;
}

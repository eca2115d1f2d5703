// The receive path of a stream channel on arbitrary bytes: the length field
// and body decoding of the channel helper behind the channel's stream cutter.
// The first input byte picks the crypt mode and how the rest is cut into
// reads. Every packet complete before the first header error is delivered,
// in order, and nothing after it; nothing crashes or escapes.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "net/crypt.hpp"
#include "net/network_channel_helper.hpp"
#include "platform/framework/event_pool.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/network_channel.hpp"

namespace {

class DiscardSink final : public framework::LogSink {
 public:
  void Write(framework::LogLevel, std::string_view) override {}
};

// A channel without a socket that is fed the input as received bytes.
class FedChannel final : public framework::NetworkChannel {
 public:
  using NetworkChannel::NetworkChannel;
  framework::ServiceType GetServiceType() const override { return framework::ServiceType::Tcp; }
  bool Connected() const override { return true; }
  bool Feed(base::ByteSpan bytes) { return DecodeStream(bytes); }

 protected:
  void ConnectAddress(const boost::asio::ip::address&, int) override {}
  bool DoClose() override { return false; }
  void WriteSendStream(framework::MemoryStream& stream, int) override { stream.Reset(); }
};

constexpr std::int64_t kLimit = 4096;

struct Expected {
  int packets = 0;  // whole frames of 6 or more body bytes before the first bad length
  int frames = 0;   // whole frames before it, each at most one event
};

Expected ExpectedOf(base::ByteSpan bytes) {
  Expected expected;
  std::size_t at = 0;
  while (bytes.size() - at >= 4) {
    const std::int32_t length = static_cast<std::int32_t>(
        (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
        bytes[at + 3]);
    if (length < 0 || length > kLimit || bytes.size() - at - 4 < static_cast<std::size_t>(length)) {
      break;
    }
    expected.packets += length >= 6 ? 1 : 0;
    ++expected.frames;
    at += 4 + static_cast<std::size_t>(length);
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    framework::Log::AddSink(std::make_shared<DiscardSink>());
    Brem::Crypt::Configure(Brem::CryptSettings{});
    return true;
  }();
  (void)quiet;
  if (size == 0) {
    return 0;
  }
  const std::uint8_t control = data[0];
  const base::ByteSpan input(data + 1, size - 1);
  Brem::NetworkChannelHelper::XXXMode((control & 1) != 0 ? Brem::NetCryptMode::HASH : Brem::NetCryptMode::None);

  framework::EventPool events;
  auto helper = std::make_shared<Brem::NetworkChannelHelper>();
  int delivered = 0;
  helper->OnReceiveMessage = decltype(helper->OnReceiveMessage)::Make(
      [&](std::uint16_t, std::uint16_t, std::int16_t, const base::Bytes&) { ++delivered; });
  auto channel = std::make_shared<FedChannel>("fuzz", helper, framework::NetworkChannelContext{&events, kLimit, nullptr});
  channel->Initialize();

  // Reads of 1 to 16 bytes, or the whole input at once.
  const std::size_t step = (control >> 1) % 17;
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t n = step == 0 ? input.size() : std::min(step, input.size() - at);
    channel->Feed(input.subspan(at, n));
    at += n;
  }
  // Packets behind an event wait for the update after its delivery.
  const Expected expected = ExpectedOf(input);
  for (int update = 0; update <= expected.frames + 1; ++update) {
    channel->Update(0.0f, 0.0f);
    events.Update();
  }
  if (delivered != expected.packets) {
    std::abort();
  }
  channel->Shutdown();
  Brem::NetworkChannelHelper::XXXMode(Brem::NetCryptMode::None);
  return 0;
}

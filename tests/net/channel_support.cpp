/*
 * Turns a channel helper's callbacks into text lines and steps the engine world while real time
 * passes. Events and kept messages share one vector, so a test can check their order across kinds.
 * StepUntil waits for something to arrive, and Settle gives unwanted things time to show up.
 */
#include "tests/net/channel_support.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace brem_test {

// The callbacks capture this, so the recorder must stay at its address for as long as the helper
// may call them. They replace whatever the helper had set before.
ChannelRecorder::ChannelRecorder(Brem::NetworkChannelHelper& helper) {
  using namespace framework;
  helper.OnNetConnected =
      decltype(helper.OnNetConnected)::Make([this](const std::shared_ptr<NetworkConnectedEventArgs>& e) {
        lines.push_back(e->UserData.has_value() ? "connected with data" : "connected");
      });
  helper.OnNetClose = decltype(helper.OnNetClose)::Make(
      [this](const std::shared_ptr<NetworkClosedEventArgs>&) { lines.push_back("closed"); });
  helper.OnMissHeartBeat =
      decltype(helper.OnMissHeartBeat)::Make([this](const std::shared_ptr<NetworkMissHeartBeatEventArgs>& e) {
        lines.push_back("miss " + std::to_string(e->MissCount));
      });
  helper.OnNetError =
      decltype(helper.OnNetError)::Make([this](const std::shared_ptr<NetworkErrorEventArgs>& e) {
        lines.push_back("error " + std::to_string(static_cast<int>(e->ErrorCode)) + " " +
                        std::to_string(e->SocketErrorCode) + " " + e->ErrorMessage);
      });
  helper.OnNetCustomError =
      decltype(helper.OnNetCustomError)::Make([this](const std::shared_ptr<NetworkCustomErrorEventArgs>& e) {
        // any_cast throws std::bad_any_cast if the custom data is not a std::string.
        lines.push_back("custom " + std::any_cast<std::string>(e->CustomErrorData));
      });
  helper.OnReceiveMessage = decltype(helper.OnReceiveMessage)::Make(
      [this](std::uint16_t cli, std::uint16_t svr, std::int16_t id, const base::Bytes& data) {
        // Counted in both modes; with keep_messages off, the message adds an id but no line.
        ++messages;
        if (keep_messages) {
          lines.push_back(std::to_string(cli) + "/" + std::to_string(svr) + "/" + std::to_string(id) + " " +
                          std::string(data.begin(), data.end()));
        } else {
          ids.push_back(cli);
        }
      });
}

bool ChannelRecorder::Has(const std::string& line) const {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool ChannelRecorder::HasPrefix(const std::string& prefix) const {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

bool StepUntil(engine::World& world, const std::function<bool()>& done, float frame, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // DONE is tested before the deadline, so a condition that already holds costs no frame, and one
  // met by the last step still counts.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    world.Step(frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// There is no early exit: 50 frames take at least 100 ms.
void Settle(engine::World& world, int frames, float frame) {
  for (int i = 0; i < frames; ++i) {
    world.Step(frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace brem_test

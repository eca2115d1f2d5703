#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/network_channel_helper.hpp"
#include "platform/engine/world.hpp"

namespace brem_test {

// Every event and message a channel helper hands on, as lines in delivery
// order: "connected" (or "connected with data"), "closed", "miss N",
// "error CODE SOCKETCODE MESSAGE", "custom DATA" and "CLI/SVR/ID PAYLOAD".
class ChannelRecorder {
 public:
  explicit ChannelRecorder(Brem::NetworkChannelHelper& helper);

  bool Has(const std::string& line) const;
  bool HasPrefix(const std::string& prefix) const;

  std::vector<std::string> lines;
  int messages = 0;
  // With keep_messages false, messages leave only their client ids here.
  bool keep_messages = true;
  std::vector<std::uint16_t> ids;
};

// Steps frames of FRAME seconds, 1 ms of real time apart, until DONE or
// SECONDS of real time.
bool StepUntil(engine::World& world, const std::function<bool()>& done, float frame, int seconds = 10);
// Steps FRAMES frames 2 ms of real time apart, for what must not arrive.
void Settle(engine::World& world, int frames, float frame);

}  // namespace brem_test

// The SDK's messages come from outside: any text is logged and dropped or
// handled, never a crash, and an advert callback queued before it is still
// delivered in the next frame, once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/report.hpp"
#include "platform/engine/world.hpp"
#include "sdk/sdk_helper.hpp"

namespace {

struct Host {
  Host() {
    engine::SetReporter([](engine::Severity, std::string_view) {});
    helper = &world.CreateGameObject("Game").AddComponent<SDKHelper>();
    world.Step(0.016f);
    helper->onAdReward = SDKHelper::TextCallback::Make([this](std::string) { ++rewards; });
    // Every other callback set too, so every name a message carries reaches one.
    for (SDKHelper::TextCallback* callback : {&helper->onReceiveMessage, &helper->onAdInit, &helper->onAdLoaded,
                                              &helper->onAdShow, &helper->onAdClick, &helper->onAdClose,
                                              &helper->onAdError, &helper->onAdRewardFailed, &helper->onAdPaid}) {
      *callback = SDKHelper::TextCallback::Make([](std::string) {});
    }
  }
  engine::World world;
  SDKHelper* helper = nullptr;
  int rewards = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host host;
  const std::string message(reinterpret_cast<const char*>(data), size);
  host.rewards = 0;
  host.helper->ReceiveMessage(R"({"msgType":1011,"name":"onAdReward"})");
  host.helper->ReceiveMessage(message);
  host.world.Step(0.016f);
  const bool reward_message = message.find("onAdReward") != std::string::npos;
  if (host.rewards < 1 || (!reward_message && host.rewards != 1)) {
    __builtin_trap();
  }
  return 0;
}

#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/android/class_bridge.hpp"
#include "platform/android/message_routes.hpp"
#include "platform/engine/callback.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"

// The one component that talks to the publisher SDK through its platform
// bridge class: key lookups, rewarded adverts, the launch gate, and the SDK's
// JSON messages, handed to script callbacks on the main thread. It lives on
// the scene object "Game", the name the SDK is given for its messages.
class SDKHelper final : public engine::Component {
 public:
  using TextCallback = engine::Callback<void(std::string)>;

  static constexpr std::int32_t SDK_GET_INFO = 6;
  static constexpr std::int32_t SDK_AUTH_URL = 12;
  static constexpr std::int32_t SDK_TRACK_FIREBASE = 25;
  static constexpr std::int32_t SDK_LOAD_REWARD_AD = 30;
  static constexpr std::int32_t SDK_SHOW_REWARD_AD = 31;
  static constexpr std::int32_t SDK_IS_LOAD_REWARD_AD = 32;
  static constexpr std::int32_t SDK_CAN_CONTINUE_RUN = 39;
  static constexpr std::int32_t PM_ON_AD_CALLBACK = 1011;
  static constexpr const char* SDKTypeNone = "NotInit";
  static constexpr const char* MsgOnAdInit = "onAdInit";
  static constexpr const char* MsgOnAdLoaded = "onAdLoaded";
  static constexpr const char* MsgOnAdShow = "onAdShow";
  static constexpr const char* MsgOnAdClick = "onAdClick";
  static constexpr const char* MsgOnAdClose = "onAdClose";
  static constexpr const char* MsgOnAdError = "onAdError";
  static constexpr const char* MsgOnAdReward = "onAdReward";
  static constexpr const char* MsgOnAdRewardFailed = "onAdRewardFailed";
  static constexpr const char* MsgOnAdPaid = "onAdPaid";
  // The scene object and method the SDK sends its messages to.
  static constexpr const char* kMessageObject = "Game";
  static constexpr const char* kMessageMethod = "ReceiveMessage";

  // The bridge class's configured name (a build setting).
  static std::string_view YolSdkBridgeClass() noexcept;
  // The live component, or none.
  static engine::Handle<SDKHelper> instance() noexcept { return instance_; }
  // The service host that overrides "YOL_GAME_AUTHURL"; empty for none.
  static const std::string& RedirectorServerHost() noexcept { return redirector_server_host_; }

  static std::string CallSDKFun(std::int32_t ntype, const std::string& param, const TextCallback& cb = {});
  static std::string getChannel();
  static std::string getSubChannel();
  static std::string getServerHost();
  static void SetRedirectorServerHost(const std::string& newhost);
  static bool CanContinue();
  // 1, 2, ... from any thread.
  static std::int64_t GetHandlerKey() noexcept;

  void LoadRewardAd();
  bool IsRewardAdLoaded();
  bool ShowRewardAd(const std::string& scene);
  // A message from the SDK. On the main thread a message that is not an
  // advert callback reaches onReceiveMessage at once and an advert callback
  // waits for the next frame; from another thread the message is only parsed
  // and queued, and everything it causes happens in the next frame. Never
  // raises.
  void ReceiveMessage(const std::string& msg);

  std::string SdkType;
  TextCallback onReceiveMessage;
  TextCallback onAdInit;
  TextCallback onAdLoaded;
  TextCallback onAdShow;
  TextCallback onAdClick;
  TextCallback onAdClose;
  TextCallback onAdError;
  TextCallback onAdReward;
  TextCallback onAdRewardFailed;
  TextCallback onAdPaid;
  std::string onAdInitMsg;

  std::string_view TypeName() const noexcept override { return "SDKHelper"; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  // What a message left for the next frame: a callback found on the main
  // thread, or a parsed message from another thread whose callback is looked
  // up when it is delivered.
  struct FoundCallback {
    TextCallback callback;
    std::string name;
    std::string message;
  };
  struct Arrived {
    bool is_advert = false;
    std::string name;
    std::string message;
  };
  using Pending = std::variant<FoundCallback, Arrived>;
  // Shared with the message route, which may outlive a delivery in progress.
  struct Inbox {
    std::mutex mutex;
    std::deque<Pending> queue;
  };

  static std::string _initSDK();
  static void LogReceived(const std::string& msg);
  // Reads MSG; none, with the error line to log in FAILURE, when it cannot
  // be handled.
  static std::optional<Arrived> Parse(const std::string& msg, std::string& failure);
  static void Enqueue(Inbox& inbox, Pending pending);
  TextCallback* AdvertCallback(std::string_view name);
  // On the main thread: what the message causes now (non-advert callbacks)
  // and what it leaves for the next frame.
  void HandleArrived(Arrived arrived, bool deliver_now);
  void Deliver(FoundCallback& found) noexcept;

  static inline engine::Handle<SDKHelper> instance_;
  static inline bool _isInit = false;
  static inline std::shared_ptr<android::PlatformClass> _bridgeClass;
  static inline std::string redirector_server_host_;
  static inline std::atomic<std::int64_t> sHandlerKey{0};

  const void* main_thread_ = nullptr;
  bool holds_process_state_ = false;
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  android::MessageRoutes::Route route_;
};

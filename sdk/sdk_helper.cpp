#include "sdk/sdk_helper.hpp"

#include <exception>
#include <utility>

#include "platform/base/json_text.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/report.hpp"
#include "platform/engine/thread_identity.hpp"
#include "platform/scripting/traceback.hpp"
#include "sdk/ruz_helper.hpp"
#include "sdk/sdk_message.hpp"

std::string_view SDKHelper::YolSdkBridgeClass() noexcept {
  return android::SdkBridgeClassName();
}

std::string SDKHelper::_initSDK() {
  if (_isInit) {
    return instance_ ? instance_->SdkType : std::string();
  }
  _isInit = true;
  if (!YolSdkBridgeClass().empty()) {
    try {
      _bridgeClass = android::ClassBridge::OpenClass(YolSdkBridgeClass());
    } catch (const std::exception& error) {
      engine::ReportError(std::string("opening the SDK bridge class failed: ") + error.what());
    }
  }
  if (!_bridgeClass) {
    return {};
  }
  _bridgeClass->CallStatic("initEngineMethodName", {std::string(kMessageObject), std::string(kMessageMethod)});
  std::string type = _bridgeClass->CallStatic("getSdkTypeStr", {});
  // The text stands as it is, placeholder included.
  engine::ReportInfo("XXXXXX {0}");
  return type.empty() ? std::string(SDKTypeNone) : type;
}

std::string SDKHelper::CallSDKFun(std::int32_t ntype, const std::string& param, const TextCallback& /*cb*/) {
  if (!_isInit) {
    return {};
  }
  if (ntype == SDK_GET_INFO && param == "YOL_GAME_AUTHURL" && !redirector_server_host_.empty()) {
    return redirector_server_host_;
  }
  if (_bridgeClass) {
    return _bridgeClass->CallStatic("callSDKFun", {ntype, param});
  }
  engine::ReportWarning("_bridgeClass is null");
  return {};
}

std::string SDKHelper::getChannel() {
  return CallSDKFun(SDK_GET_INFO, "YOL_GAME_CHANNEL");
}

std::string SDKHelper::getSubChannel() {
  return CallSDKFun(SDK_GET_INFO, "YOL_GAME_SUB_CHANNEL");
}

std::string SDKHelper::getServerHost() {
  return CallSDKFun(SDK_GET_INFO, "YOL_GAME_AUTHURL");
}

void SDKHelper::SetRedirectorServerHost(const std::string& newhost) {
  redirector_server_host_ = newhost;
  CallSDKFun(SDK_AUTH_URL, newhost);
}

bool SDKHelper::CanContinue() {
  const std::string answer = CallSDKFun(SDK_CAN_CONTINUE_RUN, "");
  return answer.empty() || answer == "true";
}

std::int64_t SDKHelper::GetHandlerKey() noexcept {
  return sHandlerKey.fetch_add(1, std::memory_order_relaxed) + 1;
}

void SDKHelper::LoadRewardAd() {
  // Names the script that asked for the advert, when one did.
  const std::string traceback = scripting::CurrentTraceback();
  engine::ReportWarning(traceback.empty() ? "SDKHelper.LoadRewardAd" : "SDKHelper.LoadRewardAd\n" + traceback);
  CallSDKFun(SDK_LOAD_REWARD_AD, "");
}

bool SDKHelper::IsRewardAdLoaded() {
  return CallSDKFun(SDK_IS_LOAD_REWARD_AD, "") == "true";
}

bool SDKHelper::ShowRewardAd(const std::string& scene) {
  CallSDKFun(SDK_SHOW_REWARD_AD, scene);
  return true;
}

void SDKHelper::LogReceived(const std::string& msg) {
  engine::ReportInfo("ReceiveMessage:" + RedactSdkMessage(msg));
}

std::optional<SDKHelper::Arrived> SDKHelper::Parse(const std::string& msg, std::string& failure) {
  try {
    const SdkMessage message = ReadSdkMessage(msg);
    return Arrived{message.msg_type == PM_ON_AD_CALLBACK, message.name, msg};
  } catch (const base::JsonTextError& error) {
    failure = std::string("ReceiveMessage json exception:") + error.what();
  } catch (const std::exception& error) {
    failure = std::string("ReceiveMessage error:") + error.what();
  }
  return std::nullopt;
}

void SDKHelper::Enqueue(Inbox& inbox, Pending pending) {
  std::lock_guard lock(inbox.mutex);
  inbox.queue.push_back(std::move(pending));
}

SDKHelper::TextCallback* SDKHelper::AdvertCallback(std::string_view name) {
  const std::pair<const char*, TextCallback*> callbacks[] = {
      {MsgOnAdInit, &onAdInit},   {MsgOnAdLoaded, &onAdLoaded}, {MsgOnAdShow, &onAdShow},
      {MsgOnAdClick, &onAdClick}, {MsgOnAdClose, &onAdClose},   {MsgOnAdError, &onAdError},
      {MsgOnAdReward, &onAdReward}, {MsgOnAdRewardFailed, &onAdRewardFailed}, {MsgOnAdPaid, &onAdPaid}};
  for (const auto& [callback_name, callback] : callbacks) {
    if (name == callback_name) {
      return callback;
    }
  }
  return nullptr;
}

void SDKHelper::HandleArrived(Arrived arrived, bool deliver_now) {
  if (!arrived.is_advert) {
    FoundCallback found{onReceiveMessage, "onReceiveMessage", std::move(arrived.message)};
    if (found.callback) {
      Deliver(found);
    }
    return;
  }
  TextCallback* callback = AdvertCallback(arrived.name);
  if (callback == nullptr) {
    engine::ReportWarning("invalid ad callback for:" + arrived.name);
    return;
  }
  if (arrived.name == MsgOnAdInit) {
    onAdInitMsg = arrived.message;
  }
  if (!*callback) {
    engine::ReportWarning("not set callback for:" + arrived.name);
    return;
  }
  FoundCallback found{*callback, std::move(arrived.name), std::move(arrived.message)};
  if (deliver_now) {
    Deliver(found);
  } else {
    Enqueue(*inbox_, std::move(found));
  }
}

void SDKHelper::Deliver(FoundCallback& found) noexcept {
  try {
    found.callback(found.message);
  } catch (const std::exception& error) {
    engine::ReportError("SDK callback " + found.name + " raised: " + error.what());
  } catch (...) {
    engine::ReportError("SDK callback " + found.name + " raised");
  }
}

void SDKHelper::ReceiveMessage(const std::string& msg) {
  try {
    LogReceived(msg);
    std::string failure;
    std::optional<Arrived> arrived = Parse(msg, failure);
    if (!arrived) {
      engine::ReportError(failure);
    } else if (engine::ThisThread() != main_thread_) {
      Enqueue(*inbox_, std::move(*arrived));
    } else {
      HandleArrived(std::move(*arrived), false);
    }
  } catch (...) {
    engine::ReportError("ReceiveMessage error:the message could not be handled");
  }
}

void SDKHelper::Awake() {
  if (instance_) {
    engine::ReportError("must only one this script[SDKHelper], please remove other one]");
    return;
  }
  instance_ = engine::MakeHandle(this);
  holds_process_state_ = true;
  main_thread_ = engine::ThisThread();
  AddMessageReceiver(kMessageMethod, [this](const std::string& msg) { ReceiveMessage(msg); });
  // The SDK's own threads only parse and queue: the receiver holds the
  // inbox, never the component. The log line follows the queueing, so a
  // message that is logged is one the next frame delivers.
  route_ = android::MessageRoutes::Open(kMessageObject, kMessageMethod, [inbox = inbox_](const std::string& msg) {
    try {
      std::string failure;
      if (std::optional<Arrived> arrived = Parse(msg, failure)) {
        Enqueue(*inbox, std::move(*arrived));
        LogReceived(msg);
      } else {
        LogReceived(msg);
        engine::ReportError(failure);
      }
    } catch (...) {
      engine::ReportError("ReceiveMessage error:the message could not be queued");
    }
  });
}

void SDKHelper::Start() {
  if (!holds_process_state_) {
    return;
  }
  SdkType = _initSDK();
  if (SdkType == SDKTypeNone) {
    engine::ReportWarning("Error:请在配置文件yolgame_config.json中配置sdk_type");
  }
  engine::ReportWarning("sdk_type is:" + SdkType);
}

void SDKHelper::Update() {
  std::deque<Pending> due;
  {
    std::lock_guard lock(inbox_->mutex);
    due.swap(inbox_->queue);
  }
  // What these deliveries queue waits for the next frame.
  for (Pending& pending : due) {
    if (auto* found = std::get_if<FoundCallback>(&pending)) {
      Deliver(*found);
    } else {
      try {
        HandleArrived(std::move(std::get<Arrived>(pending)), true);
      } catch (...) {
        engine::ReportError("ReceiveMessage error:a queued message could not be delivered");
      }
    }
  }
}

void SDKHelper::OnDestroy() {
  // Joins the SDK's message workers before anything of this goes.
  route_.Close();
  if (!holds_process_state_) {
    return;
  }
  if (instance_.Get() == this) {
    instance_.Reset();
  }
  // A later boot in this process opens the SDK again.
  _isInit = false;
  _bridgeClass.reset();
  redirector_server_host_.clear();
  RuzHelper::Reset();
}

void SDKHelper::OnApplicationQuit() {
  if (instance_.Get() == this) {
    instance_.Reset();
  }
}

#include "sdk/lua_exports.hpp"

#include "platform/engine/component_types.hpp"
#include "platform/scripting/class_builder.hpp"
#include "sdk/ruz_helper.hpp"
#include "sdk/sdk_helper.hpp"
#include "sdk/yol_system_tool.hpp"

namespace Brem {

namespace {

void RegisterSdkHelper() {
  scripting::Class<SDKHelper>("SDKHelper")
      .Base<engine::Component>()
      .Constant("YolSdkBridgeClass", std::string(SDKHelper::YolSdkBridgeClass()))
      .Constant("SDK_GET_INFO", SDKHelper::SDK_GET_INFO)
      .Constant("SDK_AUTH_URL", SDKHelper::SDK_AUTH_URL)
      .Constant("SDK_TRACK_FIREBASE", SDKHelper::SDK_TRACK_FIREBASE)
      .Constant("SDK_LOAD_REWARD_AD", SDKHelper::SDK_LOAD_REWARD_AD)
      .Constant("SDK_SHOW_REWARD_AD", SDKHelper::SDK_SHOW_REWARD_AD)
      .Constant("SDK_IS_LOAD_REWARD_AD", SDKHelper::SDK_IS_LOAD_REWARD_AD)
      .Constant("SDK_CAN_CONTINUE_RUN", SDKHelper::SDK_CAN_CONTINUE_RUN)
      .Constant("PM_ON_AD_CALLBACK", SDKHelper::PM_ON_AD_CALLBACK)
      .Constant("SDKTypeNone", std::string(SDKHelper::SDKTypeNone))
      .Constant("MsgOnAdInit", std::string(SDKHelper::MsgOnAdInit))
      .Constant("MsgOnAdLoaded", std::string(SDKHelper::MsgOnAdLoaded))
      .Constant("MsgOnAdShow", std::string(SDKHelper::MsgOnAdShow))
      .Constant("MsgOnAdClick", std::string(SDKHelper::MsgOnAdClick))
      .Constant("MsgOnAdClose", std::string(SDKHelper::MsgOnAdClose))
      .Constant("MsgOnAdError", std::string(SDKHelper::MsgOnAdError))
      .Constant("MsgOnAdReward", std::string(SDKHelper::MsgOnAdReward))
      .Constant("MsgOnAdRewardFailed", std::string(SDKHelper::MsgOnAdRewardFailed))
      .Constant("MsgOnAdPaid", std::string(SDKHelper::MsgOnAdPaid))
      .StaticProperty("instance", [] { return SDKHelper::instance(); })
      .StaticProperty("RedirectorServerHost", [] { return SDKHelper::RedirectorServerHost(); })
      .Static("CallSDKFun", &SDKHelper::CallSDKFun, scripting::Defaults(SDKHelper::TextCallback()))
      .Static("getChannel", &SDKHelper::getChannel)
      .Static("getSubChannel", &SDKHelper::getSubChannel)
      .Static("getServerHost", &SDKHelper::getServerHost)
      .Static("SetRedirectorServerHost", &SDKHelper::SetRedirectorServerHost)
      .Static("CanContinue", &SDKHelper::CanContinue)
      .Static("GetHandlerKey", &SDKHelper::GetHandlerKey)
      .Method("LoadRewardAd", &SDKHelper::LoadRewardAd)
      .Method("IsRewardAdLoaded", &SDKHelper::IsRewardAdLoaded)
      .Method("ShowRewardAd", &SDKHelper::ShowRewardAd)
      .Method("ReceiveMessage", &SDKHelper::ReceiveMessage)
      .Field("SdkType", &SDKHelper::SdkType)
      .Field("onReceiveMessage", &SDKHelper::onReceiveMessage)
      .Field("onAdInit", &SDKHelper::onAdInit)
      .Field("onAdLoaded", &SDKHelper::onAdLoaded)
      .Field("onAdShow", &SDKHelper::onAdShow)
      .Field("onAdClick", &SDKHelper::onAdClick)
      .Field("onAdClose", &SDKHelper::onAdClose)
      .Field("onAdError", &SDKHelper::onAdError)
      .Field("onAdReward", &SDKHelper::onAdReward)
      .Field("onAdRewardFailed", &SDKHelper::onAdRewardFailed)
      .Field("onAdPaid", &SDKHelper::onAdPaid)
      .ReadOnlyField("onAdInitMsg", &SDKHelper::onAdInitMsg);
  // The boot root makes the one SDK component.
  engine::ComponentTypes::Describe<SDKHelper>("SDKHelper").Base<engine::Component>();
}

void RegisterLaunchFlow() {
  // Declaration order is the order of the report's JSON members.
  scripting::Class<RuzData>("RuzData")
      .Constructor<>()
      .Field("country_code", &RuzData::country_code)
      .Field("channel", &RuzData::channel)
      .Field("put_on_mark", &RuzData::put_on_mark)
      .Field("operation_system", &RuzData::operation_system)
      .Field("device_model", &RuzData::device_model)
      .Field("device_id", &RuzData::device_id)
      .Field("client_version", &RuzData::client_version)
      .Field("sdk_uid", &RuzData::sdk_uid)
      .Field("now_date", &RuzData::now_date)
      .Field("now_time", &RuzData::now_time)
      .Field("step", &RuzData::step)
      .Field("app_first_start", &RuzData::app_first_start)
      .Field("resource_update_state", &RuzData::resource_update_state);
  scripting::StaticClass("RuzHelper")
      .Static("trackAppStart", &RuzHelper::trackAppStart)
      .Static("trackResouceUpdateStart", &RuzHelper::trackResouceUpdateStart)
      .Static("trackResouceUpdateComplete", &RuzHelper::trackResouceUpdateComplete)
      .Static("IsAppFirstStart", &RuzHelper::IsAppFirstStart)
      .Static("IsNeedUpdateResource", &RuzHelper::IsNeedUpdateResource);
  scripting::StaticClass("YolSystemTool")
      .StaticProperty("javaClassName", [] { return std::string(YolSystemTool::javaClassName()); })
      .Static("GetDeviceID", &YolSystemTool::GetDeviceID)
      .Static("GetCountryCode", &YolSystemTool::GetCountryCode)
      .Static("GetIDFA", &YolSystemTool::GetIDFA)
      .Static("RestartApplication", &YolSystemTool::RestartApplication)
      .Static("MD5", &YolSystemTool::MD5);
}

}  // namespace

void RegisterSdkExports() {
  scripting::RegisterOnce([] {
    RegisterSdkHelper();
    RegisterLaunchFlow();
  });
}

}  // namespace Brem

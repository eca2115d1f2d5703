/*
 * Binds the SDK helper classes to the names that scripts use. RegisterSdkExports runs three
 * registration functions, which hand member addresses to the class builder and, for the two
 * component classes, also enter them in the engine's component types. The name strings are the
 * contract with the scripts, odd spellings included, so changing one breaks the scripts that use
 * it. A C++ member can be renamed without that effect, except where a macro derives the string
 * from it.
 */
#include "sdk/lua_exports.hpp"

#include "platform/engine/component_types.hpp"
#include "platform/scripting/class_builder.hpp"
#include "sdk/gravity_helper.hpp"
#include "sdk/ruz_helper.hpp"
#include "sdk/sdk_helper.hpp"
#include "sdk/yol_system_tool.hpp"

namespace Brem {

namespace {

// SDKHelper is entered twice under the same name, once as a script class and once for the engine's
// component types, so a change of name or base has to be made in both places.
void RegisterSdkHelper() {
  // RedirectorServerHost is bound as a function, not a Constant, because SetRedirectorServerHost
  // can change it later and a Constant would be given the value held at registration. CallSDKFun
  // has its default restated here because a C++ function pointer carries no default arguments;
  // Defaults supplies a default-constructed TextCallback.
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

// RuzData is bound with a constructor without arguments, so scripts can create one and fill in its
// fields; the two groups after it bind functions and a property but no constructor. A member added
// to RuzData needs its own Field line here to be bound.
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
  // StaticClass is given a name and no C++ type, and the compiler does not compare a name string
  // with the function beside it, so a wrong pairing still compiles.
  scripting::StaticClass("RuzHelper")
      .Static("trackAppStart", &RuzHelper::trackAppStart)
      .Static("trackResouceUpdateStart", &RuzHelper::trackResouceUpdateStart)
      .Static("trackResouceUpdateComplete", &RuzHelper::trackResouceUpdateComplete)
      .Static("IsAppFirstStart", &RuzHelper::IsAppFirstStart)
      .Static("IsNeedUpdateResource", &RuzHelper::IsNeedUpdateResource);
  // javaClassName goes through a lambda that returns a std::string, so the caller gets text that
  // owns its characters.
  scripting::StaticClass("YolSystemTool")
      .StaticProperty("javaClassName", [] { return std::string(YolSystemTool::javaClassName()); })
      .Static("GetDeviceID", &YolSystemTool::GetDeviceID)
      .Static("GetCountryCode", &YolSystemTool::GetCountryCode)
      .Static("GetIDFA", &YolSystemTool::GetIDFA)
      .Static("RestartApplication", &YolSystemTool::RestartApplication)
      .Static("MD5", &YolSystemTool::MD5);
}

// Binds the helper in two steps: first the functions that do some work, by explicit lines, then
// those with empty bodies, through the macro. The empty ones are bound as well so that a script
// calling them finds a function.
void RegisterGravityHelper() {
  using Quorvin::GravityHelper;
  // Kept in a variable because the macro lines add to the same class after the first chain has
  // ended.
  auto gravity = scripting::Class<GravityHelper>("Quorvin.GravityHelper");
  gravity.Base<engine::Component>()
      .Static("ToProperties", &GravityHelper::ToProperties)
      .Static("TrackEvent", &GravityHelper::TrackEvent)
      .Static("TackAdShow", &GravityHelper::TackAdShow)
      .Static("UserSet", &GravityHelper::UserSet)
      .Static("UserSetOnce", &GravityHelper::UserSetOnce)
      .Static("UserAdd", &GravityHelper::UserAdd)
      .Static("GetDeviceID", &GravityHelper::GetDeviceID)
      .Static("GetDeviceModel", &GravityHelper::GetDeviceModel)
      .Static("GetOperatingSystem", &GravityHelper::GetOperatingSystem)
      .Static("GetCountryCode", &GravityHelper::GetCountryCode)
      .Static("GetString", &GravityHelper::GetString)
      .Static("SetString", &GravityHelper::SetString);
// The script name is made from the member name: BREM_IGNORED(Flush) becomes
// gravity.Static("Flush", &GravityHelper::Flush); so the two cannot differ, and renaming such a
// member renames it for scripts too. The semicolon is part of the macro, which is why its uses
// have none.
#define BREM_IGNORED(name) gravity.Static(#name, &GravityHelper::name);
  // Every name listed must keep a single overload, since a plain member address would otherwise be
  // ambiguous.
  BREM_IGNORED(SetSilentPeriod)
  BREM_IGNORED(SetDryRunModeStatus)
  BREM_IGNORED(BeforeStartEngine)
  BREM_IGNORED(StartEngine)
  BREM_IGNORED(Initliaze)
  BREM_IGNORED(Logout)
  BREM_IGNORED(SetSuperProperties)
  BREM_IGNORED(UnsetSuperProperty)
  BREM_IGNORED(ClearSuperProperties)
  BREM_IGNORED(Flush)
  BREM_IGNORED(Pause)
  BREM_IGNORED(Stop)
  BREM_IGNORED(SaveOnly)
  BREM_IGNORED(Normal)
  BREM_IGNORED(CalibrateTime)
  BREM_IGNORED(ResetClientID)
  BREM_IGNORED(BindTAThirdPlatform)
  BREM_IGNORED(TencentSDKTrackTest)
  BREM_IGNORED(DryRunModeTest)
  BREM_IGNORED(TrackNativeAppAdShowEvent)
  BREM_IGNORED(TrackPayEvent)
  BREM_IGNORED(TrackPayEventToTencent)
  BREM_IGNORED(TrackMPLogin)
  BREM_IGNORED(TrackMPRegister)
  BREM_IGNORED(UserDelete)
  BREM_IGNORED(UserUnset)
  BREM_IGNORED(UserAppend)
  BREM_IGNORED(UserUniqAppend)
  BREM_IGNORED(UserNumberMax)
  BREM_IGNORED(UserNumberMin)
#undef BREM_IGNORED
  // Designers may place it; it does nothing as a component.
  engine::ComponentTypes::Register<GravityHelper>("Quorvin.GravityHelper").Base<engine::Component>();
}

}  // namespace

// The three groups run inside the callback given to RegisterOnce. A new group belongs in that
// callback too, because a call placed beside it would run on every call of this function.
void RegisterSdkExports() {
  scripting::RegisterOnce([] {
    RegisterSdkHelper();
    RegisterLaunchFlow();
    RegisterGravityHelper();
  });
}

}  // namespace Brem

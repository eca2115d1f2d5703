#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/component.hpp"

namespace Quorvin {

// The scripts' analytics entry point. No analytics service is attached: the
// tracking operations parse their JSON properties and log one line, a few
// answer device questions or keep strings in the player preferences, and the
// rest accept their arguments and do nothing (they never log them: some are
// credentials). Also a scene component whose creation and start do nothing.
class GravityHelper final : public engine::Component {
 public:
  // The properties of JSONPROPS (an object; empty text for none) in their
  // order, and the line "gravity track event:NAME,props:" followed by
  // ",key:value" for each, logged at information level. Values are written as
  // text as they stand; numbers, booleans and null as their JSON text (3,
  // 1.5, true, null); arrays and objects as compact JSON. Text that is not a
  // JSON object, or is nested deeper than base::kJsonDepthLimit, logs
  // "gravity json parse error:" with the reason and the text, and gives no
  // properties.
  static nlohmann::ordered_json ToProperties(const std::string& jsonProps, const std::string& eventName);

  static void TrackEvent(const std::string& eventName, const std::string& jsonProps);
  static void TackAdShow(const std::string& adType, const std::string& adUnitId, const std::string& jsonProps);
  static void UserSet(const std::string& jsonProps);
  static void UserSetOnce(const std::string& jsonProps);
  static void UserAdd(const std::string& jsonProps);

  static std::string GetDeviceID();
  static std::string GetDeviceModel();
  static std::string GetOperatingSystem();
  static std::string GetCountryCode();
  static std::string GetString(const std::string& key);
  // Stores and saves at once when neither is empty; otherwise nothing.
  static void SetString(const std::string& key, const std::string& val);

  // Accepted and ignored.
  static void SetSilentPeriod(std::int32_t /*silentPeriod*/) {}
  static void SetDryRunModeStatus(bool /*isEnabled*/) {}
  static void BeforeStartEngine() {}
  static void StartEngine(const std::string& /*accessToken*/, const std::string& /*clientId*/, bool /*isDebugMode*/,
                          const std::string& /*channel*/) {}
  static void Initliaze(const std::string& /*openId*/, const std::string& /*nickName*/, std::int32_t /*version*/,
                        const std::string& /*channel*/) {}
  static void Logout() {}
  static void SetSuperProperties(const std::string& /*jsonProps*/) {}
  static void UnsetSuperProperty(const std::string& /*property*/) {}
  static void ClearSuperProperties() {}
  static void Flush() {}
  static void Pause() {}
  static void Stop() {}
  static void SaveOnly() {}
  static void Normal() {}
  static void CalibrateTime(std::int64_t /*timestamp*/) {}
  static void ResetClientID(const std::string& /*newClientId*/) {}
  static void BindTAThirdPlatform(const std::string& /*taAccountId*/, const std::string& /*taDistinctId*/) {}
  static void TencentSDKTrackTest(bool /*useLocalParams*/) {}
  static void DryRunModeTest(std::int32_t /*priceFen*/, const std::string& /*currencySymbol*/,
                             const std::string& /*orderId*/, const std::string& /*goodName*/,
                             const std::string& /*payMethod*/) {}
  static void TrackNativeAppAdShowEvent(const std::string& /*adUnionType*/, const std::string& /*adPlacementId*/,
                                        const std::string& /*adSourceId*/, const std::string& /*adType*/,
                                        const std::string& /*adnType*/, float /*ecpm*/) {}
  static void TrackPayEvent(std::int32_t /*priceFen*/, const std::string& /*currencySymbol*/,
                            const std::string& /*orderId*/, const std::string& /*goodName*/,
                            const std::string& /*payMethod*/) {}
  static void TrackPayEventToTencent(std::int32_t /*priceFen*/) {}
  static void TrackMPLogin() {}
  static void TrackMPRegister() {}
  static void UserDelete() {}
  static void UserUnset(const std::string& /*propKey*/) {}
  static void UserAppend(const std::string& /*key*/, const std::string& /*jsonArray*/) {}
  static void UserUniqAppend(const std::string& /*key*/, const std::string& /*jsonArray*/) {}
  static void UserNumberMax(const std::string& /*key*/, std::int32_t /*val*/) {}
  static void UserNumberMin(const std::string& /*key*/, std::int32_t /*val*/) {}

  std::string_view TypeName() const noexcept override { return "GravityHelper"; }
};

}  // namespace Quorvin

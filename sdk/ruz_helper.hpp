#pragma once

#include <optional>
#include <string>

#include "sdk/ruz_data.hpp"

// Reports the launch flow (application start, start and end of the resource
// update) to the service host's statistics endpoint as form posts of one
// record. Main thread only.
class RuzHelper {
 public:
  static void trackAppStart();
  static void trackResouceUpdateStart(bool needUpdate);
  static void trackResouceUpdateComplete();
  static bool IsAppFirstStart();
  static bool IsNeedUpdateResource() noexcept { return sNeedResourceUpdate; }

  // Forgets the record and the cached host: the SDK session they came from
  // has ended (a later boot in the same process reports afresh).
  static void Reset() noexcept;

 private:
  static void _init();
  static void Report(std::int32_t step, std::int32_t resource_update_state);
  static void sendAppLaunchFlow();
  static const std::string& getHost();

  static inline std::optional<RuzData> sData;
  static inline std::optional<std::string> sHost;
  static inline bool sIsAppFirstStart = false;
  static inline bool sNeedResourceUpdate = false;
};

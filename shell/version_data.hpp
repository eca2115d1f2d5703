#pragma once

#include <string>

namespace Brem {

// The version service's reply, filled from its JSON text by member name.
struct VersionData {
  bool ForceGameUpdate = false;
  std::string GameUpdateUrl;
  std::string StandaloneAppUrl;
  std::string IosAppUrl;
  std::string AndroidAppUrl;
  std::string LatestGameVersion;
  int InternalGameVersion = 0;
  int InternalResourceVersion = 0;
  int VersionListLength = 0;
  int VersionListHashCode = 0;
  int VersionListZipLength = 0;
  int VersionListZipHashCode = 0;
};

}  // namespace Brem

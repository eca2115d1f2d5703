#pragma once

#include <string>

namespace Brem {

// The build's own identity, read from the build-info JSON text. Its test
// resource name lives in the setting store of Game.Setting.
struct BuildInfo {
  static constexpr const char* TestResourceNameKey = "__TestResourceNameKey__";

  std::string GameVersion;
  int InternalGameVersion = 0;
  std::string CheckVersionUrl;
  std::string GameResourceName;

  // The stored test resource name, or the empty text.
  std::string GetTestReourceName() const;
  // True: stores GameResourceName + "_test" and answers whether that changed
  // the stored name. False: removes the stored name and answers whether there
  // was one. Either way the store is saved at once, so the choice holds at the
  // next launch. Throws std::logic_error without Game.Setting.
  bool SetTestResourceName(bool isTest) const;
};

}  // namespace Brem

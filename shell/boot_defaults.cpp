#include "shell/boot_defaults.hpp"

#include <string_view>
#include <utility>

namespace Brem {

namespace {

constexpr std::pair<std::string_view, std::string_view> kEnglishTexts[] = {
    {"CheckVersion.Tips", "Checking the version..."},
    {"ForceUpdate.Title", "Update required"},
    {"ForceUpdate.Message", "A new version of the game is available. Please update to continue."},
    {"ForceUpdate.UpdateButton", "Update"},
    {"NetworkFailed.Title", "Network error"},
    {"UpdateResource.FailureMsg", "Something went wrong: {0}"},
    {"RetryButton", "Retry"},
    {"QuitButton", "Quit"},
    {"UpdateButton", "Update"},
    {"UpdateResourceViaCarrierDataNetwork.Title", "Download over mobile data?"},
    {"UpdateResourceViaCarrierDataNetwork.Message", "The update needs {0} {1} of mobile data."},
    {"UpdateResource.Tips", "Updating resources {0}/{1}: {2} of {3}"},
    {"UpdateResource.FailureTitle", "Update failed"},
    {"UpdateResource.Message", "The resources could not be updated. {0}"},
    {"UpdateResource.CheckRes", "Checking resources..."},
    {"UpdateResource.CheckResDone", "Resources checked."},
    {"Preload.Loading", "Loading..."},
    {"ConfirmButton", "OK"},
    {"CancelButton", "Cancel"},
    {"Dialog.OtherButton", "Other"},
    {"Tips.1", "Tip: the loading screen shows your progress."},
    {"Tips.2", "Tip: settings are kept between launches."},
    {"Tips.3", "Tip: updates download only what changed."},
    {"Tips.4", "Tip: a lost connection can be retried."},
    {"Tips.5", "Tip: sound and music can be muted apart."},
    {"Tips.6", "Tip: the game resumes an interrupted download."},
    {"Tips.7", "Tip: have fun."},
};

constexpr std::string_view kLanguages[] = {"English", "ChineseSimplified", "ChineseTraditional", "Korean"};

std::string MakeDictionary() {
  std::string xml = "<Dictionaries>\n";
  for (const std::string_view language : kLanguages) {
    xml += "  <Dictionary Language=\"" + std::string(language) + "\">\n";
    for (const auto& [key, value] : kEnglishTexts) {
      xml += "    <String Key=\"" + std::string(key) + "\" Value=\"" + std::string(value) + "\" />\n";
    }
    xml += "  </Dictionary>\n";
  }
  return xml + "</Dictionaries>\n";
}

}  // namespace

BuildInfo DefaultBuildInfo(const engine::ApplicationConfig& application) {
  BuildInfo info;
  info.GameVersion = application.version;
  info.InternalGameVersion = 0;
  info.GameResourceName = application.product_name;
  return info;
}

const std::string& DefaultDictionaryXml() {
  static const std::string xml = MakeDictionary();
  return xml;
}

}  // namespace Brem

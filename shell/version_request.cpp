#include "shell/version_request.hpp"

#include "net/web_utility.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

std::vector<std::pair<std::string, std::string>> VersionRequestFields(const VersionRequestInputs& inputs) {
  const engine::ApplicationFacts& facts = inputs.facts;
  const bool local_network = facts.reachability == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  return {
      {"DeviceId", facts.device_id},
      {"DeviceName", facts.device_name},
      {"DeviceModel", facts.device_model},
      {"ProcessorType", facts.processor_type},
      {"ProcessorCount", std::to_string(facts.processor_count)},
      {"MemorySize", std::to_string(facts.system_memory_mb)},
      {"OperatingSystem", facts.operating_system},
      {"IOSGeneration", ""},
      {"IOSSystemVersion", ""},
      {"IOSVendorIdentifier", ""},
      {"Language", inputs.language},
      {"EngineVersion", facts.engine_version},
      {"InstallMode", facts.install_mode},
      {"SandboxType", facts.sandbox_type},
      {"ScreenWidth", std::to_string(facts.screen_width)},
      {"ScreenHeight", std::to_string(facts.screen_height)},
      {"ScreenDPI", framework::FormatValue(framework::FormatArg(facts.screen_dpi), "")},
      {"ScreenOrientation", facts.orientation},
      {"ScreenResolution", std::to_string(facts.screen_width) + " x " + std::to_string(facts.screen_height) + " @ " +
                               std::to_string(facts.refresh_rate) + "Hz"},
      {"UseWifi", local_network ? "True" : "False"},
      {"name", inputs.resource_name},
      {"Platform", inputs.platform_folder},
      {"GameVersion", inputs.game_version},
      {"channel", inputs.channel},
      {"putOnMark", inputs.sub_channel},
  };
}

framework::WWWForm VersionRequestForm(const VersionRequestInputs& inputs) {
  framework::WWWForm form;
  for (auto& [name, value] : VersionRequestFields(inputs)) {
    form.AddField(std::move(name), WebUtility::EscapeString(value));
  }
  return form;
}

}  // namespace Brem

#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform {
  LinuxPlayer,
  LinuxEditor,
  WindowsPlayer,
  WindowsEditor,
  OSXPlayer,
  OSXEditor,
  Android,
  IPhonePlayer,
};
std::string_view RuntimePlatformName(RuntimePlatform platform) noexcept;
// Throws std::invalid_argument for an unknown name.
RuntimePlatform ParseRuntimePlatform(std::string_view name);

// How the network can be reached; scripts read the number.
enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};
// The names, in the order of the values.
inline constexpr std::array<std::string_view, 3> kNetworkReachabilityNames{
    "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork"};
std::string_view NetworkReachabilityName(NetworkReachability reachability) noexcept;
// Throws std::invalid_argument for an unknown name.
NetworkReachability ParseNetworkReachability(std::string_view name);

// The names a configuration may give the text facts of those kinds.
inline constexpr std::array<std::string_view, 5> kScreenOrientationNames{
    "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight", "AutoRotation"};
inline constexpr std::array<std::string_view, 6> kInstallModeNames{"Unknown", "Store",      "DeveloperBuild",
                                                                   "Adhoc",   "Enterprise", "Editor"};
inline constexpr std::array<std::string_view, 4> kSandboxTypeNames{"Unknown", "NotSandboxed", "Sandboxed",
                                                                   "SandboxBroken"};

// What a host takes from its project file and command line. Unset values come
// from the machine; the defaults here are those of docs/engine.md, which a
// project file replaces member by member (docs/formats.md).
struct ApplicationConfig {
  std::optional<RuntimePlatform> platform;
  std::string company_name = "Brem";
  std::string product_name = "Brem";
  std::string version = "1.0.0";
  std::string engine_version = "Brem 1.0";
  std::string install_mode = "DeveloperBuild";
  std::string sandbox_type = "NotSandboxed";
  std::optional<std::filesystem::path> persistent_data_path;
  std::optional<std::filesystem::path> streaming_assets_path;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;

  // Device facts; device_id overrides the one kept in the persistent folder
  // (so that many clients on one machine differ).
  std::optional<std::string> device_id;
  std::optional<std::string> device_name;
  std::optional<std::string> device_model;
  std::optional<std::string> operating_system;
  std::optional<std::string> processor_type;
  std::optional<int> processor_count;
  std::optional<int> system_memory_mb;
  std::optional<std::string> region_code;

  // Screen of a headless host.
  int screen_width = 1920;
  int screen_height = 1080;
  float screen_dpi = 96.0f;
  int refresh_rate = 60;
  std::string orientation = "LandscapeLeft";
  // True without a window to show anything in (bremhost without --window).
  bool batch_mode = true;
};

// The resolved facts; an immutable snapshot any thread may read.
struct ApplicationFacts {
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  std::string platform_name;
  std::string company_name;
  std::string product_name;
  std::string version;
  std::string engine_version;
  std::string install_mode;
  std::string sandbox_type;
  std::filesystem::path persistent_data_path;
  std::filesystem::path streaming_assets_path;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;

  std::string device_id;
  std::string device_name;
  std::string device_model;
  std::string operating_system;
  std::string processor_type;
  int processor_count = 1;
  int system_memory_mb = 0;
  std::string region_code;

  int screen_width = 0;
  int screen_height = 0;
  float screen_dpi = 0.0f;
  int refresh_rate = 0;
  std::string orientation;
  bool batch_mode = true;

  int Reachability() const noexcept { return static_cast<int>(reachability); }
};

// Application and device facts of the process.
class Application {
 public:
  // Resolves the facts: the machine fills what the configuration leaves
  // unset, and the device id is read from (or, the first time, written to)
  // the persistent folder unless the configuration gives one. Throws
  // std::invalid_argument for a device id override that is not 1..128
  // letters, digits, '-', '_' or '.'.
  static void Configure(const ApplicationConfig& config);
  // The current facts; configured from the defaults on first use.
  static std::shared_ptr<const ApplicationFacts> Facts();
  static void SetReachability(NetworkReachability reachability);
  // The facts in force without resolving any (null before the first
  // configuration or read), and putting such a value back: a boot undoing
  // its settings.
  static std::shared_ptr<const ApplicationFacts> SavedFacts() noexcept;
  static void RestoreFacts(std::shared_ptr<const ApplicationFacts> facts) noexcept;

  // Opening a URL is the platform's business; a headless host only reports it
  // (never through a shell).
  static void OpenURL(std::string_view url);
};

}  // namespace engine

// Engine.Time, Engine.Application, Engine.SystemInfo, Engine.Screen,
// Engine.PlayerPrefs and their enumerations.

#include <string>
#include <string_view>

#include "platform/engine/application.hpp"
#include "platform/engine/player_prefs.hpp"
#include "platform/engine/world.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::Application;
using engine::RuntimePlatform;

// Offers scripts static tables for time, the application, the device, the screen and stored
// preferences. The properties are lambdas that fetch their value when they are read, so
// registration itself needs no live world. Three shared sources stand behind them: the current
// world for Engine.Time and Quit, Application::Facts() for the application, device and screen, and
// the default PlayerPrefs store. This helper and Prefs keep the access to the first and the last
// short.
const engine::FrameTime& Frame() {
  return CurrentWorld().GetTime();
}

// Reading these properties with no live world throws std::logic_error out of CurrentWorld.
// timeScale is read from the frame's time but written through the world, because Frame() hands out
// a const reference; realtimeSinceStartup is asked of the world and not of the frame.
void RegisterTime() {
  scripting::StaticClass("Engine.Time")
      .StaticProperty("deltaTime", [] { return Frame().delta_time; })
      .StaticProperty("unscaledDeltaTime", [] { return Frame().unscaled_delta_time; })
      .StaticProperty("time", [] { return Frame().time; })
      .StaticProperty("unscaledTime", [] { return Frame().unscaled_time; })
      .StaticProperty("frameCount", [] { return Frame().frame_count; })
      .StaticProperty("realtimeSinceStartup", [] { return CurrentWorld().RealtimeSinceStartup(); })
      .StaticProperty(
          "timeScale", [] { return Frame().time_scale; },
          [](float scale) { CurrentWorld().SetTimeScale(scale); });
}

// Lists the editor values one by one, so WindowsEditor gives true, WindowsPlayer gives false, and
// a value not named here counts as a player. A new editor platform has to be added here as well as
// to the list in RegisterApplication.
bool IsEditor(RuntimePlatform platform) {
  return platform == RuntimePlatform::LinuxEditor || platform == RuntimePlatform::WindowsEditor ||
         platform == RuntimePlatform::OSXEditor;
}

void RegisterApplication() {
  // The builder is kept in a variable, not chained, because the loop below adds the values one at
  // a time.
  scripting::Enum<RuntimePlatform> platforms("Engine.RuntimePlatform");
  // The platforms are listed by hand: one left out would have no script name even when the facts
  // report it. The names come from RuntimePlatformName, so scripts and native code spell them
  // alike.
  for (RuntimePlatform platform :
       {RuntimePlatform::LinuxPlayer, RuntimePlatform::LinuxEditor, RuntimePlatform::WindowsPlayer,
        RuntimePlatform::WindowsEditor, RuntimePlatform::OSXPlayer, RuntimePlatform::OSXEditor,
        RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    platforms.Value(std::string(engine::RuntimePlatformName(platform)), platform);
  }
  using engine::NetworkReachability;
  scripting::Enum<NetworkReachability>("Engine.NetworkReachability")
      .Value("NotReachable", NetworkReachability::NotReachable)
      .Value("ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork)
      .Value("ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork);

  // The platform is handed over as the enumeration value registered above, and the two paths are
  // converted to plain strings for scripts.
  scripting::StaticClass("Engine.Application")
      .StaticProperty("platform", [] { return Application::Facts()->platform; })
      .StaticProperty("isEditor", [] { return IsEditor(Application::Facts()->platform); })
      .StaticProperty("isBatchMode", [] { return Application::Facts()->batch_mode; })
      .StaticProperty("isMobilePlatform",
                      [] {
                        // The value is kept in a local so that both comparisons use the same
                        // reading. Android and IPhonePlayer give true; LinuxPlayer, for example,
                        // gives false.
                        RuntimePlatform platform = Application::Facts()->platform;
                        return platform == RuntimePlatform::Android ||
                               platform == RuntimePlatform::IPhonePlayer;
                      })
      .StaticProperty("version", [] { return Application::Facts()->version; })
      .StaticProperty("productName", [] { return Application::Facts()->product_name; })
      .StaticProperty("companyName", [] { return Application::Facts()->company_name; })
      .StaticProperty("persistentDataPath",
                      [] { return Application::Facts()->persistent_data_path.string(); })
      .StaticProperty("streamingAssetsPath",
                      [] { return Application::Facts()->streaming_assets_path.string(); })
      .StaticProperty("internetReachability", [] { return Application::Facts()->reachability; })
      .Static("OpenURL", &Application::OpenURL)
      // A request: the world quits at the end of the frame.
      .Static("Quit", [] { CurrentWorld().RequestQuit(); });
}

// None of these properties has a setter. systemMemorySize is taken from a field that counts
// megabytes, a unit the script name does not show.
void RegisterDeviceFacts() {
  scripting::StaticClass("Engine.SystemInfo")
      .StaticProperty("deviceUniqueIdentifier", [] { return Application::Facts()->device_id; })
      .StaticProperty("deviceName", [] { return Application::Facts()->device_name; })
      .StaticProperty("deviceModel", [] { return Application::Facts()->device_model; })
      .StaticProperty("operatingSystem", [] { return Application::Facts()->operating_system; })
      .StaticProperty("processorType", [] { return Application::Facts()->processor_type; })
      .StaticProperty("processorCount", [] { return Application::Facts()->processor_count; })
      .StaticProperty("systemMemorySize", [] { return Application::Facts()->system_memory_mb; });

  // The screen figures come from the application facts and not from the world, so reading them
  // does not go through CurrentWorld.
  scripting::StaticClass("Engine.Screen")
      .StaticProperty("width", [] { return Application::Facts()->screen_width; })
      .StaticProperty("height", [] { return Application::Facts()->screen_height; })
      .StaticProperty("dpi", [] { return Application::Facts()->screen_dpi; });
}

// The preference functions below all go through this accessor, so they work on the same store.
engine::PlayerPrefs& Prefs() {
  return engine::PlayerPrefs::Default();
}

// Keys are taken as views, with no string built for the lookup, while SetString takes its value as
// an owned string and moves it into the store. The getters accept a fallback as last argument:
// GetInt with just a key passes 0 on, GetFloat 0.0f and GetString an empty view.
void RegisterPlayerPrefs() {
  using scripting::Defaults;
  scripting::StaticClass("Engine.PlayerPrefs")
      .Static(
          "GetInt", [](std::string_view key, int fallback) { return Prefs().GetInt(key, fallback); },
          Defaults(0))
      .Static("SetInt", [](std::string_view key, int value) { Prefs().SetInt(key, value); })
      .Static(
          "GetFloat", [](std::string_view key, float fallback) { return Prefs().GetFloat(key, fallback); },
          Defaults(0.0f))
      .Static("SetFloat", [](std::string_view key, float value) { Prefs().SetFloat(key, value); })
      .Static(
          "GetString",
          [](std::string_view key, std::string_view fallback) { return Prefs().GetString(key, fallback); },
          Defaults(std::string_view()))
      .Static("SetString",
              [](std::string_view key, std::string value) { Prefs().SetString(key, std::move(value)); })
      .Static("HasKey", [](std::string_view key) { return Prefs().HasKey(key); })
      .Static("DeleteKey", [](std::string_view key) { Prefs().DeleteKey(key); })
      .Static("DeleteAll", [] { Prefs().DeleteAll(); })
      .Static("Save", [] { Prefs().Save(); });
}

}  // namespace

// No step hands a result to the next; each one fills tables of its own.
void RegisterTimeAndDevice() {
  RegisterTime();
  RegisterApplication();
  RegisterDeviceFacts();
  RegisterPlayerPrefs();
}

}  // namespace exports

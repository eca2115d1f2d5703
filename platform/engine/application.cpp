#include "platform/engine/application.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/engine/device_id.hpp"
#include "platform/engine/report.hpp"

namespace engine {

namespace {

// Both directions of the name mapping search this table, so a new platform needs an entry here and
// a larger array size.
constexpr std::array<std::pair<RuntimePlatform, std::string_view>, 8> kPlatformNames{{
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::LinuxEditor, "LinuxEditor"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::OSXEditor, "OSXEditor"},
    {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
}};

std::mutex& FactsMutex() {
  static std::mutex mutex;
  return mutex;
}

// Null until the first record is stored. It returns a reference to the shared slot, so hold
// FactsMutex for as long as the reference is used.
std::shared_ptr<const ApplicationFacts>& CurrentFacts() {
  static std::shared_ptr<const ApplicationFacts> facts;
  return facts;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// XDG_DATA_HOME wins, then .local/share under HOME, then the temporary folder. With only
// HOME=/home/u set, company C and product P give /home/u/.local/share/C/P.
std::filesystem::path DefaultPersistentFolder(const ApplicationConfig& config) {
  std::filesystem::path base = Environment("XDG_DATA_HOME");
  if (base.empty()) {
    std::string home = Environment("HOME");
    base =
        home.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(home) / ".local/share";
  }
  return base / config.company_name / config.product_name;
}

std::string MachineName() {
  std::array<char, 256> name{};
  // One byte less than the zeroed buffer is offered, so the name stays terminated even when it is
  // cut.
  if (::gethostname(name.data(), name.size() - 1) != 0) {
    return "localhost";
  }
  return name.data();
}

std::string MachineOperatingSystem() {
  utsname info{};
  if (::uname(&info) != 0) {
    return "Linux";
  }
  return std::string(info.sysname) + " " + info.release + " " + info.machine;
}

// Takes the first "model name" line that has a colon; where there is none, the architecture from
// uname stands in.
std::string MachineProcessor() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("model name", 0) == 0) {
      if (auto colon = line.find(':'); colon != std::string::npos) {
        return line.substr(line.find_first_not_of(' ', colon + 1));
      }
    }
  }
  utsname info{};
  return ::uname(&info) == 0 ? info.machine : "unknown";
}

std::string MachineModel() {
  std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
  return product.empty() ? "PC" : product;
}

int MachineMemoryMb() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) {
    return 0;
  }
  // Widening before the multiplication avoids overflow where long has 32 bits. For example,
  // 4194304 pages of 4096 bytes give 16384.
  return static_cast<int>(static_cast<long long>(pages) * page_size / (1024 * 1024));
}

// The region of the user's locale ("en_US.UTF-8" gives "US").
std::string MachineRegion() {
  // The first variable with a usable region wins; a value such as "C" falls through to the next.
  // "en_US" has its underscore at 2 and a size of 5, just enough for two letters.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string locale = Environment(name);
    auto underscore = locale.find('_');
    if (underscore != std::string::npos && locale.size() >= underscore + 3) {
      std::string region = locale.substr(underscore + 1, 2);
      if (std::isalpha(static_cast<unsigned char>(region[0])) &&
          std::isalpha(static_cast<unsigned char>(region[1]))) {
        return region;
      }
    }
  }
  return "US";
}

std::shared_ptr<const ApplicationFacts> Resolve(const ApplicationConfig& config) {
  if (config.device_id && !IsValidDeviceId(*config.device_id)) {
    throw std::invalid_argument("device id \"" + *config.device_id +
                                "\" must be 1..128 letters, digits, '-', '_' or '.'");
  }
  auto facts = std::make_shared<ApplicationFacts>();
  facts->platform = config.platform.value_or(RuntimePlatform::LinuxPlayer);
  facts->platform_name = std::string(RuntimePlatformName(facts->platform));
  facts->company_name = config.company_name;
  facts->product_name = config.product_name;
  facts->version = config.version;
  facts->engine_version = config.engine_version;
  facts->install_mode = config.install_mode;
  facts->sandbox_type = config.sandbox_type;
  facts->persistent_data_path = config.persistent_data_path.value_or(DefaultPersistentFolder(config));
  facts->streaming_assets_path =
      config.streaming_assets_path.value_or(std::filesystem::current_path() / "StreamingAssets");
  facts->reachability = config.reachability;
  facts->device_id = config.device_id ? *config.device_id : LoadOrCreateDeviceId(facts->persistent_data_path);
  facts->device_name = config.device_name.value_or(MachineName());
  facts->device_model = config.device_model.value_or(MachineModel());
  facts->operating_system = config.operating_system.value_or(MachineOperatingSystem());
  facts->processor_type = config.processor_type.value_or(MachineProcessor());
  facts->processor_count =
      config.processor_count.value_or(static_cast<int>(std::max(1U, std::thread::hardware_concurrency())));
  facts->system_memory_mb = config.system_memory_mb.value_or(MachineMemoryMb());
  facts->region_code = config.region_code.value_or(MachineRegion());
  facts->screen_width = config.screen_width;
  facts->screen_height = config.screen_height;
  facts->screen_dpi = config.screen_dpi;
  facts->refresh_rate = config.refresh_rate;
  facts->orientation = config.orientation;
  facts->batch_mode = config.batch_mode;
  return facts;
}

}  // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) noexcept {
  for (const auto& [value, name] : kPlatformNames) {
    if (value == platform) {
      return name;
    }
  }
  // A value missing from the table reads as LinuxPlayer, whereas ParseRuntimePlatform throws for
  // an unknown name.
  return "LinuxPlayer";
}

RuntimePlatform ParseRuntimePlatform(std::string_view name) {
  for (const auto& [value, known] : kPlatformNames) {
    if (known == name) {
      return value;
    }
  }
  throw std::invalid_argument("unknown platform \"" + std::string(name) + "\"");
}

std::string_view NetworkReachabilityName(NetworkReachability reachability) noexcept {
  const auto index = static_cast<std::size_t>(reachability);
  return index < kNetworkReachabilityNames.size() ? kNetworkReachabilityNames[index] : "NotReachable";
}

NetworkReachability ParseNetworkReachability(std::string_view name) {
  const auto found = std::find(kNetworkReachabilityNames.begin(), kNetworkReachabilityNames.end(), name);
  if (found != kNetworkReachabilityNames.end()) {
    return static_cast<NetworkReachability>(found - kNetworkReachabilityNames.begin());
  }
  throw std::invalid_argument("unknown network reachability \"" + std::string(name) + "\"");
}

void Application::Configure(const ApplicationConfig& config) {
  // Resolving before locking means that an exception leaves the current facts in place, and that
  // no other thread waits on file and system calls.
  auto facts = Resolve(config);
  std::lock_guard lock(FactsMutex());
  CurrentFacts() = std::move(facts);
}

std::shared_ptr<const ApplicationFacts> Application::Facts() {
  {
    std::lock_guard lock(FactsMutex());
    if (CurrentFacts()) {
      return CurrentFacts();
    }
  }
  auto facts = Resolve(ApplicationConfig{});
  std::lock_guard lock(FactsMutex());
  // Another thread may have stored facts while this one was resolving. Those are kept, so callers
  // share one record and a Configure made meanwhile is not overwritten by defaults.
  if (!CurrentFacts()) {
    CurrentFacts() = std::move(facts);
  }
  return CurrentFacts();
}

void Application::SetReachability(NetworkReachability reachability) {
  // Facts locks the same non-recursive mutex, so it has to be called before the lock below is
  // taken. The change is made on a copy because other threads may be reading the current record.
  auto current = Facts();
  auto changed = std::make_shared<ApplicationFacts>(*current);
  changed->reachability = reachability;
  std::lock_guard lock(FactsMutex());
  CurrentFacts() = std::move(changed);
}

std::shared_ptr<const ApplicationFacts> Application::SavedFacts() noexcept {
  std::lock_guard lock(FactsMutex());
  return CurrentFacts();
}

void Application::RestoreFacts(std::shared_ptr<const ApplicationFacts> facts) noexcept {
  std::lock_guard lock(FactsMutex());
  CurrentFacts() = std::move(facts);
}

void Application::OpenURL(std::string_view url) {
  // The URL is passed to the report; nothing is opened here.
  ReportInfo("OpenURL: " + std::string(url));
}

}  // namespace engine

#include "shell/fleet_place.hpp"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/base/hex.hpp"
#include "platform/base/md5.hpp"

namespace Brem {

namespace {

constexpr const char* kDefaultFleetId = "brem";

std::int64_t WholeNumber(const std::string& source, const std::string& text, std::int64_t lowest) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest) {
    throw std::invalid_argument(source + " needs a whole number of at least " + std::to_string(lowest) +
                                ", not \"" + text + "\"");
  }
  return value;
}

std::optional<std::int64_t> FirstNumber(const std::optional<std::int64_t>& given,
                                        std::initializer_list<const char*> names,
                                        const EnvironmentReader& environment, std::int64_t lowest) {
  if (given) {
    return given;
  }
  for (const char* name : names) {
    if (const auto text = environment(name)) {
      return WholeNumber(name, *text, lowest);
    }
  }
  return std::nullopt;
}

FleetPlace& Current() {
  static FleetPlace place;
  return place;
}

}  // namespace

EnvironmentReader ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
      return std::nullopt;
    }
    return std::string(value);
  };
}

FleetPlace ResolveFleetPlace(const HostOptions& options, const EnvironmentReader& environment) {
  FleetPlace place;
  place.instance =
      FirstNumber(options.instance, {"SLURM_ARRAY_TASK_ID", "JOB_COMPLETION_INDEX"}, environment, 0);
  place.count = FirstNumber(options.fleet_count, {"BREM_FLEET_COUNT", "SLURM_ARRAY_TASK_COUNT"}, environment, 1);
  place.id = options.fleet_id;
  if (!place.id) {
    place.id = environment("BREM_FLEET_ID");
  }
  if (place.id && place.id->empty()) {
    throw std::invalid_argument("the fleet id must not be empty");
  }
  if (place.instance && !place.id) {
    place.id = kDefaultFleetId;
  }
  return place;
}

std::string FleetDeviceId(const std::string& fleet_id, std::int64_t instance) {
  // The length prefix keeps ("a1", 2) and ("a", 12) apart.
  const std::string key = std::to_string(fleet_id.size()) + ":" + fleet_id + "/" + std::to_string(instance);
  return "fleet-" + base::ToHex(base::Md5::Of(key), base::HexCase::Lower);
}

void ApplyFleetPlace(const FleetPlace& place, HostOptions& options) {
  if (options.persistent) {
    options.persistent = std::filesystem::absolute(*options.persistent);
  }
  if (!place.instance) {
    return;
  }
  if (!options.device_id) {
    options.device_id = FleetDeviceId(place.id.value_or(kDefaultFleetId), *place.instance);
  }
  options.instance = place.instance;
}

const FleetPlace& CurrentFleetPlace() {
  return Current();
}

void SetCurrentFleetPlace(FleetPlace place) {
  Current() = std::move(place);
}

}  // namespace Brem

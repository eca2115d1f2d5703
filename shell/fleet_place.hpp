#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "shell/host_options.hpp"

namespace Brem {

// A client's place in a fleet of clients: its instance number K, how many the
// fleet holds and the fleet's id. Outside a fleet all three are none.
struct FleetPlace {
  std::optional<std::int64_t> instance;
  std::optional<std::int64_t> count;
  std::optional<std::string> id;
};

// Reads an environment variable; none when unset.
using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;
EnvironmentReader ProcessEnvironment();

// The fleet place of OPTIONS, filled from ENVIRONMENT where the command line
// leaves it out: the instance from SLURM_ARRAY_TASK_ID, then
// JOB_COMPLETION_INDEX; the count from BREM_FLEET_COUNT, then
// SLURM_ARRAY_TASK_COUNT; the id from BREM_FLEET_ID. An instance without an
// id belongs to the fleet "brem". Throws std::invalid_argument for values
// that are not what they should be.
FleetPlace ResolveFleetPlace(const HostOptions& options, const EnvironmentReader& environment);

// The device id of instance K of fleet ID: the same on every run.
std::string FleetDeviceId(const std::string& fleet_id, std::int64_t instance);

// Makes OPTIONS those of the client at PLACE: its own device id (unless one
// is given), its persistent folder under --persistent or the project's, made
// absolute against the current folder.
void ApplyFleetPlace(const FleetPlace& place, HostOptions& options);

// The place of this process, read by the scripts as Brem.Fleet.
const FleetPlace& CurrentFleetPlace();
void SetCurrentFleetPlace(FleetPlace place);

}  // namespace Brem

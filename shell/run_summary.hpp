#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/fleet_place.hpp"
#include "shell/host.hpp"

namespace Brem {

// The summary of one client's run (docs/fleet.md): its place in the fleet,
// how it ended, frames, seconds, peak memory, script errors and what every
// network channel did.
nlohmann::ordered_json RunSummary(const FleetPlace& place, const HostOutcome& outcome, double seconds);

// Writes the summary atomically; a failure is logged and returns false.
bool WriteRunSummary(const std::filesystem::path& file, const nlohmann::ordered_json& summary);

}  // namespace Brem

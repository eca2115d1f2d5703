#include "shell/run_summary.hpp"

#include <sys/resource.h>

#include <exception>

#include "platform/base/files.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/network_channel_stats.hpp"
#include "platform/scripting/script_error_count.hpp"

namespace Brem {

namespace {

std::int64_t PeakResidentBytes() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) {
    return 0;
  }
  return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;  // Linux gives kilobytes
}

nlohmann::ordered_json Channel(const framework::NetworkChannelStats::Snapshot& stats) {
  return {{"name", stats.name},
          {"messagesSent", stats.messages_sent},
          {"messagesReceived", stats.messages_received},
          {"bytesSent", stats.bytes_sent},
          {"bytesReceived", stats.bytes_received},
          {"connects", stats.connects},
          {"disconnects", stats.disconnects},
          {"roundTrips", stats.answered},
          {"roundTripP50Ms", stats.round_trip_p50_ms},
          {"roundTripP99Ms", stats.round_trip_p99_ms},
          {"roundTripMaxMs", stats.round_trip_max_ms},
          {"roundTripBuckets", stats.round_trip_buckets}};
}

template <class T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json RunSummary(const FleetPlace& place, const HostOutcome& outcome, double seconds) {
  nlohmann::ordered_json channels = nlohmann::ordered_json::array();
  for (const auto& stats : framework::NetworkChannelStats::All()) {
    channels.push_back(Channel(stats));
  }
  return {{"format", 1},
          {"instance", OrNull(place.instance)},
          {"fleetCount", OrNull(place.count)},
          {"fleetId", OrNull(place.id)},
          {"exitStatus", outcome.status},
          {"reason", outcome.reason},
          {"frames", outcome.frames},
          {"seconds", seconds},
          {"peakMemoryBytes", PeakResidentBytes()},
          {"scriptErrors", scripting::ScriptErrorCount()},
          {"channels", std::move(channels)}};
}

bool WriteRunSummary(const std::filesystem::path& file, const nlohmann::ordered_json& summary) {
  try {
    base::WriteFileAtomically(file, summary.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n", base::Permissions::Shareable);
    return true;
  } catch (const std::exception& error) {
    framework::Log::Error("bremhost: cannot write the summary " + file.string() + ": " + error.what());
    return false;
  }
}

}  // namespace Brem

#include "app/bremfleet_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "platform/base/files.hpp"
#include "platform/framework/round_trip_buckets.hpp"

namespace bremfleet {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kChannelNumbers[] = {"messagesSent",   "messagesReceived", "bytesSent",
                                           "bytesReceived",  "connects",         "disconnects",
                                           "roundTrips",     "roundTripP50Ms",   "roundTripP99Ms",
                                           "roundTripMaxMs"};

// Above this a channel's figure is damage, not a count; sums of such figures
// stay far from the limit of a 64-bit whole number.
constexpr double kLargestFigure = 9007199254740992.0;  // 2^53

// A sum of figures as a whole number, held below the 64-bit limit.
std::int64_t Whole(double sum) {
  return static_cast<std::int64_t>(std::min(sum, 9.0e18));
}

std::vector<std::int64_t> Wholes(const std::vector<double>& sums) {
  std::vector<std::int64_t> wholes;
  for (const double sum : sums) {
    wholes.push_back(Whole(sum));
  }
  return wholes;
}

// The upper end of the bucket that holds the nearest-rank FRACTION of the
// merged round trips, never above the slowest one seen.
double BucketPercentileMs(const std::vector<double>& buckets, double fraction, double max_ms) {
  double total = 0;
  for (const double count : buckets) {
    total += count;
  }
  if (total <= 0) {
    return 0;
  }
  const double rank = std::max(1.0, std::ceil(fraction * total));
  double seen = 0;
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    seen += buckets[i];
    if (seen >= rank) {
      return std::min(framework::RoundTripBucketUpperMs(i), max_ms);
    }
  }
  return max_ms;
}

// Why SUMMARY cannot be read as instance K's, or empty.
std::string Damage(const Json& summary, std::int64_t instance) {
  if (!summary.is_object()) {
    return "not a JSON object";
  }
  const auto instance_field = summary.find("instance");
  if (instance_field == summary.end() || !instance_field->is_number_integer() ||
      instance_field->get<std::int64_t>() != instance) {
    return "it is not instance " + std::to_string(instance) + "'s";
  }
  for (const char* key : {"exitStatus", "frames", "peakMemoryBytes", "scriptErrors"}) {
    const auto field = summary.find(key);
    if (field == summary.end() || !field->is_number_integer()) {
      return std::string("\"") + key + "\" is not a whole number";
    }
  }
  const auto seconds = summary.find("seconds");
  if (seconds == summary.end() || !seconds->is_number()) {
    return "\"seconds\" is not a number";
  }
  const auto reason = summary.find("reason");
  if (reason == summary.end() || !reason->is_string()) {
    return "\"reason\" is not a text";
  }
  const auto channels = summary.find("channels");
  if (channels == summary.end() || !channels->is_array()) {
    return "\"channels\" is not a list";
  }
  for (const auto& channel : *channels) {
    if (!channel.is_object() || !channel.contains("name") || !channel["name"].is_string()) {
      return "a channel has no name";
    }
    for (const char* key : kChannelNumbers) {
      if (!channel.contains(key) || !channel[key].is_number() || channel[key].get<double>() < 0 ||
          channel[key].get<double>() > kLargestFigure) {
        return std::string("a channel's \"") + key + "\" is not a number from 0 to 2^53";
      }
    }
    const auto buckets = channel.find("roundTripBuckets");
    if (buckets == channel.end() || !buckets->is_array() || buckets->size() != framework::kRoundTripBuckets ||
        !std::all_of(buckets->begin(), buckets->end(), [](const Json& count) {
          return count.is_number() && count.get<double>() >= 0 && count.get<double>() <= kLargestFigure;
        })) {
      return "a channel's \"roundTripBuckets\" is not a list of " + std::to_string(framework::kRoundTripBuckets) +
             " numbers from 0 to 2^53";
    }
  }
  return {};
}

// The instance's line of the report from a sound summary.
Json InstanceLine(std::int64_t instance, const Json& summary) {
  Json line = {{"instance", instance}};
  for (const char* key : {"exitStatus", "reason", "frames", "seconds", "peakMemoryBytes", "scriptErrors"}) {
    line[key] = summary[key];
  }
  double sent = 0, received = 0, trips = 0, p50 = 0, p99 = 0, worst = 0, busiest = -1;
  std::vector<double> buckets(framework::kRoundTripBuckets, 0.0);
  for (const auto& channel : summary["channels"]) {
    for (std::size_t i = 0; i < buckets.size(); ++i) {
      buckets[i] += channel["roundTripBuckets"][i].get<double>();
    }
    sent += channel["messagesSent"].get<double>();
    received += channel["messagesReceived"].get<double>();
    const double answered = channel["roundTrips"].get<double>();
    trips += answered;
    worst = std::max(worst, channel["roundTripMaxMs"].get<double>());
    if (answered > busiest) {  // percentiles of the channel that answered most
      busiest = answered;
      p50 = channel["roundTripP50Ms"].get<double>();
      p99 = channel["roundTripP99Ms"].get<double>();
    }
  }
  line["messagesSent"] = Whole(sent);
  line["messagesReceived"] = Whole(received);
  line["roundTrips"] = Whole(trips);
  line["roundTripP50Ms"] = p50;
  line["roundTripP99Ms"] = p99;
  line["roundTripMaxMs"] = worst;
  line["roundTripBuckets"] = Wholes(buckets);
  return line;
}

Json FailedLine(std::int64_t instance, const std::string& reason, const std::optional<int>& exit_status) {
  return {{"instance", instance},
          {"status", "failed"},
          {"reason", reason},
          {"exitStatus", exit_status ? Json(*exit_status) : Json(nullptr)}};
}

std::string WithStatus(const std::string& what, const std::optional<int>& exit_status) {
  return exit_status ? what + " (exit status " + std::to_string(*exit_status) + ")" : what;
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Text(const Json& value) {
  if (value.is_string()) {
    return Escape(value.get<std::string>());
  }
  if (value.is_null()) {
    return "";
  }
  return Escape(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// How many round trips fell in each bucket, merged over the fleet: a bar a
// bucket on a scale of the fullest, log-scale edges along the bottom.
std::string Histogram(const Json& buckets) {
  constexpr int kWidth = 560, kHeight = 260, kLeft = 50, kBottom = 34;
  double top = 0;
  for (const auto& count : buckets) {
    top = std::max(top, count.get<double>());
  }
  const double plot = kHeight - kBottom - 14;
  const double slot = static_cast<double>(kWidth - kLeft) / static_cast<double>(std::max<std::size_t>(1, buckets.size()));
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" role=\"img\" aria-label=\"round trips of the fleet by time\">\n";
  svg << "<text x=\"2\" y=\"12\" font-size=\"11\">" << Text(Json(Whole(top))) << "</text>\n";
  svg << "<line x1=\"" << kLeft << "\" y1=\"" << kHeight - kBottom << "\" x2=\"" << kWidth << "\" y2=\""
      << kHeight - kBottom << "\" stroke=\"#444\"/>\n";
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    const double count = buckets[i].get<double>();
    const double height = top > 0 ? count / top * plot : 0;
    const double x = kLeft + slot * static_cast<double>(i);
    const double lower = i == 0 ? 0 : framework::RoundTripBucketUpperMs(i - 1);
    const double upper = framework::RoundTripBucketUpperMs(i);
    svg << "<rect x=\"" << Number(x + slot * 0.1) << "\" y=\"" << Number(kHeight - kBottom - height)
        << "\" width=\"" << Number(slot * 0.8) << "\" height=\"" << Number(height) << "\" fill=\"#2e6fb7\"><title>"
        << Number(lower) << (i + 1 < buckets.size() ? " to " + Number(upper) + " ms: " : " ms and more: ")
        << Text(buckets[i]) << "</title></rect>\n";
    if (i % 4 == 0) {  // every fourth edge: 16 times the last
      svg << "<text x=\"" << Number(x) << "\" y=\"" << kHeight - kBottom + 12 << "\" font-size=\"10\">"
          << Number(lower) << "</text>\n";
    }
  }
  svg << "<text x=\"" << kLeft << "\" y=\"" << kHeight - 4
      << "\" font-size=\"11\">round trip (ms, each bar twice the width of the last)</text>\n</svg>\n";
  return svg.str();
}

}  // namespace

nlohmann::ordered_json InstanceReport(const std::filesystem::path& folder, std::int64_t instance,
                                      const InstanceEnd& end) {
  if (!end.not_run.empty()) {
    return FailedLine(instance, end.not_run, std::nullopt);
  }
  const auto file = SummaryFile(folder, instance);
  std::error_code missing;
  if (!std::filesystem::is_regular_file(file, missing)) {
    return FailedLine(instance, WithStatus("no summary", end.exit_status), end.exit_status);
  }
  Json summary;
  try {
    summary = Json::parse(base::ReadFileText(file));
  } catch (const std::exception& error) {
    return FailedLine(instance, WithStatus(std::string("damaged summary: ") + error.what(), end.exit_status),
                      end.exit_status);
  }
  if (const std::string damage = Damage(summary, instance); !damage.empty()) {
    return FailedLine(instance, WithStatus("damaged summary: " + damage, end.exit_status), end.exit_status);
  }
  Json line = InstanceLine(instance, summary);
  const auto reported = summary["exitStatus"].get<std::int64_t>();
  const bool failed = reported != 0 || (end.exit_status && *end.exit_status != 0);
  if (end.exit_status) {
    line["exitStatus"] = *end.exit_status;
  }
  line["status"] = failed ? "failed" : "ok";
  return line;
}

std::filesystem::path SummaryFile(const std::filesystem::path& folder, std::int64_t instance) {
  return folder / ("instance-" + std::to_string(instance) + ".json");
}

std::filesystem::path ProgressFile(const std::filesystem::path& folder, std::int64_t instance) {
  auto file = SummaryFile(folder, instance);
  file += ".progress";
  return file;
}

nlohmann::ordered_json MergeReport(const std::filesystem::path& folder, std::int64_t count,
                                   const std::string& fleet_id, const std::map<std::int64_t, InstanceEnd>& ends) {
  Json instances = Json::array();
  std::int64_t failed = 0;
  double sent = 0, received = 0, trips = 0;
  std::vector<double> p50s;
  std::vector<double> buckets(framework::kRoundTripBuckets, 0.0);
  double worst_p99 = 0, worst = 0;
  for (std::int64_t k = 0; k < count; ++k) {
    const auto end = ends.find(k);
    Json line = InstanceReport(folder, k, end == ends.end() ? InstanceEnd{} : end->second);
    if (line["status"] == "failed") {
      ++failed;
    }
    if (line.contains("messagesSent")) {
      sent += line["messagesSent"].get<double>();
      received += line["messagesReceived"].get<double>();
      const auto answered = line["roundTrips"].get<double>();
      trips += answered;
      for (std::size_t i = 0; i < buckets.size(); ++i) {
        buckets[i] += line["roundTripBuckets"][i].get<double>();
      }
      if (answered > 0) {
        p50s.push_back(line["roundTripP50Ms"].get<double>());
        worst_p99 = std::max(worst_p99, line["roundTripP99Ms"].get<double>());
        worst = std::max(worst, line["roundTripMaxMs"].get<double>());
      }
    }
    instances.push_back(std::move(line));
  }
  return {{"format", 1},
          {"fleetId", fleet_id},
          {"clients", count},
          {"succeeded", count - failed},
          {"failed", failed},
          {"messagesSent", Whole(sent)},
          {"messagesReceived", Whole(received)},
          {"roundTrips", Whole(trips)},
          {"medianInstanceP50Ms", Median(p50s)},
          {"worstInstanceP99Ms", worst_p99},
          {"roundTripMaxMs", worst},
          {"roundTripP50Ms", BucketPercentileMs(buckets, 0.50, worst)},
          {"roundTripP99Ms", BucketPercentileMs(buckets, 0.99, worst)},
          {"roundTripBuckets", Wholes(buckets)},
          {"instances", std::move(instances)}};
}

std::string ReportHtml(const nlohmann::ordered_json& report) {
  std::ostringstream page;
  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>bremfleet report: "
       << Text(report["fleetId"]) << "</title>\n<style>\nbody{font-family:sans-serif;margin:2em}"
       << "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:2px 8px;text-align:right}"
       << "td.reason{text-align:left}tr.failed{background:#fbe3e0}"
       << ".side{display:flex;flex-wrap:wrap;gap:2em;align-items:flex-start}\n</style>\n</head>\n<body>\n";
  page << "<h1>Fleet " << Text(report["fleetId"]) << "</h1>\n<p>" << Text(report["clients"]) << " clients: "
       << Text(report["succeeded"]) << " succeeded, " << Text(report["failed"]) << " failed; "
       << Text(report["messagesSent"]) << " messages sent, " << Text(report["messagesReceived"]) << " received, "
       << Text(report["roundTrips"]) << " round trips (median instance p50 "
       << Number(report.value("medianInstanceP50Ms", 0.0)) << " ms, worst instance p99 "
       << Number(report.value("worstInstanceP99Ms", 0.0)) << " ms, max " << Number(report.value("roundTripMaxMs", 0.0))
       << " ms; fleet p50 " << Number(report.value("roundTripP50Ms", 0.0)) << " ms, p99 "
       << Number(report.value("roundTripP99Ms", 0.0)) << " ms).</p>\n<div class=\"side\">\n<div>\n<h2>Round trips</h2>\n"
       << Histogram(report["roundTripBuckets"]) << "</div>\n<div>\n<h2>Instances</h2>\n<table>\n<tr><th>instance</th><th>status</th>"
       << "<th>exit status</th><th>reason</th><th>frames</th><th>seconds</th><th>peak memory (bytes)</th>"
       << "<th>script errors</th><th>sent</th><th>received</th><th>round trips</th><th>p50 ms</th><th>p99 ms</th>"
       << "<th>max ms</th></tr>\n";
  for (const auto& line : report["instances"]) {
    const bool failed = line.value("status", "") != "ok";
    page << "<tr" << (failed ? " class=\"failed\"" : "") << ">";
    for (const char* key : {"instance", "status", "exitStatus", "reason", "frames", "seconds", "peakMemoryBytes",
                            "scriptErrors", "messagesSent", "messagesReceived", "roundTrips", "roundTripP50Ms",
                            "roundTripP99Ms", "roundTripMaxMs"}) {
      page << "<td" << (std::string(key) == "reason" ? " class=\"reason\"" : "") << ">"
           << (line.contains(key) ? Text(line[key]) : "") << "</td>";
    }
    page << "</tr>\n";
  }
  page << "</table>\n</div>\n</div>\n</body>\n</html>\n";
  return page.str();
}

int WriteReport(const std::filesystem::path& out, const nlohmann::ordered_json& report) {
  base::WriteFileAtomically(out / "report.json", report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n",
                            base::Permissions::Shareable);
  base::WriteFileAtomically(out / "report.html", ReportHtml(report), base::Permissions::Shareable);
  std::cout << "bremfleet: " << report["clients"] << " clients, " << report["succeeded"] << " succeeded, "
            << report["failed"] << " failed; report in " << (out / "report.html").string() << "\n";
  return report["failed"].get<std::int64_t>() == 0 ? 0 : 1;
}

}  // namespace bremfleet

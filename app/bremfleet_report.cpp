#include "app/bremfleet_report.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "platform/base/files.hpp"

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
  for (const auto& channel : summary["channels"]) {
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

// Bars of p50 and p99 per instance on a scale of the worst p99.
std::string Chart(const Json& instances) {
  constexpr int kWidth = 720, kHeight = 240, kLeft = 50, kBottom = 20;
  double top = 0;
  for (const auto& line : instances) {
    top = std::max(top, line.value("roundTripP99Ms", 0.0));
  }
  if (top <= 0) {
    top = 1;
  }
  const double slot = static_cast<double>(kWidth - kLeft) / static_cast<double>(std::max<std::size_t>(1, instances.size()));
  const double plot = kHeight - kBottom - 10;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" role=\"img\" aria-label=\"round trips per instance\">\n";
  svg << "<text x=\"2\" y=\"14\" font-size=\"11\">" << Number(top) << " ms</text>\n";
  svg << "<line x1=\"" << kLeft << "\" y1=\"" << kHeight - kBottom << "\" x2=\"" << kWidth << "\" y2=\""
      << kHeight - kBottom << "\" stroke=\"#444\"/>\n";
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const auto& line = instances[i];
    const double x = kLeft + slot * static_cast<double>(i);
    const double p99 = line.value("roundTripP99Ms", 0.0) / top * plot;
    const double p50 = line.value("roundTripP50Ms", 0.0) / top * plot;
    const char* colour = line.value("status", "") == "ok" ? "#e8a33d" : "#c0392b";
    svg << "<rect x=\"" << Number(x + slot * 0.1) << "\" y=\"" << Number(kHeight - kBottom - p99) << "\" width=\""
        << Number(slot * 0.8) << "\" height=\"" << Number(p99) << "\" fill=\"" << colour << "\"><title>instance "
        << Text(line["instance"]) << " p99 " << Number(line.value("roundTripP99Ms", 0.0)) << " ms</title></rect>\n";
    svg << "<rect x=\"" << Number(x + slot * 0.25) << "\" y=\"" << Number(kHeight - kBottom - p50) << "\" width=\""
        << Number(slot * 0.5) << "\" height=\"" << Number(p50) << "\" fill=\"#2e6fb7\"><title>instance "
        << Text(line["instance"]) << " p50 " << Number(line.value("roundTripP50Ms", 0.0)) << " ms</title></rect>\n";
  }
  svg << "<text x=\"" << kLeft << "\" y=\"" << kHeight - 4
      << "\" font-size=\"11\">instances (blue: p50, orange: p99, red: failed)</text>\n</svg>\n";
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
          {"instances", std::move(instances)}};
}

std::string ReportHtml(const nlohmann::ordered_json& report) {
  std::ostringstream page;
  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>bremfleet report: "
       << Text(report["fleetId"]) << "</title>\n<style>\nbody{font-family:sans-serif;margin:2em}"
       << "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:2px 8px;text-align:right}"
       << "td.reason{text-align:left}tr.failed{background:#fbe3e0}\n</style>\n</head>\n<body>\n";
  page << "<h1>Fleet " << Text(report["fleetId"]) << "</h1>\n<p>" << Text(report["clients"]) << " clients: "
       << Text(report["succeeded"]) << " succeeded, " << Text(report["failed"]) << " failed; "
       << Text(report["messagesSent"]) << " messages sent, " << Text(report["messagesReceived"]) << " received, "
       << Text(report["roundTrips"]) << " round trips (median instance p50 "
       << Number(report.value("medianInstanceP50Ms", 0.0)) << " ms, worst instance p99 "
       << Number(report.value("worstInstanceP99Ms", 0.0)) << " ms, max " << Number(report.value("roundTripMaxMs", 0.0))
       << " ms).</p>\n<h2>Round trips</h2>\n"
       << Chart(report["instances"]) << "<h2>Instances</h2>\n<table>\n<tr><th>instance</th><th>status</th>"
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
  page << "</table>\n</body>\n</html>\n";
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

#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace bremfleet {

// What bremfleet knows of an instance besides its summary: how its process
// ended, or why it never ran.
struct InstanceEnd {
  std::optional<int> exit_status;  // none when the scheduler ran it
  std::string not_run;             // non-empty: it never ran, and why
};

// The summary file instance K writes in FOLDER.
std::filesystem::path SummaryFile(const std::filesystem::path& folder, std::int64_t instance);

// The progress file a running instance K keeps beside its summary.
std::filesystem::path ProgressFile(const std::filesystem::path& folder, std::int64_t instance);

// Instance K's line of the report.
nlohmann::ordered_json InstanceReport(const std::filesystem::path& folder, std::int64_t instance,
                                      const InstanceEnd& end);

// Merges the summaries of instances 0..COUNT-1 found in FOLDER. Every
// instance is listed: one whose process failed, whose summary is missing or
// damaged, or whose summary tells of a failure counts as failed, with why.
nlohmann::ordered_json MergeReport(const std::filesystem::path& folder, std::int64_t count,
                                   const std::string& fleet_id, const std::map<std::int64_t, InstanceEnd>& ends);

// A page that needs nothing from outside: the round trips of every instance
// as an inline SVG chart and a table of the instances. Every text taken from
// a summary is escaped.
std::string ReportHtml(const nlohmann::ordered_json& report);

// Writes OUT/report.json and OUT/report.html atomically and prints a line
// of totals; returns 0 when every instance succeeded, 1 otherwise.
int WriteReport(const std::filesystem::path& out, const nlohmann::ordered_json& report);

}  // namespace bremfleet

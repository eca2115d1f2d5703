/*
 * Starts the Python version service and exchanges JSON files with it through a temporary folder:
 * replies go in as KEY.json and recorded requests come back from KEY.requests.json.
 */
#include "tests/shell/version_service_support.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace brem_test {

// The folder is declared before the process, so it exists when its path is passed and is removed
// after the process ends.
VersionService::VersionService()
    : process_({"/usr/bin/python3", (test_support::SourceFolder() / "tests/shell/version_service.py").string(),
                folder_.Path().string()},
               "version service") {
  port_ = std::atoi(process_.FirstLine().c_str());
  // atoi gives 0 for an empty or non-numeric first line.
  if (port_ <= 0) {
    throw std::runtime_error("the version service did not start");
  }
}

std::string VersionService::Host(std::string_view key) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::string(key);
}

void VersionService::Script(std::string_view key, const nlohmann::json& replies) const {
  folder_.Write(std::string(key) + ".json", replies.dump());
}

std::vector<VersionService::Fields> VersionService::Requests(std::string_view key) const {
  std::ifstream source(folder_ / (std::string(key) + ".requests.json"));
  // A missing file means no requests yet.
  if (!source) {
    return {};
  }
  return nlohmann::json::parse(source).get<std::vector<Fields>>();
}

}  // namespace brem_test

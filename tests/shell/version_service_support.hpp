#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {

// tests/shell/version_service.py run by /usr/bin/python3 on 127.0.0.1 over a
// folder of its own; killed when the guard goes. Each client gets a KEY of
// its own, so its script and its requests are apart from every other's.
class VersionService {
 public:
  VersionService();

  int Port() const noexcept { return port_; }
  // The service host a client with KEY is given: "http://127.0.0.1:PORT/KEY".
  std::string Host(std::string_view key) const;
  // The replies KEY's requests get, in order (the last repeats); see the
  // script's description of a reply.
  void Script(std::string_view key, const nlohmann::json& replies) const;

  using Fields = std::vector<std::pair<std::string, std::string>>;
  // The fields of every request KEY sent so far, decoded and unescaped.
  std::vector<Fields> Requests(std::string_view key) const;

 private:
  test_support::TempFolder folder_;
  test_support::ChildProcess process_;
  int port_ = 0;
};

}  // namespace brem_test

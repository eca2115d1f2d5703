#pragma once

#include <filesystem>

#include "tests/support/child_process.hpp"

namespace brem_test {

// tests/net/ws_peer.py under /usr/bin/python3 on 127.0.0.1 with an
// ephemeral port, stopped when this goes. CERT and KEY turn TLS on.
class PythonWsPeer {
 public:
  explicit PythonWsPeer(const std::filesystem::path& cert = {}, const std::filesystem::path& key = {});

  int Port() const noexcept { return port_; }

 private:
  test_support::ChildProcess process_;
  int port_ = 0;
};

using TestCertificate = test_support::TestCertificateFiles;
using test_support::MakeTestCertificate;

}  // namespace brem_test

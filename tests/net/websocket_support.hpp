#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace brem_test {

// tests/net/ws_peer.py under /usr/bin/python3 on 127.0.0.1 with an
// ephemeral port, stopped when this goes. CERT and KEY turn TLS on.
class PythonWsPeer {
 public:
  explicit PythonWsPeer(const std::filesystem::path& cert = {}, const std::filesystem::path& key = {});
  ~PythonWsPeer();
  PythonWsPeer(const PythonWsPeer&) = delete;
  PythonWsPeer& operator=(const PythonWsPeer&) = delete;

  int Port() const noexcept { return port_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int port_ = 0;
};

// A self-signed certificate and its key, made with the openssl command in
// FOLDER as NAME.pem and NAME.key; SAN is its subjectAltName
// ("DNS:localhost,IP:127.0.0.1").
struct TestCertificate {
  std::filesystem::path cert;
  std::filesystem::path key;
};
TestCertificate MakeTestCertificate(const std::filesystem::path& folder, const std::string& name,
                                    const std::string& san);

}  // namespace brem_test

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// A helper program a test starts (a peer server): ARGUMENTS[0] is its path.
// Its standard input is a pipe the test can write lines to; its first line
// of standard output is read before the constructor returns (servers print
// their port there). Stopped with SIGTERM and waited for when this goes.
class ChildProcess {
 public:
  // Throws std::runtime_error naming WHAT when it cannot start or says nothing.
  ChildProcess(std::vector<std::string> arguments, const std::string& what);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  const std::string& FirstLine() const noexcept { return first_line_; }
  void WriteLine(const std::string& line);

 private:
  std::string what_;
  pid_t pid_ = -1;
  int input_ = -1;
  std::string first_line_;
};

// The source tree (ctest sets BREM_SOURCE_DIR; otherwise found from the test
// program's place, build/<preset>/tests/<program>).
std::filesystem::path SourceFolder();

// A self-signed certificate and its key made with the openssl command as
// FOLDER/NAME.pem and FOLDER/NAME.key; SAN is its subjectAltName
// ("DNS:localhost,IP:127.0.0.1"). Throws std::runtime_error when it fails.
struct TestCertificateFiles {
  std::filesystem::path cert;
  std::filesystem::path key;
};
TestCertificateFiles MakeTestCertificate(const std::filesystem::path& folder, const std::string& name,
                                         const std::string& san);

}  // namespace test_support

#pragma once

#include <sys/types.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/framework/event_component.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace framework_test {

// A self-signed certificate for 127.0.0.1 and localhost, made with the
// openssl command in a folder of its own.
class TestCertificate {
 public:
  TestCertificate();
  const std::filesystem::path& Cert() const noexcept { return cert_; }
  const std::filesystem::path& Key() const noexcept { return key_; }

 private:
  test_support::TempFolder folder_;
  std::filesystem::path cert_;
  std::filesystem::path key_;
};

// tests/platform/framework/web_test_server.py run by /usr/bin/python3 on
// 127.0.0.1, plain or with CERTIFICATE over TLS; killed when the guard goes.
class WebTestServer {
 public:
  WebTestServer();
  explicit WebTestServer(const TestCertificate& certificate);
  // Plain, also serving the files below ROOT under "/tree/MODE/".
  explicit WebTestServer(const std::filesystem::path& root);

  int Port() const noexcept { return port_; }
  // "http[s]://127.0.0.1:PORT" followed by PATH.
  std::string Url(std::string_view path) const;

 private:
  WebTestServer(std::string scheme, const std::vector<std::string>& arguments);

  std::string scheme_;
  test_support::ChildProcess process_;
  int port_ = 0;
};

// Every event of the web request manager ("start", "success", "failure") and
// of the downloader ("download start", "download update", "download success",
// "download failure") in the order delivered.
class WebEventLog {
 public:
  explicit WebEventLog(framework::EventComponent& events);
  ~WebEventLog();
  WebEventLog(const WebEventLog&) = delete;
  WebEventLog& operator=(const WebEventLog&) = delete;

  struct Entry {
    std::string kind;
    int serial_id = 0;
    std::string text;  // the body, the error message or the current length
    std::int64_t length = 0;
    std::any user_data;
    std::string path;
  };
  const std::vector<Entry>& Entries() const noexcept { return entries_; }
  // The last entry of KIND for SERIAL_ID, or null.
  const Entry* Last(std::string_view kind, int serial_id) const;
  // True once a success or failure of SERIAL_ID came.
  bool Ended(int serial_id) const;
  bool DownloadEnded(int serial_id) const;

 private:
  framework::EventComponent& events_;
  std::vector<Entry> entries_;
  std::vector<std::pair<int, framework::EventHandler>> subscriptions_;
};

}  // namespace framework_test

#include "tests/platform/framework/web_server_support.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/framework/download_events.hpp"
#include "platform/framework/web_request_events.hpp"

namespace framework_test {

namespace {

// Runs ARGUMENTS[0] with its output to /dev/null; true when it exits with 0.
bool RunQuietly(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::filesystem::path SourceFolder() {
  if (const char* source = std::getenv("BREM_SOURCE_DIR")) {
    return source;
  }
  // build/<preset>/tests/<program>
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path().parent_path();
}

TestCertificate::TestCertificate() : cert_(folder_ / "cert.pem"), key_(folder_ / "key.pem") {
  if (!RunQuietly({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                   "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                   "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", key_.string(), "-out",
                   cert_.string()})) {
    throw std::runtime_error("the openssl command could not make a test certificate");
  }
}

WebTestServer::WebTestServer() : scheme_("http") {
  Start({});
}

WebTestServer::WebTestServer(const TestCertificate& certificate) : scheme_("https") {
  Start({certificate.Cert().string(), certificate.Key().string()});
}

void WebTestServer::Start(const std::vector<std::string>& extra) {
  std::vector<std::string> arguments{
      "/usr/bin/python3", (SourceFolder() / "tests/platform/framework/web_test_server.py").string()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    throw std::runtime_error("cannot make a pipe for the test server");
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(pipe_ends[1], 1);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  std::string line;
  char c = 0;
  while (::read(pipe_ends[0], &c, 1) == 1 && c != '\n') {
    line.push_back(c);
  }
  ::close(pipe_ends[0]);
  port_ = line.empty() ? 0 : std::atoi(line.c_str());
  if (pid_ < 0 || port_ <= 0) {
    throw std::runtime_error("the web test server did not start");
  }
}

WebTestServer::~WebTestServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::string WebTestServer::Url(std::string_view path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

namespace {

using framework::GameEventArgs;

template <class Record, class Fill>
std::pair<int, framework::EventHandler> Listen(std::vector<WebEventLog::Entry>& entries, std::string kind,
                                               Fill fill) {
  auto handler = framework::EventHandler::Make(
      [&entries, kind, fill](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
        const auto& record = static_cast<const Record&>(*e);
        WebEventLog::Entry entry;
        entry.kind = kind;
        entry.serial_id = record.SerialId;
        entry.user_data = record.UserData;
        fill(record, entry);
        entries.push_back(std::move(entry));
      });
  return {Record::EventId(), handler};
}

}  // namespace

WebEventLog::WebEventLog(framework::EventComponent& events) : events_(events) {
  using namespace framework;
  const auto none = [](const auto&, Entry&) {};
  subscriptions_.push_back(Listen<WebRequestStartEventArgs>(entries_, "start", none));
  subscriptions_.push_back(Listen<WebRequestSuccessEventArgs>(
      entries_, "success", [](const WebRequestSuccessEventArgs& e, Entry& entry) {
        entry.text.assign(e.GetWebResponseBytes().begin(), e.GetWebResponseBytes().end());
      }));
  subscriptions_.push_back(Listen<WebRequestFailureEventArgs>(
      entries_, "failure",
      [](const WebRequestFailureEventArgs& e, Entry& entry) { entry.text = e.ErrorMessage; }));
  const auto download = [](const DownloadEventArgs& e, Entry& entry) {
    entry.length = e.CurrentLength;
    entry.path = e.DownloadPath;
    entry.text = std::to_string(e.CurrentLength);
  };
  subscriptions_.push_back(Listen<DownloadStartEventArgs>(entries_, "download start", download));
  subscriptions_.push_back(Listen<DownloadUpdateEventArgs>(entries_, "download update", download));
  subscriptions_.push_back(Listen<DownloadSuccessEventArgs>(entries_, "download success", download));
  subscriptions_.push_back(Listen<DownloadFailureEventArgs>(
      entries_, "download failure", [download](const DownloadFailureEventArgs& e, Entry& entry) {
        download(e, entry);
        entry.text = e.ErrorMessage;
      }));
  for (const auto& [id, handler] : subscriptions_) {
    events_.Subscribe(id, handler);
  }
}

WebEventLog::~WebEventLog() {
  for (const auto& [id, handler] : subscriptions_) {
    events_.Unsubscribe(id, handler);
  }
}

const WebEventLog::Entry* WebEventLog::Last(std::string_view kind, int serial_id) const {
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (entry->kind == kind && entry->serial_id == serial_id) {
      return &*entry;
    }
  }
  return nullptr;
}

bool WebEventLog::Ended(int serial_id) const {
  return Last("success", serial_id) != nullptr || Last("failure", serial_id) != nullptr;
}

bool WebEventLog::DownloadEnded(int serial_id) const {
  return Last("download success", serial_id) != nullptr || Last("download failure", serial_id) != nullptr;
}

}  // namespace framework_test

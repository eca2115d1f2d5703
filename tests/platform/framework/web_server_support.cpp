/*
 * Runs a Python web server as a child process and records the events of web requests and
 * downloads, so that a test can start a transfer, step frames and ask how it ended. The public
 * server constructors hand a scheme and arguments to the private one, which starts the process and
 * takes the port from its first output line; Url builds addresses from that port. The log
 * subscribes one handler per event type, and each handler turns its event into an entry of one
 * shared list that Last searches from the end. Those handlers hold a reference to the list, so the
 * log unsubscribes them before the list goes.
 */
#include "tests/platform/framework/web_server_support.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/framework/download_events.hpp"
#include "platform/framework/web_request_events.hpp"

namespace framework_test {

namespace {

// The extra arguments follow the script's path: none for a plain server, the certificate and key
// files for TLS, or "--root" and a folder.
std::vector<std::string> CommandLine(const std::vector<std::string>& extra) {
  std::vector<std::string> arguments{
      "/usr/bin/python3", (test_support::SourceFolder() / "tests/platform/framework/web_test_server.py").string()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

// atoi gives 0 for text that doesn't start with a number, so an empty line, an error message and a
// port of 0 all end in the exception. A line "40123" gives 40123.
int PortOf(const std::string& line) {
  const int port = line.empty() ? 0 : std::atoi(line.c_str());
  if (port <= 0) {
    throw std::runtime_error("the web test server did not start");
  }
  return port;
}

}  // namespace

TestCertificate::TestCertificate() {
  const auto made = test_support::MakeTestCertificate(folder_.Path(), "cert", "DNS:localhost,IP:127.0.0.1");
  cert_ = made.cert;
  key_ = made.key;
}

WebTestServer::WebTestServer() : WebTestServer("http", {}) {}

WebTestServer::WebTestServer(const TestCertificate& certificate)
    : WebTestServer("https", {certificate.Cert().string(), certificate.Key().string()}) {}

WebTestServer::WebTestServer(const std::filesystem::path& root) : WebTestServer("http", {"--root", root.string()}) {}

// Members are initialised in the order of their declaration, so the process is running by the time
// port_ reads its first line. Putting port_ before process_ in the class would read from an object
// not yet constructed.
WebTestServer::WebTestServer(std::string scheme, const std::vector<std::string>& arguments)
    : scheme_(std::move(scheme)),
      process_(CommandLine(arguments), "the web test server"),
      port_(PortOf(process_.FirstLine())) {}

std::string WebTestServer::Url(std::string_view path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

namespace {

using framework::GameEventArgs;

// Builds the handler for one event type and returns it with its event id; the caller subscribes
// it. The kind and the filler are captured by value as they must outlive this call, the list by
// reference.
template <class Record, class Fill>
std::pair<int, framework::EventHandler> Listen(std::vector<WebEventLog::Entry>& entries, std::string kind,
                                               Fill fill) {
  auto handler = framework::EventHandler::Make(
      [&entries, kind, fill](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
        // The cast is unchecked. It holds because the handler is returned together with the id of
        // this same Record type and is subscribed under that id.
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
        // Copied by range and not as a C string, so a body with zero bytes keeps its full length.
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
        // The shared filler sets length and path first; its text, the current length, is then
        // replaced by the error message.
        download(e, entry);
        entry.text = e.ErrorMessage;
      }));
  for (const auto& [id, handler] : subscriptions_) {
    events_.Subscribe(id, handler);
  }
}

WebEventLog::~WebEventLog() {
  // Uses the stored pairs, since unsubscribing takes the same id and handler that were subscribed.
  for (const auto& [id, handler] : subscriptions_) {
    events_.Unsubscribe(id, handler);
  }
}

// Searches backwards, so of several "download update" entries the newest is found. The pointer is
// good only until the next event is logged, as the vector may then move its entries.
const WebEventLog::Entry* WebEventLog::Last(std::string_view kind, int serial_id) const {
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (entry->kind == kind && entry->serial_id == serial_id) {
      return &*entry;
    }
  }
  return nullptr;
}

bool WebEventLog::Ended(int serial_id) const {
  // The kinds are compared whole, so a "download success" with the same serial id doesn't end a
  // web request.
  return Last("success", serial_id) != nullptr || Last("failure", serial_id) != nullptr;
}

bool WebEventLog::DownloadEnded(int serial_id) const {
  return Last("download success", serial_id) != nullptr || Last("download failure", serial_id) != nullptr;
}

}  // namespace framework_test

#pragma once

#include <curl/curl.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/http_reply_headers.hpp"
#include "platform/framework/web_transfer_settings.hpp"

namespace framework {

// One transfer on libcurl: an easy handle set up the way every transfer of
// the framework is (http and https only, no redirect from https down to http,
// certificates verified against the system's store plus the extra CA file),
// the reply's headers as they arrive, and the body handed to OnBody. Lives on
// the main thread, inside a CurlMulti while it runs.
class CurlTransfer {
 public:
  enum class Deadline {
    Whole,    // the whole transfer within the timeout (web requests)
    Stalled,  // only connecting and each stretch without data (downloads)
  };

  // Throws std::invalid_argument with a message fit for a failure event for a
  // URI that is not http or https, or plain http the settings do not allow;
  // logs a warning when plain http is allowed and used.
  CurlTransfer(const std::string& uri, const WebTransferSettings& settings, Deadline deadline);
  virtual ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  CURL* Handle() const noexcept { return handle_; }
  const std::string& Uri() const noexcept { return uri_; }
  const ReplyHeaders& Headers() const noexcept { return headers_; }

  // Sends BODY as an application/x-www-form-urlencoded POST.
  void SetPostBody(std::string_view body);
  // Asks for the bytes from OFFSET on.
  void SetRangeFrom(std::uint64_t offset);

  // The text of a failed transfer: libcurl's detailed message where it has one.
  std::string ErrorText(CURLcode code) const;

 protected:
  // The body's bytes as they arrive; false stops the transfer (it then ends
  // with CURLE_WRITE_ERROR).
  virtual bool OnBody(const char* data, std::size_t size) = 0;

 private:
  static std::size_t WriteThunk(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t HeaderThunk(char* data, std::size_t size, std::size_t count, void* self);
  bool RedirectedToPlainHttp() const;
  static int BeforeRequest(void* self, char* primary_ip, char* local_ip, int primary_port, int local_port);

  CURL* handle_ = nullptr;
  std::string uri_;
  std::string ca_file_;
  std::string post_body_;
  std::string range_;
  ReplyHeaders headers_;
  bool went_secure_ = false;   // some request of the redirect chain used https
  bool refused_down_ = false;  // a later one would have gone out on plain http
  char error_[CURL_ERROR_SIZE] = {};
};

// A libcurl multi handle polled without blocking.
class CurlMulti {
 public:
  struct Finished {
    CurlTransfer* transfer;
    CURLcode result;
  };

  CurlMulti();
  ~CurlMulti();
  CurlMulti(const CurlMulti&) = delete;
  CurlMulti& operator=(const CurlMulti&) = delete;

  void Add(CurlTransfer& transfer);
  void Remove(CurlTransfer& transfer) noexcept;
  // Moves every transfer on as far as it goes now; returns those that ended,
  // already removed from the multi handle.
  std::vector<Finished> Perform();
  // Blocks up to TIMEOUT_MS until some transfer has work (benchmarks and
  // tests that wait on a real clock).
  void Wait(int timeout_ms);

 private:
  CURLM* multi_ = nullptr;
};

// True for 200..299.
inline bool IsSuccessStatus(int status) {
  return status >= 200 && status <= 299;
}

// Takes TRANSFER out of RUNNING for its owner to finish; null when it is not
// running (already finished or removed).
template <class T>
std::unique_ptr<T> TakeRunning(std::deque<std::unique_ptr<T>>& running, const T& transfer) {
  const auto owned =
      std::find_if(running.begin(), running.end(), [&transfer](const auto& item) { return item.get() == &transfer; });
  if (owned == running.end()) {
    return nullptr;
  }
  std::unique_ptr<T> taken = std::move(*owned);
  running.erase(owned);
  return taken;
}

}  // namespace framework

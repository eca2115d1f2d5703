#pragma once

#include <any>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "platform/base/bytes.hpp"
#include "platform/framework/framework_component.hpp"
#include "platform/framework/web_form.hpp"
#include "platform/framework/web_transfer_settings.hpp"

namespace framework {

class CurlMulti;
class EventPool;

// The web request manager: GET and POST requests on libcurl's multi
// interface, moved on in this component's update on the main thread. Each
// request gets a serial id and raises a start event when it goes out, then a
// success event (2xx, with the body) or a failure event, all through the
// event pool. At most the settings' parallel transfers run at once; the
// others wait in order.
class WebRequestComponent final : public FrameworkComponent {
 public:
  WebRequestComponent();
  ~WebRequestComponent() override;

  std::string_view TypeName() const noexcept override { return "WebRequestComponent"; }

  // For requests added afterwards; the parallel transfers at once.
  void SetSettings(WebTransferSettings settings);
  const WebTransferSettings& Settings() const noexcept { return settings_; }
  float Timeout() const noexcept { return static_cast<float>(settings_.timeout_seconds); }
  // A reply body longer than this fails (kDefaultMaxReplyLength by default).
  void SetMaxReplyLength(std::size_t bytes) noexcept { max_reply_length_ = bytes; }
  std::size_t MaxReplyLength() const noexcept { return max_reply_length_; }

  // Each returns the request's serial id. A URI the settings refuse still
  // gets one, and a failure event.
  int AddWebRequest(const std::string& webRequestUri, std::any userData = {});
  int AddWebRequest(const std::string& webRequestUri, const WWWForm& wwwForm, std::any userData = {});
  int AddWebRequest(const std::string& webRequestUri, base::ByteSpan postData, std::any userData = {});
  // Drops a waiting or running request without an event; false when none.
  bool RemoveWebRequest(int serialId);
  void RemoveAllWebRequests();

  int WaitingTaskCount() const noexcept { return static_cast<int>(waiting_.size()); }
  int WorkingTaskCount() const noexcept;

 protected:
  void Update() override;
  void OnShutdown() override;

 private:
  struct Request;
  class Transfer;

  int Add(std::string uri, std::optional<std::string> body, std::any userData);
  void StartWaiting(EventPool& events);
  void Finish(EventPool& events, Transfer& transfer, int result);

  WebTransferSettings settings_;
  std::size_t max_reply_length_ = kDefaultMaxReplyLength;
  int next_serial_id_ = 1;
  std::deque<std::unique_ptr<Request>> waiting_;
  std::deque<std::unique_ptr<Transfer>> running_;
  std::unique_ptr<CurlMulti> multi_;
};

}  // namespace framework

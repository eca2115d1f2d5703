#include "platform/framework/web_request_component.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/engine/game_object.hpp"
#include "platform/framework/curl_transfer.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/reference_pool.hpp"
#include "platform/framework/web_request_events.hpp"

namespace framework {

struct WebRequestComponent::Request {
  int serial_id = 0;
  std::string uri;
  std::optional<std::string> post_body;  // none for GET
  std::any user_data;
};

class WebRequestComponent::Transfer final : public CurlTransfer {
 public:
  Transfer(std::unique_ptr<Request> request, const WebTransferSettings& settings, std::size_t max_length)
      : CurlTransfer(request->uri, settings, Deadline::Whole),
        request_(std::move(request)),
        max_length_(max_length) {
    if (request_->post_body) {
      SetPostBody(*request_->post_body);
    }
  }

  Request& GetRequest() noexcept { return *request_; }
  base::Bytes& Body() noexcept { return body_; }
  const std::string& Refusal() const noexcept { return refusal_; }
  std::string StatusText() const {
    const auto status = Headers().Status();
    return status ? "the server answered HTTP status " + std::to_string(*status)
                  : std::string("the reply has no valid HTTP status line");
  }

 protected:
  bool OnBody(const char* data, std::size_t size) override {
    // A page that comes with an error status is never kept.
    if (const auto status = Headers().Status(); !status || !IsSuccessStatus(*status)) {
      refusal_ = StatusText();
      return false;
    }
    if (size > max_length_ - body_.size()) {
      refusal_ = "the reply body is longer than the limit of " + std::to_string(max_length_) + " bytes";
      return false;
    }
    body_.insert(body_.end(), data, data + size);
    return true;
  }

 private:
  std::unique_ptr<Request> request_;
  std::size_t max_length_;
  base::Bytes body_;
  std::string refusal_;  // why OnBody stopped the transfer
};

namespace {

void RaiseFailure(EventPool& events, int serialId, const std::string& uri, std::string message,
                  std::any userData) {
  auto record = ReferencePool::Acquire<WebRequestFailureEventArgs>();
  record->SerialId = serialId;
  record->WebRequestUri = uri;
  record->ErrorMessage = std::move(message);
  record->UserData = std::move(userData);
  events.Fire(std::any(), std::move(record));
}

}  // namespace

WebRequestComponent::WebRequestComponent() : multi_(std::make_unique<CurlMulti>()) {}

WebRequestComponent::~WebRequestComponent() {
  RemoveAllWebRequests();
}

void WebRequestComponent::SetSettings(WebTransferSettings settings) {
  if (settings.parallel_transfers < 1) {
    throw std::invalid_argument("web requests need at least 1 parallel transfer");
  }
  settings_ = std::move(settings);
}

int WebRequestComponent::AddWebRequest(const std::string& webRequestUri, std::any userData) {
  return Add(webRequestUri, std::nullopt, std::move(userData));
}

int WebRequestComponent::AddWebRequest(const std::string& webRequestUri, const WWWForm& wwwForm,
                                       std::any userData) {
  return Add(webRequestUri, wwwForm.Encode(), std::move(userData));
}

int WebRequestComponent::AddWebRequest(const std::string& webRequestUri, base::ByteSpan postData,
                                       std::any userData) {
  return Add(webRequestUri, std::string(postData.begin(), postData.end()), std::move(userData));
}

int WebRequestComponent::Add(std::string uri, std::optional<std::string> body, std::any userData) {
  auto request = std::make_unique<Request>();
  request->serial_id = next_serial_id_++;
  request->uri = std::move(uri);
  request->post_body = std::move(body);
  request->user_data = std::move(userData);
  const int serial_id = request->serial_id;
  waiting_.push_back(std::move(request));
  return serial_id;
}

bool WebRequestComponent::RemoveWebRequest(int serialId) {
  const auto waiting = std::find_if(waiting_.begin(), waiting_.end(), [serialId](const auto& request) {
    return request->serial_id == serialId;
  });
  if (waiting != waiting_.end()) {
    waiting_.erase(waiting);
    return true;
  }
  const auto running = std::find_if(running_.begin(), running_.end(), [serialId](const auto& transfer) {
    return transfer->GetRequest().serial_id == serialId;
  });
  if (running == running_.end()) {
    return false;
  }
  multi_->Remove(**running);
  running_.erase(running);
  return true;
}

void WebRequestComponent::RemoveAllWebRequests() {
  waiting_.clear();
  for (auto& transfer : running_) {
    multi_->Remove(*transfer);
  }
  running_.clear();
}

int WebRequestComponent::WorkingTaskCount() const noexcept {
  return static_cast<int>(running_.size());
}

void WebRequestComponent::Update() {
  auto* component = GetGameObject().GetComponent<EventComponent>();
  if (component == nullptr) {
    return;
  }
  EventPool& events = component->Pool();
  StartWaiting(events);
  if (running_.empty()) {
    return;
  }
  for (const CurlMulti::Finished& finished : multi_->Perform()) {
    Finish(events, static_cast<Transfer&>(*finished.transfer), finished.result);
  }
  // Requests that ended make room for waiting ones at once.
  StartWaiting(events);
}

void WebRequestComponent::StartWaiting(EventPool& events) {
  while (!waiting_.empty() && static_cast<int>(running_.size()) < settings_.parallel_transfers) {
    std::unique_ptr<Request> request = std::move(waiting_.front());
    waiting_.pop_front();
    const int serial_id = request->serial_id;
    const std::string uri = request->uri;
    std::any user_data = request->user_data;
    std::unique_ptr<Transfer> transfer;
    try {
      transfer = std::make_unique<Transfer>(std::move(request), settings_, max_reply_length_);
      multi_->Add(*transfer);
    } catch (const std::exception& error) {
      RaiseFailure(events, serial_id, uri, error.what(), std::move(user_data));
      continue;
    }
    running_.push_back(std::move(transfer));
    auto record = ReferencePool::Acquire<WebRequestStartEventArgs>();
    record->SerialId = serial_id;
    record->WebRequestUri = uri;
    record->UserData = std::move(user_data);
    events.Fire(std::any(), std::move(record));
  }
}

void WebRequestComponent::Finish(EventPool& events, Transfer& transfer, int result) {
  std::unique_ptr<Transfer> done = TakeRunning(running_, transfer);
  if (!done) {
    return;
  }
  Request& request = done->GetRequest();
  const auto code = static_cast<CURLcode>(result);
  const auto status = done->Headers().Status();
  std::string failure;
  if (!done->Refusal().empty()) {
    failure = done->Refusal();
  } else if (code != CURLE_OK) {
    failure = done->ErrorText(code);
  } else if (!status || !IsSuccessStatus(*status)) {
    failure = done->StatusText();
  }
  if (!failure.empty()) {
    RaiseFailure(events, request.serial_id, request.uri, std::move(failure), std::move(request.user_data));
    return;
  }
  auto record = ReferencePool::Acquire<WebRequestSuccessEventArgs>();
  record->SerialId = request.serial_id;
  record->WebRequestUri = request.uri;
  record->WebResponseBytes = std::move(done->Body());
  record->UserData = std::move(request.user_data);
  events.Fire(std::any(), std::move(record));
}

void WebRequestComponent::OnShutdown() {
  RemoveAllWebRequests();
}

}  // namespace framework

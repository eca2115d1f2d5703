/*
 * Carries out http and https transfers on libcurl. Each transfer sets up its easy handle in the
 * constructor, naming itself as the data pointer of its callbacks, and repeated Perform calls
 * drive it once it is added to a multi handle. Header and body bytes reach the object through
 * static thunks, while a check before each request tracks whether the redirect chain has used
 * https. When libcurl reports the end, Perform finds the object again through the handle's private
 * pointer, detaches it and returns it with its result, which ErrorText can turn into a message.
 */
#include "platform/framework/curl_transfer.hpp"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <stdexcept>

#include "platform/framework/log.hpp"

namespace framework {

namespace {

void InitializeCurlOnce() {
  static std::once_flag once;
  // If the lambda throws, call_once does not count as done, so a later caller tries again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw std::runtime_error("libcurl cannot be initialized");
    }
  });
}

// The scheme of URI in lower case, or empty when it has none.
std::string SchemeOf(std::string_view uri) {
  const std::size_t end = uri.find("://");
  if (end == std::string_view::npos) {
    return {};
  }
  std::string scheme(uri.substr(0, end));
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return scheme;
}

// Adds the extra CA file to the store libcurl already filled from the system.
CURLcode AddCaFile(CURL*, void* ssl_context, void* path) {
  // The store still belongs to the context, so it is not freed here. A result other than CURLE_OK
  // makes libcurl fail the connection.
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
  if (store == nullptr || X509_STORE_load_file(store, static_cast<const char*>(path)) != 1) {
    return CURLE_SSL_CACERT_BADFILE;
  }
  return CURLE_OK;
}

// curl_easy_setopt is variadic and converts nothing, so Value must be exactly the type the option
// reads: hence the 1L literals and void* casts at the calls.
template <class Value>
void Set(CURL* handle, CURLoption option, Value value) {
  if (curl_easy_setopt(handle, option, value) != CURLE_OK) {
    throw std::runtime_error("libcurl refused a transfer option");
  }
}

// Rounds up so that a tiny positive timeout does not become 0, which libcurl takes as its default
// or as no limit: 0.0004 s gives 1 ms.
long Milliseconds(double seconds) {
  return seconds > 0 ? static_cast<long>(std::ceil(seconds * 1000.0)) : 0;
}

}  // namespace

CurlTransfer::CurlTransfer(const std::string& uri, const WebTransferSettings& settings, Deadline deadline)
    : uri_(uri), ca_file_(settings.ca_file.string()) {
  const std::string scheme = SchemeOf(uri);
  if (scheme != "http" && scheme != "https") {
    throw std::invalid_argument("only http and https are supported, refused '" + uri + "'");
  }
  const bool plain = scheme == "http";
  if (plain && !settings.allow_plain_http) {
    throw std::invalid_argument("plain http is not allowed (webRequest.allowPlainHttp), refused '" + uri +
                                "'");
  }
  if (plain) {
    Log::Warning("plain http (not encrypted) to '" + uri + "'");
  }
  InitializeCurlOnce();
  handle_ = curl_easy_init();
  if (handle_ == nullptr) {
    throw std::bad_alloc();
  }
  // A constructor that throws gets no destructor call, so the catch has to release the handle.
  try {
    Set(handle_, CURLOPT_PRIVATE, static_cast<void*>(this));
    Set(handle_, CURLOPT_URL, uri_.c_str());
    Set(handle_, CURLOPT_PROTOCOLS_STR, settings.allow_plain_http ? "http,https" : "https");
    // A redirect never leaves https for plain http.
    Set(handle_, CURLOPT_REDIR_PROTOCOLS_STR, plain ? "http,https" : "https");
    Set(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    Set(handle_, CURLOPT_MAXREDIRS, 10L);
    Set(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    Set(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    // No store cached across transfers: the CA file in force is the one trusted.
    Set(handle_, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    if (!ca_file_.empty()) {
      Set(handle_, CURLOPT_SSL_CTX_FUNCTION, &AddCaFile);
      // libcurl keeps only the pointer and hands it to AddCaFile during TLS setup, so the path
      // lives in a member.
      Set(handle_, CURLOPT_SSL_CTX_DATA, static_cast<void*>(ca_file_.data()));
    }
    // A chain that started on plain http may reach https; it never leaves it again.
    Set(handle_, CURLOPT_PREREQFUNCTION, &BeforeRequest);
    Set(handle_, CURLOPT_PREREQDATA, static_cast<void*>(this));
    Set(handle_, CURLOPT_NOSIGNAL, 1L);
    Set(handle_, CURLOPT_ERRORBUFFER, error_);
    Set(handle_, CURLOPT_WRITEFUNCTION, &WriteThunk);
    Set(handle_, CURLOPT_WRITEDATA, static_cast<void*>(this));
    Set(handle_, CURLOPT_HEADERFUNCTION, &HeaderThunk);
    Set(handle_, CURLOPT_HEADERDATA, static_cast<void*>(this));
    const long timeout = Milliseconds(settings.timeout_seconds);
    Set(handle_, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    if (deadline == Deadline::Whole) {
      Set(handle_, CURLOPT_TIMEOUT_MS, timeout);
    } else {
      // The low-speed time is in whole seconds, rounded up: 1500 ms gives (1500 + 999) / 1000 = 2.
      // It is at least 1 because 0 would turn the check off.
      Set(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
      Set(handle_, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeout + 999) / 1000));
    }
  } catch (...) {
    curl_easy_cleanup(handle_);
    throw;
  }
}

CurlTransfer::~CurlTransfer() {
  curl_easy_cleanup(handle_);
}

// libcurl does not copy POSTFIELDS, so post_body_ must stay unchanged until the transfer ends. The
// explicit size lets the body contain zero bytes.
void CurlTransfer::SetPostBody(std::string_view body) {
  post_body_.assign(body);
  Set(handle_, CURLOPT_POST, 1L);
  Set(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body_.size()));
  Set(handle_, CURLOPT_POSTFIELDS, post_body_.data());
}

void CurlTransfer::SetRangeFrom(std::uint64_t offset) {
  range_ = std::to_string(offset) + "-";
  Set(handle_, CURLOPT_RANGE, range_.c_str());
}

std::string CurlTransfer::ErrorText(CURLcode code) const {
  // Two paths lead here: BeforeRequest aborted a chain that began on http, or the protocol list
  // refused the next hop of one that began on https.
  if (refused_down_ || (code == CURLE_UNSUPPORTED_PROTOCOL && went_secure_ && RedirectedToPlainHttp())) {
    return "a redirect from https down to plain http was refused";
  }
  return error_[0] != '\0' ? std::string(error_) : std::string(curl_easy_strerror(code));
}

bool CurlTransfer::RedirectedToPlainHttp() const {
  // A redirect the protocol list refused leaves its target as the effective URL.
  char* url = nullptr;
  return curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr &&
         SchemeOf(url) == "http";
}

std::size_t CurlTransfer::WriteThunk(char* data, std::size_t size, std::size_t count, void* self) {
  const std::size_t bytes = size * count;
  try {
    return static_cast<CurlTransfer*>(self)->OnBody(data, bytes) ? bytes : 0;
  } catch (...) {
    return 0;  // nothing may unwind through libcurl
  }
}

std::size_t CurlTransfer::HeaderThunk(char* data, std::size_t size, std::size_t count, void* self) {
  const std::size_t bytes = size * count;
  static_cast<CurlTransfer*>(self)->headers_.Add(std::string_view(data, bytes));
  return bytes;
}

// Runs once connected, before the request is sent. In a chain of http, https, http the second hop
// sets went_secure_ and the third is aborted here; the redirect protocol list would let it
// through, as it admits both schemes after a plain start.
int CurlTransfer::BeforeRequest(void* self, char*, char*, int, int) {
  auto* transfer = static_cast<CurlTransfer*>(self);
  char* scheme = nullptr;
  const bool secure = curl_easy_getinfo(transfer->handle_, CURLINFO_SCHEME, &scheme) == CURLE_OK &&
                      scheme != nullptr && ::strcasecmp(scheme, "https") == 0;
  if (secure) {
    transfer->went_secure_ = true;
  } else if (transfer->went_secure_) {
    transfer->refused_down_ = true;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

CurlMulti::CurlMulti() {
  InitializeCurlOnce();
  multi_ = curl_multi_init();
  if (multi_ == nullptr) {
    throw std::bad_alloc();
  }
}

CurlMulti::~CurlMulti() {
  curl_multi_cleanup(multi_);
}

void CurlMulti::Add(CurlTransfer& transfer) {
  if (curl_multi_add_handle(multi_, transfer.Handle()) != CURLM_OK) {
    throw std::runtime_error("libcurl cannot start the transfer of '" + transfer.Uri() + "'");
  }
}

void CurlMulti::Remove(CurlTransfer& transfer) noexcept {
  curl_multi_remove_handle(multi_, transfer.Handle());
}

std::vector<CurlMulti::Finished> CurlMulti::Perform() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  std::vector<Finished> finished;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) {
      continue;
    }
    void* owner = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
    // Copied out before the removal, because the message does not survive
    // curl_multi_remove_handle.
    const CURLcode result = message->data.result;
    curl_multi_remove_handle(multi_, message->easy_handle);
    finished.push_back({static_cast<CurlTransfer*>(owner), result});
  }
  return finished;
}

void CurlMulti::Wait(int timeout_ms) {
  curl_multi_poll(multi_, nullptr, 0, timeout_ms, nullptr);
}

}  // namespace framework

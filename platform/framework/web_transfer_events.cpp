#include "platform/framework/download_events.hpp"
#include "platform/framework/web_request_events.hpp"

namespace framework {

void WebRequestStartEventArgs::Clear() {
  SerialId = 0;
  WebRequestUri.clear();
  UserData.reset();
}

void WebRequestSuccessEventArgs::Clear() {
  SerialId = 0;
  WebRequestUri.clear();
  base::Bytes().swap(WebResponseBytes);  // a pooled record keeps no large body
  UserData.reset();
}

void WebRequestFailureEventArgs::Clear() {
  SerialId = 0;
  WebRequestUri.clear();
  ErrorMessage.clear();
  UserData.reset();
}

void DownloadEventArgs::Clear() {
  SerialId = 0;
  DownloadPath.clear();
  DownloadUri.clear();
  CurrentLength = 0;
  UserData.reset();
}

void DownloadFailureEventArgs::Clear() {
  DownloadEventArgs::Clear();
  ErrorMessage.clear();
}

}  // namespace framework

/*
 * Resets update event records to their member defaults; the failure record first clears the shared
 * fields through its base class.
 */
#include "platform/framework/resource_update_events.hpp"

namespace framework {

void ResourceUpdateEventArgs::Clear() {
  Name.clear();
  DownloadPath.clear();
  DownloadUri.clear();
  CurrentLength = 0;
  ZipLength = 0;
  Length = 0;
}

void ResourceUpdateFailureEventArgs::Clear() {
  ResourceUpdateEventArgs::Clear();
  RetryCount = 0;
  TotalRetryCount = 0;
  ErrorMessage.clear();
}

}  // namespace framework

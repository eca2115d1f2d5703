#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/game_event_args.hpp"

namespace framework {

// What the four resource update events share: the resource's name (with its
// variant, "<name>.<variant>", for a variant resource), where its pack is
// installed and where it is downloaded from.
class ResourceUpdateEventArgs : public GameEventArgs {
 public:
  void Clear() override;

  std::string Name;
  std::string DownloadPath;
  std::string DownloadUri;
  std::int64_t CurrentLength = 0;  // bytes of the download so far
  std::int32_t ZipLength = 0;       // the compressed length of the pack
  std::int32_t Length = 0;          // the installed length of the pack
};

// A pack's download went out (also again after a failure that is retried).
class ResourceUpdateStartEventArgs final : public ResourceUpdateEventArgs {
 public:
  static int EventId() { return EventIdOf<ResourceUpdateStartEventArgs>(); }
  int Id() const override { return EventId(); }
};

// Bytes of a pack's download arrived.
class ResourceUpdateChangedEventArgs final : public ResourceUpdateEventArgs {
 public:
  static int EventId() { return EventIdOf<ResourceUpdateChangedEventArgs>(); }
  int Id() const override { return EventId(); }
};

// The pack was checked twice and is installed.
class ResourceUpdateSuccessEventArgs final : public ResourceUpdateEventArgs {
 public:
  static int EventId() { return EventIdOf<ResourceUpdateSuccessEventArgs>(); }
  int Id() const override { return EventId(); }
};

// The download failed or its pack failed a check. RetryCount counts the
// failures of this resource in this update; below TotalRetryCount it is
// downloaded again.
class ResourceUpdateFailureEventArgs final : public ResourceUpdateEventArgs {
 public:
  static int EventId() { return EventIdOf<ResourceUpdateFailureEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  int RetryCount = 0;
  int TotalRetryCount = 0;
  std::string ErrorMessage;
};

}  // namespace framework

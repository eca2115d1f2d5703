#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "platform/framework/game_event_args.hpp"

namespace framework {

// What the four download events share. DownloadPath is the final path;
// CurrentLength the bytes of the file so far (the partial file's while it
// runs).
class DownloadEventArgs : public GameEventArgs {
 public:
  void Clear() override;

  int SerialId = 0;
  std::string DownloadPath;
  std::string DownloadUri;
  std::int64_t CurrentLength = 0;
  std::any UserData;
};

// The transfer went out (resuming from CurrentLength when that is not 0).
class DownloadStartEventArgs final : public DownloadEventArgs {
 public:
  static int EventId() { return EventIdOf<DownloadStartEventArgs>(); }
  int Id() const override { return EventId(); }
};

// Bytes arrived since the last frame; at most one per download and frame.
// One with CurrentLength 0 tells that the download started over (no second
// start event comes).
class DownloadUpdateEventArgs final : public DownloadEventArgs {
 public:
  static int EventId() { return EventIdOf<DownloadUpdateEventArgs>(); }
  int Id() const override { return EventId(); }
};

// The file is complete, synced and under its final name.
class DownloadSuccessEventArgs final : public DownloadEventArgs {
 public:
  static int EventId() { return EventIdOf<DownloadSuccessEventArgs>(); }
  int Id() const override { return EventId(); }
};

// Nothing is under the final name; what was received stays in the partial
// file for a later resume unless the error message says it was discarded.
class DownloadFailureEventArgs final : public DownloadEventArgs {
 public:
  static int EventId() { return EventIdOf<DownloadFailureEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  std::string ErrorMessage;
};

}  // namespace framework

#pragma once

#include <any>
#include <string>

#include "platform/base/bytes.hpp"
#include "platform/framework/game_event_args.hpp"

namespace framework {

// Fired when a web request leaves the queue and goes out.
class WebRequestStartEventArgs final : public GameEventArgs {
 public:
  static int EventId() { return EventIdOf<WebRequestStartEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  int SerialId = 0;
  std::string WebRequestUri;
  std::any UserData;
};

// A 2xx reply, with its body.
class WebRequestSuccessEventArgs final : public GameEventArgs {
 public:
  static int EventId() { return EventIdOf<WebRequestSuccessEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  const base::Bytes& GetWebResponseBytes() const noexcept { return WebResponseBytes; }

  int SerialId = 0;
  std::string WebRequestUri;
  base::Bytes WebResponseBytes;
  std::any UserData;
};

// Anything else: a refused URI, a network error, a timeout, a status outside
// 2xx, a body over the limit.
class WebRequestFailureEventArgs final : public GameEventArgs {
 public:
  static int EventId() { return EventIdOf<WebRequestFailureEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  int SerialId = 0;
  std::string WebRequestUri;
  std::string ErrorMessage;
  std::any UserData;
};

}  // namespace framework

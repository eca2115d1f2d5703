#pragma once

#include <cstddef>
#include <filesystem>

namespace framework {

// What the web request manager and the downloader share, from the project
// file's `webRequest` section and `tls.caFile`.
struct WebTransferSettings {
  // A web request must finish within this; a download may take longer but
  // fails once it connects slower than this or receives nothing for this long.
  double timeout_seconds = 30.0;
  // Transfers of each manager running at once; the others wait in order.
  int parallel_transfers = 4;
  // Plain http is refused unless allowed (loopback servers, tests); each use
  // is logged as a warning.
  bool allow_plain_http = false;
  // An extra certificate authority (PEM) trusted beside the system's store.
  std::filesystem::path ca_file;
};

// The longest reply body a web request keeps in memory; a longer one fails.
inline constexpr std::size_t kDefaultMaxReplyLength = 64u * 1024u * 1024u;

}  // namespace framework

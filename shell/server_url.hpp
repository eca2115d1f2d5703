#pragma once

#include <string>
#include <string_view>

namespace Brem {

// Why a URL the server sent (a redirect host, an update page) may not be used:
// the empty text when it is https, or http with ALLOW_PLAIN_HTTP (the
// project's resource.allowPlainHttp), names a host and holds no control
// character.
std::string ServerUrlFault(std::string_view url, bool allow_plain_http);

}  // namespace Brem

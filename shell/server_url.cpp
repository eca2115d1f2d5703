#include "shell/server_url.hpp"

#include <algorithm>

namespace Brem {

std::string ServerUrlFault(std::string_view url, bool allow_plain_http) {
  const auto control = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  };
  if (std::ranges::any_of(url, control)) {
    return "the URL holds a control character";
  }
  std::string_view rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("http://")) {
    if (!allow_plain_http) {
      return "the URL \"" + std::string(url) + "\" must be https (plain http needs resource.allowPlainHttp)";
    }
    rest = url.substr(7);
  } else {
    return "the URL \"" + std::string(url) + "\" is not http(s)";
  }
  if (rest.empty() || rest.front() == '/') {
    return "the URL \"" + std::string(url) + "\" names no host";
  }
  return {};
}

}  // namespace Brem

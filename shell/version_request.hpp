#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/application.hpp"
#include "platform/framework/web_form.hpp"

namespace Brem {

// Everything the version request tells the service, gathered by the caller.
struct VersionRequestInputs {
  engine::ApplicationFacts facts;
  std::string language;       // the current language's enumeration name
  std::string resource_name;  // the test resource name if stored, else the build's
  std::string platform_folder;
  std::string game_version;
  std::string channel;
  std::string sub_channel;
};

// The path appended to the service host.
inline constexpr std::string_view kVersionRequestPath = "/game/resources/app";

// The request's fields in the order they are sent, values unescaped.
std::vector<std::pair<std::string, std::string>> VersionRequestFields(const VersionRequestInputs& inputs);

// The form posted: every value URI-escaped, then form-encoded by the form.
framework::WWWForm VersionRequestForm(const VersionRequestInputs& inputs);

}  // namespace Brem

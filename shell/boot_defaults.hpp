#pragma once

#include <string>

#include "platform/engine/application.hpp"
#include "shell/build_info.hpp"

namespace Brem {

// What the boot chain uses when the project names no build info: the
// application's version, internal version 0, the product name as the
// resource name.
BuildInfo DefaultBuildInfo(const engine::ApplicationConfig& application);

// The default dictionary of a project that names none: every key the boot
// chain and the boot forms look up, in English, under each language the
// launch can choose.
const std::string& DefaultDictionaryXml();

}  // namespace Brem

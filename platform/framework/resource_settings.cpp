/*
 * Reads the project file's resource settings and refuses values the resource manager could not
 * work with. The defaults passed along mean package mode, no variant, no update prefix and no key.
 * The plain http switch is read before the prefix URI, because it decides which schemes that URI
 * may have.
 */
#include "platform/framework/resource_settings.hpp"

#include <stdexcept>

#include "platform/framework/project_file.hpp"
#include "platform/framework/resource_component.hpp"

namespace framework {

void CheckUpdateUri(std::string_view uri, bool allow_plain_http) {
  if (uri.starts_with("https://") || (allow_plain_http && uri.starts_with("http://"))) {
    return;
  }
  throw std::runtime_error("update URI \"" + std::string(uri) + "\" must be https" +
                           (allow_plain_http ? " or http" : " (plain http needs resource.allowPlainHttp)"));
}

ResourceSettings ReadResourceSettings(const ProjectFile& project, ResourceMode& mode, std::string& variant) {
  const std::string mode_name = project.GetString("resource", "mode", "Package");
  if (mode_name == "Package") {
    mode = ResourceMode::Package;
  } else if (mode_name == "Updatable") {
    mode = ResourceMode::Updatable;
  } else if (mode_name == "UpdatableWhilePlaying") {
    mode = ResourceMode::UpdatableWhilePlaying;
  } else {
    throw std::runtime_error("resource.mode \"" + mode_name +
                             "\" is not Package, Updatable or UpdatableWhilePlaying");
  }
  variant = project.GetString("resource", "variant", "");
  ResourceSettings settings;
  settings.allow_plain_http = project.GetBool("resource", "allowPlainHttp", false);
  settings.update_prefix_uri = project.GetString("resource", "updatePrefixUri", "");
  // An empty prefix is accepted here; the operations that download check it again before they
  // start.
  if (!settings.update_prefix_uri.empty()) {
    CheckUpdateUri(settings.update_prefix_uri, settings.allow_plain_http);
  }
  const std::int64_t retries = project.GetInteger("resource", "updateRetryCount", settings.update_retry_count);
  // Tested as a 64-bit number, before the cast to int could cut a large value down into the range.
  if (retries < 1 || retries > 100) {
    throw std::runtime_error("resource.updateRetryCount must be from 1 to 100");
  }
  settings.update_retry_count = static_cast<int>(retries);
  settings.version_list_key = project.GetPath("resource", "versionListKey", {});
  // An empty path leaves the signature step out; a set one must name a regular file already now,
  // not at the first update.
  if (!settings.version_list_key.empty() && !std::filesystem::is_regular_file(settings.version_list_key)) {
    throw std::runtime_error("resource.versionListKey names no file: " + settings.version_list_key.string());
  }
  return settings;
}

}  // namespace framework

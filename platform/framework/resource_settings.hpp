#pragma once

#include <filesystem>
#include <string>

namespace framework {

class ProjectFile;
enum class ResourceMode;

// The project file's "resource" section.
struct ResourceSettings {
  std::string update_prefix_uri;
  int update_retry_count = 3;  // tries of one pack in one update
  // A PEM Ed25519 public key: downloaded version lists must be signed by it.
  std::filesystem::path version_list_key;
  bool allow_plain_http = false;
};

// Reads "resource.mode" into MODE, "resource.variant" into VARIANT and the
// rest into the settings. Throws std::runtime_error naming the member for an
// unknown mode, a retry count outside 1 to 100, a key that names no file, or
// an update prefix URI that is neither https nor (when allowed) http.
ResourceSettings ReadResourceSettings(const ProjectFile& project, ResourceMode& mode, std::string& variant);

// Throws std::runtime_error unless URI is https, or http with ALLOW_PLAIN_HTTP.
void CheckUpdateUri(std::string_view uri, bool allow_plain_http);

}  // namespace framework

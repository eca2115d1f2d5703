#include <system_error>

#include "app/brempack_command.hpp"
#include "net/crypt_error.hpp"
#include "platform/framework/project_file.hpp"

namespace brempack {

Brem::CryptSettings LoadCryptSettings(const KeySource& source) {
  if (source.project && source.key_file) {
    throw UsageError("give --project or --key-file, not both");
  }
  if (source.project) {
    const auto project = framework::ProjectFile::Load(*source.project);
    return Brem::CryptSettings::FromJson(project.Section(Brem::CryptSettings::kSection));
  }
  if (source.key_file) {
    return Brem::CryptSettings::FromKeyFile(*source.key_file);
  }
  return Brem::CryptSettings::FromEnvironment();
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  // equivalent needs existing files; an output still to be created gives false without asking it.
  if (std::filesystem::exists(b, error)) {
    return std::filesystem::equivalent(a, b, error);
  }
  return false;
}

}  // namespace brempack

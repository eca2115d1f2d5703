#include <iostream>
#include <system_error>

#include "app/brempack_command.hpp"
#include "net/crypt_error.hpp"
#include "platform/base/files.hpp"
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

void WriteOutput(const std::filesystem::path& path, std::string_view bytes, base::Permissions permissions) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  if (!std::filesystem::is_directory(folder)) {
    throw std::runtime_error("output folder " + folder.string() + " does not exist");
  }
  // A bundle can be hundreds of megabytes: a killed run must not leave it for good.
  if (const std::size_t removed = base::RemoveStaleTemporaryFiles(folder)) {
    std::cout << "removed " << removed << " temporary files of ended processes from " << folder.string()
              << "\n";
  }
  base::WriteFileAtomically(path, bytes, permissions);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  if (std::filesystem::exists(b, error)) {
    return std::filesystem::equivalent(a, b, error);
  }
  return false;
}

}  // namespace brempack

#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "net/crypt_settings.hpp"

namespace brempack {

// A mistake on the command line: printed with the usage, exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One subcommand: runs with the arguments after its name and returns the exit
// status; raises UsageError or any std::exception (printed, status 1).
struct Command {
  std::string_view name;
  std::string_view usage;
  std::string_view summary;
  int (*run)(std::span<const std::string_view> args);
};

int RunSeal(std::span<const std::string_view> args);
int RunOpen(std::span<const std::string_view> args);
int RunBundle(std::span<const std::string_view> args);
int RunList(std::span<const std::string_view> args);
int RunResources(std::span<const std::string_view> args);

// Where the key material comes from: the "crypt" object of a project file
// (PATH is the project folder or its project.json), a key file, or else the
// environment over the built-in defaults. Keys never come from the command
// line itself and are never printed.
struct KeySource {
  std::optional<std::filesystem::path> project;
  std::optional<std::filesystem::path> key_file;
};
Brem::CryptSettings LoadCryptSettings(const KeySource& source);

// Whether two paths name the same file (the second need not exist).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace brempack

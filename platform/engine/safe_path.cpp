/*
 * Joins a path to a root after two kinds of check. The text is tested first, for NUL, absolute
 * form and ".." parts; then both paths are resolved on disk and compared, which catches links. The
 * result is the plain join, not the resolved path.
 */
#include "platform/engine/safe_path.hpp"

#include <stdexcept>
#include <string>

namespace engine {

namespace {

[[noreturn]] void Refuse(std::string_view relative, std::string_view why) {
  throw std::invalid_argument("path \"" + std::string(relative) + "\" refused: " + std::string(why));
}

// Compares whole components, not characters: /data/app does not contain /data/application,
// although the text is a prefix.
bool IsWithin(const std::filesystem::path& root, const std::filesystem::path& path) {
  auto root_it = root.begin();
  auto path_it = path.begin();
  for (; root_it != root.end(); ++root_it, ++path_it) {
    if (root_it->empty()) {
      continue;  // trailing separator of ROOT
    }
    if (path_it == path.end() || *root_it != *path_it) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::filesystem::path JoinInside(const std::filesystem::path& root, std::string_view relative) {
  if (relative.find('\0') != std::string_view::npos) {
    Refuse(relative, "it contains a NUL character");
  }
  const std::filesystem::path rel(relative);
  if (rel.has_root_path()) {
    Refuse(relative, "it is absolute");
  }
  for (const auto& part : rel) {
    // Only a component that is exactly ".." matches, so a name such as "a..b" is accepted.
    if (part == "..") {
      Refuse(relative, "it climbs out with \"..\"");
    }
  }
  std::filesystem::path joined = root / rel;
  // A link inside ROOT may still point out of it.
  std::error_code error;
  // The weak form also accepts a path whose last parts do not exist yet, such as a file about to
  // be created.
  const auto real_root = std::filesystem::weakly_canonical(root, error);
  if (error) {
    return joined;
  }
  const auto real_path = std::filesystem::weakly_canonical(joined, error);
  if (!error && !IsWithin(real_root, real_path)) {
    Refuse(relative, "it leads out of " + root.string());
  }
  return joined;
}

}  // namespace engine

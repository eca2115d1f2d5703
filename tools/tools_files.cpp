/*
 * Walks folders by wildcard and probes whether a folder can be written to. The walk first collects
 * matching paths and then hands them to the action, while the probe creates a randomly named file
 * and deletes it again.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "tools/tools.hpp"

namespace Brem {

namespace {

bool WildcardMatch(std::string_view name, std::string_view pattern) {
  // Iterative matching with one backtrack point for the last "*".
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last "*" takes one more character and matching restarts behind it. With
      // "*ab" and "aab", the second "a" fails against "b", so the star takes the first "a" and
      // "ab" then matches.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  // The name is used up, so only stars, which can match nothing, may remain: "a" fits "a*" but not
  // "a?".
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

std::string RandomFileName() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  // The array has 37 elements with its terminating zero; the bounds are inclusive, so 35 is the
  // last real character.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string name;
  for (int i = 0; i < 12; ++i) {
    name.push_back(i == 8 ? '.' : kAlphabet[pick(random)]);
  }
  return name;
}

}  // namespace

void Tools::WalkDirectory(const std::string& dirpath, std::string_view suffix,
                          const std::function<bool(const std::string&)>& action) {
  // The whole list is taken first, as a snapshot: actions may add or remove
  // files without disturbing the walk.
  std::vector<std::string> paths;
  try {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dirpath)) {
      std::error_code status_error;
      // With the error_code overload, an entry whose status cannot be read counts as not regular
      // and is skipped instead of ending the walk.
      if (entry.is_regular_file(status_error) && WildcardMatch(entry.path().filename().string(), suffix)) {
        std::string path = entry.path().string();
        std::replace(path.begin(), path.end(), '\\', '/');
        paths.push_back(std::move(path));
      }
    }
  } catch (const std::filesystem::filesystem_error& error) {
    const std::string folder = error.path1().empty() ? dirpath : error.path1().string();
    throw std::runtime_error("WalkDirectory: cannot read folder \"" + folder +
                             "\": " + error.code().message());
  }
  for (const std::string& path : paths) {
    if (action(path)) {
      return;
    }
  }
}

bool Tools::HasWriteAccessToFolder(const std::string& folderPath) {
  const std::filesystem::path probe = std::filesystem::path(folderPath) / RandomFileName();
  // The "x" mode makes fopen fail if the name already exists, so a chance collision cannot
  // truncate, and later delete, somebody's file.
  std::FILE* file = std::fopen(probe.c_str(), "w+x");
  if (file == nullptr) {
    return false;
  }
  // fputs may only fill the buffer; the flush brings out errors such as a full disk. Closing and
  // removing follow even when writing failed.
  const bool written = std::fputs("1", file) >= 0 && std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  std::error_code ignored;
  const bool removed = std::filesystem::remove(probe, ignored);
  return written && closed && removed;
}

}  // namespace Brem

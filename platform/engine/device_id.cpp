/*
 * Gives an installation a lasting identifier by keeping one line of text in a file. A stored id is
 * trimmed and checked before it is used; if it is missing or invalid, a random one is made and
 * stored. Processes that start together settle on one id through a hard link, which fails if the
 * name already exists. Storage failures end in a warning, and the caller still gets an id.
 */
#include "platform/engine/device_id.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/engine/report.hpp"

namespace engine {

namespace {

constexpr const char* kFileName = "device_id";

std::string NewDeviceId() {
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string id;
  for (int i = 0; i < 32; ++i) {
    id += "0123456789abcdef"[digit(source)];
  }
  return id;
}

// The first line of the file, without trailing spaces and carriage returns.
std::string ReadTrimmed(const std::filesystem::path& file) {
  std::string text;
  try {
    text = base::ReadFileText(file);
  } catch (const std::system_error&) {
    return {};
  }
  // Without a newline, find gives npos, which erase would reject by throwing; the minimum turns it
  // into the text's size, so nothing is erased.
  text.erase(std::min(text.find('\n'), text.size()));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

bool IsValidDeviceId(std::string_view id) noexcept {
  if (id.empty() || id.size() > 128) {
    return false;
  }
  for (char c : id) {
    bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                   c == '_' || c == '.';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

std::string LoadOrCreateDeviceId(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kFileName;
  std::error_code exists_error;
  bool present = std::filesystem::exists(file, exists_error);
  if (present) {
    std::string stored = ReadTrimmed(file);
    if (IsValidDeviceId(stored)) {
      return stored;
    }
    ReportWarning("The device id file " + file.string() + " is damaged; a new id replaces it");
  }
  std::string id = NewDeviceId();
  try {
    std::filesystem::create_directories(folder);
    // A damaged file still occupies the name, so link would fail with EEXIST; it is overwritten
    // directly instead.
    if (present) {
      base::WriteFileAtomically(file, id + "\n");
      return id;
    }
    // Write aside, then link into place: link never replaces, so the first
    // process to get there decides the id for all.
    const std::filesystem::path candidate = folder / (std::string(kFileName) + "." + id);
    base::WriteFileAtomically(candidate, id + "\n");
    int linked = ::link(candidate.c_str(), file.c_str());
    // Saved at once, because removing the candidate may change errno.
    int link_error = errno;
    std::filesystem::remove(candidate);
    if (linked != 0) {
      if (link_error != EEXIST) {
        throw std::system_error(link_error, std::generic_category(), "cannot store " + file.string());
      }
      // Another process linked first, so its id is returned and the one made here is dropped.
      std::string stored = ReadTrimmed(file);
      if (IsValidDeviceId(stored)) {
        return stored;
      }
      base::WriteFileAtomically(file, id + "\n");
    }
  } catch (const std::exception& error) {
    ReportWarning(std::string("The device id cannot be kept across runs: ") + error.what());
  }
  return id;
}

}  // namespace engine

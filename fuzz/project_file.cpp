// Project files and key files are edited by hand and copied between machines:
// any text is a boot plan (the keys of its "crypt" section included) or an
// error naming what is wrong, and any text given as a key file is keys or a
// CryptError, never a crash.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "net/crypt_error.hpp"
#include "net/crypt_settings.hpp"
#include "platform/framework/project_file.hpp"
#include "shell/boot_plan.hpp"
#include "shell/host_options.hpp"

namespace {

void ReadProject(std::string_view text) {
  try {
    const auto project = framework::ProjectFile::FromText(text, "/fuzz/project");
    Brem::PlanBoot(project, Brem::HostOptions{});
  } catch (const std::runtime_error&) {
  } catch (const std::invalid_argument&) {
    // Unknown names of platforms and reachabilities.
  }
}

// The key file is read from a path; an in-memory file keeps the fuzzer off
// the disk.
void ReadKeyFile(std::string_view text) {
  static const int file = memfd_create("key-file", 0);
  if (file < 0 || ftruncate(file, 0) != 0 ||
      pwrite(file, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    __builtin_trap();
  }
  try {
    Brem::CryptSettings::FromKeyFile("/proc/self/fd/" + std::to_string(file));
  } catch (const Brem::CryptError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadProject(text);
  ReadKeyFile(text);
  return 0;
}

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/brempack_command.hpp"
#include "app/brempack_stream.hpp"
#include "lua_host/script_bundle.hpp"
#include "net/crypt.hpp"
#include "platform/base/files.hpp"

namespace brempack {

namespace {

namespace fs = std::filesystem;

struct BundleOptions {
  fs::path folder;
  fs::path output;
  bool seal = false;
  KeySource keys;
};

BundleOptions ParseBundleOptions(std::span<const std::string_view> args) {
  BundleOptions options;
  bool have_folder = false;
  bool have_output = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Takes the argument after the option and moves i onto it, so that the loop's own ++i then
    // steps past the value.
    const auto value = [&]() -> fs::path {
      if (i + 1 >= args.size()) {
        throw UsageError(std::string(arg) + " needs a value");
      }
      return fs::path(args[++i]);
    };
    if (arg == "-o" || arg == "--output") {
      options.output = value();
      have_output = true;
    } else if (arg == "--seal") {
      options.seal = true;
    } else if (arg == "--project") {
      options.keys.project = value();
    } else if (arg == "--key-file") {
      options.keys.key_file = value();
    } else if (arg.starts_with("-")) {
      throw UsageError("unknown option " + std::string(arg));
    } else if (have_folder) {
      throw UsageError("only one DIR, please");
    } else {
      options.folder = fs::path(arg);
      have_folder = true;
    }
  }
  if (!have_folder) {
    throw UsageError("DIR is missing");
  }
  if (!have_output) {
    throw UsageError("-o FILE is missing");
  }
  // Not a UsageError: the command line is well formed, so this ends with status 1 and no usage
  // text.
  if (!fs::is_directory(options.folder)) {
    throw std::runtime_error(options.folder.string() + " is not a folder");
  }
  return options;
}

bool IsInside(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// Every *.lua file below FOLDER, by the path scripts require it under (the
// path relative to FOLDER with "/" separators, without ".lua"), sorted so the
// same folder always gives the same bundle. Directory links are not followed;
// a file link leading out of FOLDER is refused, so that nothing from outside
// the folder ends up in a bundle that ships.
std::vector<std::pair<std::string, fs::path>> FindScripts(const fs::path& folder) {
  const fs::path real_folder = fs::canonical(folder);
  std::vector<std::pair<std::string, fs::path>> scripts;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file() || it->path().extension() != ".lua") {
      continue;
    }
    if (it->is_symlink() && !IsInside(fs::canonical(it->path()), real_folder)) {
      throw std::runtime_error(it->path().string() + " is a link to a file outside " + folder.string());
    }
    std::string relative = it->path().lexically_relative(folder).generic_string();
    relative.resize(relative.size() - 4);
    scripts.emplace_back(std::move(relative), it->path());
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

}  // namespace

int RunBundle(std::span<const std::string_view> args) {
  const BundleOptions options = ParseBundleOptions(args);
  if (options.seal) {
    Brem::Crypt::Configure(LoadCryptSettings(options.keys));
  }
  const auto scripts = FindScripts(options.folder);
  AtomicOutput output(options.output);
  PieceTransfer transfer;
  std::size_t sealed = 0;
  for (const auto& [relative, path] : scripts) {
    const std::string name = "Lua/" + relative + ".lua";
    const base::ByteSpan front = transfer.Begin(path);
    // The data length is known once the data is out: the head is written
    // again then.
    const std::uint64_t head_at = output.Size();
    const base::Bytes head = Brem::ScriptBundle::RecordHead(name, 0);
    output.Write(head);
    // The loader hands ".pb" files (protocol descriptions) over unopened.
    if (options.seal && relative.find(".pb") == std::string::npos && !Brem::Crypt::IsSealed(front)) {
      Brem::Crypt::EnvelopeStream envelope(Brem::Crypt::EnvelopeStream::Body::Aes,
                                           Brem::Crypt::EnvelopeStream::Direction::Seal);
      transfer.Finish(output, &envelope);
      ++sealed;
    } else {
      transfer.Finish(output);
    }
    output.Overwrite(head_at, Brem::ScriptBundle::RecordHead(name, output.Size() - head_at - head.size()));
  }
  output.Commit();
  std::cout << "bundled " << scripts.size() << " scripts (" << sealed << " sealed) from "
            << options.folder.string() << " -> " << options.output.string() << " (" << output.Size()
            << " bytes)\n";
  return 0;
}

int RunList(std::span<const std::string_view> args) {
  if (args.size() != 1 || args[0].starts_with("-")) {
    throw UsageError("give exactly one FILE");
  }
  const fs::path file(args[0]);
  const base::Bytes bytes = base::ReadFileBytes(file);
  Brem::ScriptBundle::Table table;
  std::string failure;
  try {
    Brem::ScriptBundle::Read(bytes, table);
  } catch (const std::runtime_error& error) {
    failure = error.what();
  }
  for (const auto& [name, data] : table) {
    if (!data) {
      std::cout << name << "\t(no bytes)\n";
    } else {
      std::cout << name << "\t" << data->size() << " bytes"
                << (Brem::Crypt::IsSealed(*data) ? ", sealed" : "") << "\n";
    }
  }
  if (!failure.empty()) {
    throw std::runtime_error(failure);
  }
  return 0;
}

}  // namespace brempack

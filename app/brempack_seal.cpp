#include <iostream>

#include "app/brempack_command.hpp"
#include "net/crypt.hpp"
#include "platform/base/files.hpp"
#include "platform/base/text_encoding.hpp"

namespace brempack {

namespace {

struct EnvelopeOptions {
  std::filesystem::path input;
  std::filesystem::path output;
  bool in_place = false;
  bool xor_form = false;
  KeySource keys;
};

EnvelopeOptions ParseEnvelopeOptions(std::span<const std::string_view> args) {
  EnvelopeOptions options;
  std::optional<std::filesystem::path> output;
  bool have_input = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const auto value = [&]() -> std::filesystem::path {
      if (i + 1 >= args.size()) {
        throw UsageError(std::string(arg) + " needs a value");
      }
      return std::filesystem::path(args[++i]);
    };
    if (arg == "-o" || arg == "--output") {
      output = value();
    } else if (arg == "--xor") {
      options.xor_form = true;
    } else if (arg == "--in-place") {
      options.in_place = true;
    } else if (arg == "--project") {
      options.keys.project = value();
    } else if (arg == "--key-file") {
      options.keys.key_file = value();
    } else if (arg.starts_with("-") && arg != "-") {
      throw UsageError("unknown option " + std::string(arg));
    } else if (have_input) {
      throw UsageError("only one FILE, please");
    } else {
      options.input = std::filesystem::path(arg);
      have_input = true;
    }
  }
  if (!have_input) {
    throw UsageError("FILE is missing");
  }
  if (!output && !options.in_place) {
    throw UsageError("give -o OUT, or --in-place to replace FILE");
  }
  options.output = output.value_or(options.input);
  if (!options.in_place && SameFile(options.input, options.output)) {
    throw UsageError("OUT is FILE itself; add --in-place to replace it");
  }
  return options;
}

int Transform(std::span<const std::string_view> args, bool seal) {
  const EnvelopeOptions options = ParseEnvelopeOptions(args);
  Brem::Crypt::Configure(LoadCryptSettings(options.keys));
  base::Bytes bytes = base::ReadFileBytes(options.input);
  if (seal && Brem::Crypt::IsSealed(bytes)) {
    throw std::runtime_error(options.input.string() + " is already sealed");
  }
  if (!seal && !Brem::Crypt::IsSealed(bytes)) {
    throw std::runtime_error(options.input.string() + " is not sealed (no envelope header)");
  }
  base::Bytes result;
  if (options.xor_form) {
    result =
        seal ? Brem::Crypt::EncryptLuaScripts2(bytes) : Brem::Crypt::DecryptLuaScripts2(std::move(bytes));
  } else {
    result = seal ? Brem::Crypt::EncryptLuaScripts(std::move(bytes))
                  : Brem::Crypt::DecryptLuaScripts(std::move(bytes));
  }
  if (options.in_place && SameFile(options.input, options.output)) {
    // The file itself is replaced, not a link leading to it, and it stays as
    // it was to others: its mode, owner and group.
    const std::filesystem::path target = std::filesystem::canonical(options.input);
    WriteOutput(target, base::BytesString(result), base::Permissions::KeepExisting);
    std::cout << (seal ? "sealed " : "opened ") << target.string() << " in place (" << result.size()
              << " bytes)\n";
    return 0;
  }
  WriteOutput(options.output, base::BytesString(result));
  std::cout << (seal ? "sealed " : "opened ") << options.input.string() << " -> " << options.output.string()
            << " (" << result.size() << " bytes)\n";
  return 0;
}

}  // namespace

int RunSeal(std::span<const std::string_view> args) {
  return Transform(args, true);
}

int RunOpen(std::span<const std::string_view> args) {
  return Transform(args, false);
}

}  // namespace brempack

#include <iostream>

#include "app/brempack_command.hpp"
#include "app/brempack_stream.hpp"
#include "net/crypt.hpp"
#include "platform/base/files.hpp"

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
  using Envelope = Brem::Crypt::EnvelopeStream;
  const EnvelopeOptions options = ParseEnvelopeOptions(args);
  Brem::Crypt::Configure(LoadCryptSettings(options.keys));
  PieceTransfer transfer;
  const base::ByteSpan front = transfer.Begin(options.input);
  if (seal && Brem::Crypt::IsSealed(front)) {
    throw std::runtime_error(options.input.string() + " is already sealed");
  }
  if (!seal && !Brem::Crypt::IsSealed(front)) {
    throw std::runtime_error(options.input.string() + " is not sealed (no envelope header)");
  }
  Envelope envelope(options.xor_form ? Envelope::Body::Xor : Envelope::Body::Aes,
                    seal ? Envelope::Direction::Seal : Envelope::Direction::Open);
  // In place, the file itself is replaced, not a link leading to it, and it
  // stays as it was to others: its mode, owner and group.
  const bool in_place = options.in_place && SameFile(options.input, options.output);
  const std::filesystem::path target = in_place ? std::filesystem::canonical(options.input) : options.output;
  AtomicOutput output(target, in_place ? base::Permissions::KeepExisting : base::Permissions::Private);
  transfer.Finish(output, &envelope);
  output.Commit();
  std::cout << (seal ? "sealed " : "opened ");
  if (in_place) {
    std::cout << target.string() << " in place (" << output.Size() << " bytes)\n";
  } else {
    std::cout << options.input.string() << " -> " << options.output.string() << " (" << output.Size()
              << " bytes)\n";
  }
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

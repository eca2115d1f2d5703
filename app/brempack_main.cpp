// brempack: the build pipeline's tool for sealed scripts and script bundles.
#include <exception>
#include <iostream>
#include <vector>

#include "app/brempack_command.hpp"

namespace {

constexpr brempack::Command kCommands[] = {
    {"seal", "seal FILE (-o OUT | --in-place) [--xor] [--project PATH | --key-file PATH]",
     "wrap a script in the envelope (AES, or XOR with --xor)", brempack::RunSeal},
    {"open", "open FILE (-o OUT | --in-place) [--xor] [--project PATH | --key-file PATH]",
     "take a script out of its envelope", brempack::RunOpen},
    {"bundle", "bundle DIR -o FILE [--seal] [--project PATH | --key-file PATH]",
     "pack every *.lua below DIR into a script bundle (--seal: AES envelope, never for .pb paths)",
     brempack::RunBundle},
    {"list", "list FILE", "show the entries of a script bundle", brempack::RunList},
    {"resources", "resources ASSET_DIR -o OUT --version N [--variant V ...] [--group RESOURCE=GROUP ...] [--sign-key FILE]",
     "pack ASSET_DIR into resource packs, their compressed version list and a version reply template",
     brempack::RunResources},
};

void PrintUsage(std::ostream& out) {
  out << "usage: brempack COMMAND [ARGS]\n\ncommands:\n";
  for (const auto& command : kCommands) {
    out << "  " << command.usage << "\n      " << command.summary << "\n";
  }
  out << "\nKeys come from --project (its \"crypt\" object), --key-file, or the environment\n"
         "(BREM_CRYPT_GLOBAL_KEY, BREM_CRYPT_NET_MSG_KEY, BREM_CRYPT_IV); see docs/formats.md.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // The views point into argv, which outlives every subcommand.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // Running without arguments counts as a mistake: usage on stderr and status 2, against stdout
  // and 0 when help is asked for.
  if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
    PrintUsage(args.empty() ? std::cerr : std::cout);
    return args.empty() ? 2 : 0;
  }
  for (const auto& command : kCommands) {
    if (command.name != args[0]) {
      continue;
    }
    // UsageError has to be caught before its base std::exception, or command line mistakes would
    // end with status 1 and no usage line. For "list a.bundle", run gets just "a.bundle".
    try {
      return command.run(std::span(args).subspan(1));
    } catch (const brempack::UsageError& error) {
      std::cerr << "brempack " << command.name << ": " << error.what() << "\nusage: brempack "
                << command.usage << "\n";
      return 2;
    } catch (const std::exception& error) {
      std::cerr << "brempack " << command.name << ": " << error.what() << "\n";
      return 1;
    }
  }
  // Reached only if no row matched, since a match returns from inside the loop.
  std::cerr << "brempack: unknown command \"" << args[0] << "\"\n";
  PrintUsage(std::cerr);
  return 2;
}

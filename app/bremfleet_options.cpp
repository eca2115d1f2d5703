#include "app/bremfleet_options.hpp"

#include <stdexcept>

#include "platform/base/option_numbers.hpp"

namespace bremfleet {

namespace {

using base::PositiveInteger;
using base::PositiveNumber;

// Slurm reads these itself; only plain names and durations go through.
std::string SchedulerWord(const std::string& option, const std::string& text) {
  const bool plain = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789_.:-,") == std::string::npos;
  if (!plain) {
    throw std::invalid_argument(option + " takes letters, digits and _ . : - , only, not \"" + text + "\"");
  }
  return text;
}

}  // namespace

const char* FleetOptions::Usage() {
  return "usage: bremfleet run PROJECT -n N [--parallel P] [--seconds S] [common] [-- bremhost options]\n"
         "       bremfleet slurm PROJECT -n N [--partition P] [--time T] [--shared DIR] [common] [-- ...]\n"
         "       bremfleet k8s PROJECT -n N --image IMAGE [--parallel P] [common] [-- ...]\n"
         "       bremfleet report SUMMARIES -n N [--out DIR] [--fleet-id ID]\n"
         "         (merges instance-0.json .. instance-(N-1).json of SUMMARIES, such as\n"
         "         a Kubernetes job's summaries volume)\n"
         "common options:\n"
         "  --out DIR          where summaries, logs and the report go (default bremfleet-out)\n"
         "  --fleet-id ID      the fleet's id, which the clients' device ids derive from (default brem)\n"
         "  --bremhost PATH    the client program (default: bremhost beside bremfleet)\n"
         "  --help             show this text\n";
}

FleetOptions FleetOptions::Parse(const std::vector<std::string>& args) {
  FleetOptions options;
  std::size_t i = 0;
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    options.help = true;
    return options;
  }
  if (args.empty() || (args[0] != "run" && args[0] != "slurm" && args[0] != "k8s" && args[0] != "report")) {
    throw std::invalid_argument("give a command: run, slurm, k8s or report");
  }
  options.command = args[i++];
  bool have_project = false;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) {
        throw std::invalid_argument(arg + " needs a value");
      }
      return args[++i];
    };
    auto only_for = [&](const std::string& command) {
      if (options.command != command) {
        throw std::invalid_argument(arg + " is an option of bremfleet " + command);
      }
    };
    if (arg == "--") {
      options.host_options.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "-n") {
      options.count = PositiveInteger(arg, value());
    } else if (arg == "--parallel") {
      if (options.command != "run" && options.command != "k8s") {
        throw std::invalid_argument("--parallel is an option of bremfleet run and k8s");
      }
      options.parallel = PositiveInteger(arg, value());
    } else if (arg == "--seconds") {
      only_for("run");
      options.seconds = PositiveNumber(arg, value());
    } else if (arg == "--partition") {
      only_for("slurm");
      options.partition = SchedulerWord(arg, value());
    } else if (arg == "--time") {
      only_for("slurm");
      options.time = SchedulerWord(arg, value());
    } else if (arg == "--shared") {
      only_for("slurm");
      options.shared = value();
    } else if (arg == "--image") {
      only_for("k8s");
      options.image = value();
    } else if (arg == "--out") {
      options.out = value();
    } else if (arg == "--fleet-id") {
      options.fleet_id = value();
    } else if (arg == "--bremhost") {
      options.bremhost = value();
    } else if (arg.starts_with("-")) {
      throw std::invalid_argument("unknown option " + arg);
    } else if (have_project) {
      throw std::invalid_argument("more than one project given: " + options.project.string() + " and " + arg);
    } else {
      options.project = arg;
      have_project = true;
    }
  }
  if (options.help) {
    return options;
  }
  if (!have_project) {
    throw std::invalid_argument(options.command == "report" ? "give the summaries folder" : "give the project folder");
  }
  if (options.count <= 0) {
    throw std::invalid_argument("give the number of clients with -n N");
  }
  if (options.command == "k8s" && (!options.image || options.image->empty())) {
    throw std::invalid_argument("bremfleet k8s needs --image IMAGE");
  }
  if (options.fleet_id.empty() || options.out.empty()) {
    throw std::invalid_argument("--fleet-id and --out need a value");
  }
  return options;
}

}  // namespace bremfleet

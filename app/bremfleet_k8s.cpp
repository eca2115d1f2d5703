// bremfleet k8s: a Kubernetes Indexed Job of the fleet and a container build
// file for its image. Nothing is submitted; see docs/fleet.md.
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/bremfleet_commands.hpp"
#include "app/bremfleet_process.hpp"
#include "platform/base/files.hpp"

namespace bremfleet {

namespace {

using Json = nlohmann::ordered_json;

// A DNS label: lower-case letters, digits and '-'.
std::string JobName(const std::string& fleet_id) {
  // Letters are lowered and anything else outside a-z and 0-9 becomes a dash: "Run_7.A" gives
  // "bremfleet-run-7-a". Ids that differ only in such characters, like "a_b" and "a.b", share a
  // name.
  std::string name = "bremfleet-";
  for (const char c : fleet_id) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    const bool upper = c >= 'A' && c <= 'Z';
    name += keep ? c : upper ? static_cast<char>(c - 'A' + 'a') : '-';
  }
  // The prefix takes 10 of the 52 characters and leaves 42 for the id, which stays below the 63
  // that a DNS label may have.
  name = name.substr(0, 52);
  // A label must not end in a dash, and the cut can leave one there. The loop stops at the
  // prefix's letters at the latest: an empty id gives "bremfleet".
  while (name.back() == '-') {
    name.pop_back();
  }
  return name;
}

// Kubernetes expands "$(NAME)" in arguments and environment values; "$$"
// keeps a dollar as it is.
std::string Literal(const std::string& text) {
  // "$(HOME)" becomes "$$(HOME)", which Kubernetes passes on as the text "$(HOME)".
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '$') {
      out += '$';
    }
  }
  return out;
}

// The image must be set, as it is dereferenced unchecked. The JSON library turns a brace list made
// up of name and value pairs into an object, so Json::array is spelled out where a list has to
// stay one.
Json Manifest(const FleetOptions& options) {
  // The index is left out of Literal on purpose: Kubernetes fills it in for each pod, so pod 3
  // writes instance-3.json and no two indexes share a summary.
  Json args = Json::array({"/project", "--summary", "/summaries/instance-$(JOB_COMPLETION_INDEX).json",
                           "--persistent", "/persistent"});
  for (const auto& option : options.host_options) {
    args.push_back(Literal(option));
  }
  Json env = Json::array();
  for (const auto& [name, value] : ClientEnvironment(options)) {
    env.push_back({{"name", name}, {"value", Literal(value)}});
  }
  // "$(JOB_COMPLETION_INDEX)" in the arguments is expanded from the container's environment, so
  // the variable is declared there, from the annotation an Indexed Job puts on its pods.
  env.push_back({{"name", "JOB_COMPLETION_INDEX"},
                 {"valueFrom",
                  {{"fieldRef", {{"fieldPath", "metadata.annotations['batch.kubernetes.io/job-completion-index']"}}}}}});
  const Json container = {{"name", "bremhost"},
                          {"image", *options.image},
                          {"command", Json::array({"bremhost"})},
                          {"args", args},
                          {"env", env},
                          {"volumeMounts", Json::array({{{"name", "project"}, {"mountPath", "/project"}, {"readOnly", true}},
                                                        {{"name", "summaries"}, {"mountPath", "/summaries"}},
                                                        {{"name", "persistent"}, {"mountPath", "/persistent"}}})}};
  // The two claims must exist in the cluster before the job can start. The persistent folder is an
  // emptyDir and disappears with its pod.
  const Json volumes = Json::array(
      {{{"name", "project"}, {"persistentVolumeClaim", {{"claimName", "bremfleet-project"}, {"readOnly", true}}}},
       {{"name", "summaries"}, {"persistentVolumeClaim", {{"claimName", "bremfleet-summaries"}}}},
       {{"name", "persistent"}, {"emptyDir", Json::object()}}});
  // Without a parallel limit all pods run at once; 8 clients with a limit of 3 run at most 3 at a
  // time. With "Never" a failed pod is replaced by a new one, and backoffLimit bounds those
  // retries for the whole job.
  return {{"apiVersion", "batch/v1"},
          {"kind", "Job"},
          {"metadata", {{"name", JobName(options.fleet_id)}}},
          {"spec",
           {{"completionMode", "Indexed"},
            {"completions", options.count},
            {"parallelism", options.parallel.value_or(options.count)},
            {"backoffLimit", options.count},
            {"template",
             {{"spec", {{"restartPolicy", "Never"}, {"containers", Json::array({container})}, {"volumes", volumes}}}}}}}};
}

// The packages scripts/setup installs, one a line.
std::vector<std::string> SetupPackages() {
  // Asks the script itself, so the image's package list cannot drift from the setup's. The source
  // tree has to be present where this runs.
  const Finished listed = RunToEnd({std::string(BREM_SOURCE_DIR) + "/scripts/setup", "--list"});
  if (listed.status != 0) {
    throw std::runtime_error("scripts/setup --list failed");
  }
  std::vector<std::string> packages;
  std::istringstream lines(listed.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) {
      packages.push_back(line);
    }
  }
  return packages;
}

std::string ContainerFile() {
  std::ostringstream file;
  file << "# The image of a bremfleet k8s job: the host's Debian packages, then\n"
          "# bremhost built from this source tree (the build context).\n"
          "FROM debian:bookworm\n"
          "RUN apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \\\n";
  for (const auto& package : SetupPackages()) {
    // Each package line ends in a backslash, which carries the RUN command on to the cleanup
    // below.
    file << "    " << package << " \\\n";
  }
  // The cleanup belongs to the same RUN: a later one would leave the package lists in the earlier
  // image layer.
  file << "    && rm -rf /var/lib/apt/lists/*\n"
          "COPY . /src\n"
          "# A build folder copied with the tree belongs to another path.\n"
          "RUN cd /src && rm -rf build && cmake --preset release && cmake --build --preset release --target bremhost \\\n"
          "    && install -m 755 build/release/app/bremhost /usr/local/bin/bremhost\n";
  return file.str();
}

}  // namespace

int WriteKubernetesJob(const FleetOptions& options) {
  std::filesystem::create_directories(options.out);
  const auto manifest = options.out / "job.json";
  const auto container = options.out / "Containerfile";
  // The replace handler swaps invalid UTF-8, which an option could contain, for the replacement
  // character; the default would throw.
  base::WriteFileAtomically(manifest, Manifest(options).dump(2, ' ', false, Json::error_handler_t::replace) + "\n",
                            base::Permissions::Shareable);
  base::WriteFileAtomically(container, ContainerFile(), base::Permissions::Shareable);
  std::cout << "bremfleet: wrote " << manifest.string() << " and " << container.string() << "\n";
  return 0;
}

}  // namespace bremfleet

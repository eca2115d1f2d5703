/*
 * Checks how one process out of many works out which one it is, and what follows from that.
 * HostOptions::Parse turns an argument list into options, ResolveFleetPlace merges them with an
 * environment reader into an instance, a count and an id, and ApplyFleetPlace puts the outcome
 * back into the options. From there it shows up as a device id and, through PlanBoot, as the
 * persistent folder. The calls have to run in that order, since each takes the result of the one
 * before.
 */
#include "shell/fleet_place.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "platform/engine/device_id.hpp"
#include "platform/framework/project_file.hpp"
#include "shell/boot_plan.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

using Brem::FleetPlace;
using Brem::HostOptions;

// The lambda owns its map, so the reader outlives the argument it was made from. An absent name
// gives nullopt while a variable set to "" gives an empty string; the refusal test relies on that
// difference.
Brem::EnvironmentReader Environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
}

TEST(FleetPlaceTest, TheCommandLineGoesFirstThenSlurmThenKubernetes) {
  // Each source is beaten by the one before it: --instance 4 wins over SLURM_ARRAY_TASK_ID=1, and
  // without arguments Slurm's 3 wins over the Kubernetes index 5. The id falls back to "brem" only
  // once an instance is known, so the last row has a count of 3 and still no id. "007" is read as
  // decimal 7.
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::optional<std::int64_t> instance;
    std::optional<std::int64_t> count;
    std::optional<std::string> id;
  } cases[] = {
      {{}, {}, std::nullopt, std::nullopt, std::nullopt},
      {{"--instance", "0"}, {}, 0, std::nullopt, "brem"},
      {{"--instance", "007"}, {}, 7, std::nullopt, "brem"},
      {{"--instance", "4", "--fleet-count", "9", "--fleet-id", "load"},
       {{"SLURM_ARRAY_TASK_ID", "1"}, {"BREM_FLEET_COUNT", "2"}, {"BREM_FLEET_ID", "env"}},
       4, 9, "load"},
      {{}, {{"SLURM_ARRAY_TASK_ID", "3"}, {"JOB_COMPLETION_INDEX", "5"}, {"SLURM_ARRAY_TASK_COUNT", "8"}}, 3, 8,
       "brem"},
      {{}, {{"JOB_COMPLETION_INDEX", "5"}, {"BREM_FLEET_COUNT", "12"}, {"BREM_FLEET_ID", "k8s"}}, 5, 12, "k8s"},
      {{}, {{"BREM_FLEET_COUNT", "3"}, {"SLURM_ARRAY_TASK_COUNT", "8"}}, std::nullopt, 3, std::nullopt},
  };
  // The failure text prints the arguments only, so rows with an empty argument list look alike
  // there and are told apart by the expected values.
  for (const auto& c : cases) {
    const FleetPlace place = Brem::ResolveFleetPlace(HostOptions::Parse(c.args), Environment(c.env));
    EXPECT_EQ(place.instance, c.instance) << testing::PrintToString(c.args);
    EXPECT_EQ(place.count, c.count) << testing::PrintToString(c.args);
    EXPECT_EQ(place.id, c.id) << testing::PrintToString(c.args);
  }
}

TEST(FleetPlaceTest, BadInstancesCountsAndIdsAreRefused) {
  // These fail in Parse already, before an environment is looked at. An empty value is as bad as
  // an absent one, and a count has to be at least 1 while an instance may be 0.
  const std::vector<std::vector<std::string>> bad_args = {
      {"--instance", "-1"}, {"--instance", "x"}, {"--instance"}, {"--fleet-count", "0"},
      {"--fleet-id", ""},   {"--persistent", ""}, {"--summary", ""}};
  for (const auto& args : bad_args) {
    EXPECT_THROW(HostOptions::Parse(args), std::invalid_argument) << testing::PrintToString(args);
  }
  const std::vector<std::map<std::string, std::string>> bad_env = {
      {{"SLURM_ARRAY_TASK_ID", "-2"}}, {{"JOB_COMPLETION_INDEX", "3x"}}, {{"SLURM_ARRAY_TASK_ID", ""}},
      {{"BREM_FLEET_COUNT", "0"}},     {{"BREM_FLEET_ID", ""}}};
  for (const auto& env : bad_env) {
    // Default options leave the environment as the only source. Each map holds one variable, so
    // its first key names the failing case.
    EXPECT_THROW(Brem::ResolveFleetPlace({}, Environment(env)), std::invalid_argument) << env.begin()->first;
  }
}

TEST(FleetPlaceTest, DeviceIdsAreStablePerFleetAndInstanceAndAGivenOneWins) {
  const std::string id = Brem::FleetDeviceId("load", 3);
  EXPECT_EQ(id, Brem::FleetDeviceId("load", 3));
  EXPECT_TRUE(engine::IsValidDeviceId(id)) << id;
  // Near neighbours of ("load", 3): another instance, a shorter id, a longer id, and an instance
  // that merely ends in 3.
  for (const auto& other : {Brem::FleetDeviceId("load", 4), Brem::FleetDeviceId("loa", 3),
                            Brem::FleetDeviceId("load1", 2), Brem::FleetDeviceId("load", 13)}) {
    EXPECT_NE(other, id);
  }
  // Both pairs read "a12" when id and instance are simply joined, so the two parts have to be kept
  // apart in what the device id is made from.
  EXPECT_NE(Brem::FleetDeviceId("a1", 2), Brem::FleetDeviceId("a", 12));

  // ResolveFleetPlace has finished reading the options before ApplyFleetPlace changes them. The
  // derived id equals the one FleetDeviceId gives for the same pair.
  HostOptions derived = HostOptions::Parse({"--instance", "3", "--fleet-id", "load"});
  Brem::ApplyFleetPlace(Brem::ResolveFleetPlace(derived, Environment({})), derived);
  EXPECT_EQ(derived.device_id, id);
  HostOptions given = HostOptions::Parse({"--instance", "3", "--device-id", "mine"});
  Brem::ApplyFleetPlace(Brem::ResolveFleetPlace(given, Environment({})), given);
  EXPECT_EQ(given.device_id, "mine");
  HostOptions alone = HostOptions::Parse({});
  Brem::ApplyFleetPlace(Brem::ResolveFleetPlace(alone, Environment({})), alone);
  // Without an instance no device id is made up; the option stays unset.
  EXPECT_FALSE(alone.device_id.has_value());
}

TEST(FleetPlaceTest, EachInstanceHasItsOwnPersistentFolder) {
  test_support::TempFolder folder;
  folder.Write("game/project.json", R"({"application": {"persistentDataPath": "Saves"}})");
  const auto project = framework::ProjectFile::Load(folder / "game");
  // --persistent replaces the folder named by the project, and the instance folder is then added
  // to whichever was chosen: instance 7 with "runs" ends in runs/instance-7. Without an instance
  // nothing is added.
  const struct {
    std::vector<std::string> args;
    std::filesystem::path persistent;
  } cases[] = {
      {{}, folder / "game" / "Saves"},
      {{"--instance", "2"}, folder / "game" / "Saves" / "instance-2"},
      {{"--persistent", (folder / "runs").string()}, folder / "runs"},
      {{"--instance", "7", "--persistent", (folder / "runs").string()}, folder / "runs" / "instance-7"},
  };
  for (const auto& c : cases) {
    HostOptions options = HostOptions::Parse(c.args);
    Brem::ApplyFleetPlace(Brem::ResolveFleetPlace(options, Environment({})), options);
    EXPECT_EQ(Brem::PlanBoot(project, options).application.persistent_data_path, c.persistent)
        << testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace brem_test

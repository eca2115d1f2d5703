// The messages the entity and UI settings refuse their named groups with:
// both read them through one reader, each naming its own section.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/framework/entity_settings.hpp"
#include "platform/framework/ui_settings.hpp"

namespace framework_test {
namespace {

using framework::ProjectFile;

// Wraps the members in a project text, so "ui" with {"groups": {}} becomes {"format": 1, "ui":
// {"groups": {}}}, and returns the reader's message or "accepted". The project is parsed outside
// the try, so a text that is broken as a whole fails the test instead of passing for a refusal.
std::string Refusal(const std::string& section, const std::string& members) {
  const ProjectFile project =
      ProjectFile::FromText(R"({"format": 1, ")" + section + R"(": )" + members + "}", "/tmp");
  try {
    if (section == "entity") {
      framework::ReadEntitySettings(project);
    } else {
      // Any section other than "entity" is read as UI settings.
      framework::ReadUISettings(project);
    }
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "accepted";
}

TEST(GroupSettingsTest, RefusalsNameTheSectionAndTheFirstFaultOfAGroup) {
  struct Row {
    const char* section;
    const char* members;
    const char* message;
  };
  // Group indexes in the messages count from zero, so groups[1] is the second entry. An entry that
  // is no object, such as the 3, gets the same "has no name" message as an empty name.
  const Row rows[] = {
      {"entity", R"({"groups": {}})", "project file member entity.groups is not an array"},
      {"ui", R"({"groups": {}})", "project file member ui.groups is not an array"},
      {"entity", R"({"groups": [{"name": "A"}, 3]})", "project file member entity.groups[1] has no name"},
      {"ui", R"({"groups": [{"name": ""}]})", "project file member ui.groups[0] has no name"},
      {"entity", R"({"groups": [{"name": "A"}, {"name": "A"}]})",
       "project file member entity.groups[1] repeats the group name 'A'"},
      {"ui", R"({"groups": [{"name": "A"}, {"name": "B"}, {"name": "A"}]})",
       "project file member ui.groups[2] repeats the group name 'A'"},
      // A repeated group's own members are judged first.
      {"entity", R"({"groups": [{"name": "A"}, {"name": "A", "instanceCapacity": -1}]})",
       "project file member entity.groups[1].instanceCapacity is not a non-negative integer"},
      {"ui", R"({"groups": [{"name": "A"}, {"name": "A", "depth": 1.5}]})",
       "project file member ui.groups[1].depth is not an integer within -100000..100000"},
      {"ui", R"({"instanceCapacity": -1})", "project file member ui.instanceCapacity is negative"},
      {"entity", R"({"groups": [{"name": "A"}, {"name": "B"}]})", "accepted"},
  };
  for (const Row& row : rows) {
    // The left side is a std::string, so the texts are compared and not the pointers.
    EXPECT_EQ(Refusal(row.section, row.members), row.message) << row.section << " " << row.members;
  }
}

}  // namespace
}  // namespace framework_test

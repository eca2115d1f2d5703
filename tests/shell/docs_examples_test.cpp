// Every Lua example of the documentation runs against the real exports, so a
// renamed member breaks the build instead of the reader. A block whose first
// line is "-- waits for: <type>" names a type that is still to come and is
// skipped until then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/files.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

namespace fs = std::filesystem;

struct Example {
  std::string where;  // "docs/scripting.md:26"
  std::string code;
};

std::vector<Example> LuaExamples() {
  const char* source = std::getenv("BREM_SOURCE_DIR");
  const fs::path docs = fs::path(source != nullptr ? source : ".") / "docs";
  std::vector<Example> examples;
  for (const auto& entry : fs::directory_iterator(docs)) {
    if (entry.path().extension() != ".md") {
      continue;
    }
    std::istringstream text(base::ReadFileText(entry.path()));
    int number = 0;
    bool inside = false;
    Example example;
    for (std::string line; std::getline(text, line);) {
      ++number;
      if (!inside && line == "```lua") {
        inside = true;
        example = {"docs/" + entry.path().filename().string() + ":" + std::to_string(number + 1), ""};
      } else if (inside && line.starts_with("```")) {
        inside = false;
        examples.push_back(example);
      } else if (inside) {
        example.code += line + "\n";
      }
    }
  }
  return examples;
}

TEST(DocsExamplesTest, EveryLuaExampleRuns) {
  const auto examples = LuaExamples();
  ASSERT_FALSE(examples.empty());
  for (const auto& example : examples) {
    if (example.code.starts_with("-- waits for:")) {
      continue;
    }
    test_support::BootFixture boot("");
    boot.Step();
    try {
      boot.Env().DoString(example.code, example.where);
    } catch (const std::exception& error) {
      ADD_FAILURE() << example.where << ": " << error.what() << "\n" << example.code;
    }
  }
}

}  // namespace
}  // namespace brem_test

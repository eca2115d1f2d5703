/*
 * Checks that JoinInside appends a relative path to a root folder and throws std::invalid_argument
 * for absolute paths, for ".." steps that reach the root or leave it, and for links that lead
 * elsewhere.
 */
#include "platform/engine/safe_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include "tests/support/temp_folder.hpp"

namespace engine_test {
namespace {

namespace fs = std::filesystem;

class JoinInsideTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "Lua");
    fs::create_directories(outside_);
  }
  test_support::TempFolder folder_;
  fs::path root_ = folder_ / "root";
  // The name starts with the root's own name, so comparing the two paths as plain text prefixes
  // would wrongly count this folder as inside.
  fs::path outside_ = folder_ / "root_outside";
};

TEST_F(JoinInsideTest, AcceptsPathsInsideTheRoot) {
  EXPECT_EQ(engine::JoinInside(root_, "Lua/main.lua.dat"), root_ / "Lua/main.lua.dat");
  // The path comes back as written, with its "./" kept, and its target need not exist.
  EXPECT_EQ(engine::JoinInside(root_, "Lua/./a/b.lua"), root_ / "Lua/./a/b.lua");
  EXPECT_EQ(engine::JoinInside(root_, "not/yet/there.txt"), root_ / "not/yet/there.txt");
}

TEST_F(JoinInsideTest, RefusesWaysOut) {
  for (const char* path : {"/etc/passwd", "../x", "Lua/../../x", "Lua/..", ".."}) {
    EXPECT_THROW(engine::JoinInside(root_, path), std::invalid_argument) << path;
  }
  // The explicit length keeps the zero byte in the view; a plain literal would end at "a".
  EXPECT_THROW(engine::JoinInside(root_, std::string_view("a\0b", 3)), std::invalid_argument);
}

TEST_F(JoinInsideTest, RefusesALinkThatLeadsOut) {
  fs::create_directory_symlink(outside_, root_ / "Lua" / "escape");
  std::ofstream(outside_ / "secret.txt") << "x";
  EXPECT_THROW(engine::JoinInside(root_, "Lua/escape/secret.txt"), std::invalid_argument);
}

}  // namespace
}  // namespace engine_test

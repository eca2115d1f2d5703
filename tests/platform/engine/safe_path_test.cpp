/*
 * Checks that joining a relative path to a root folder gives the plain joined path when it stays
 * below the root, and throws otherwise. Real folders are made for each test, since links can only
 * be judged on disk.
 */
#include "platform/engine/safe_path.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

class JoinInsideTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("brem_safe_path_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "Lua");
    fs::create_directories(outside_ = root_.parent_path() / (root_.filename().string() + "_outside"));
  }
  void TearDown() override {
    fs::remove_all(root_);
    fs::remove_all(outside_);
  }
  fs::path root_;
  fs::path outside_;
};

TEST_F(JoinInsideTest, AcceptsPathsInsideTheRoot) {
  EXPECT_EQ(engine::JoinInside(root_, "Lua/main.lua.dat"), root_ / "Lua/main.lua.dat");
  // The result is not normalised, and the target need not exist.
  EXPECT_EQ(engine::JoinInside(root_, "Lua/./a/b.lua"), root_ / "Lua/./a/b.lua");
  EXPECT_EQ(engine::JoinInside(root_, "not/yet/there.txt"), root_ / "not/yet/there.txt");
}

TEST_F(JoinInsideTest, RefusesWaysOut) {
  // "Lua/.." leads back to the root itself and is refused too, since a path must end below it.
  for (const char* path : {"/etc/passwd", "../x", "Lua/../../x", "Lua/..", ".."}) {
    EXPECT_THROW(engine::JoinInside(root_, path), std::invalid_argument) << path;
  }
  EXPECT_THROW(engine::JoinInside(root_, std::string_view("a\0b", 3)), std::invalid_argument);
}

TEST_F(JoinInsideTest, RefusesALinkThatLeadsOut) {
  // The path has no ".." in it, so the link must be resolved to notice that it leaves the root.
  fs::create_directory_symlink(outside_, root_ / "Lua" / "escape");
  std::ofstream(outside_ / "secret.txt") << "x";
  EXPECT_THROW(engine::JoinInside(root_, "Lua/escape/secret.txt"), std::invalid_argument);
}

}  // namespace

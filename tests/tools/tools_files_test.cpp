/*
 * Checks the recursive directory walk and the folder write probe against real files on disk. The
 * fixture makes a temporary root holding a/b, tests add small files to it, and Walk gathers what
 * the callback reports as paths relative to that root. They go into a set, so the tests neither
 * fix the order of the walk nor notice a path reported twice. The last test probes in a child
 * process, because it changes process limits that later tests would otherwise inherit.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "tools/tools.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/error_message.hpp"

namespace brem_test {
namespace {

using namespace Brem;

namespace fs = std::filesystem;

class ToolsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root_ / "a" / "b"); }

  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next line runs. The parent folder must already exist.
  void Touch(const fs::path& relative) { std::ofstream(root_ / relative) << "x"; }

  std::set<std::string> Walk(std::string_view pattern) {
    std::set<std::string> seen;
    Tools::WalkDirectory(root_.string(), pattern, [&](const std::string& path) {
      seen.insert(fs::relative(path, root_).generic_string());
      // False asks the walk to go on; true would end it at this path.
      return false;
    });
    return seen;
  }

  bool FolderIsEmpty(const fs::path& folder) {
    return fs::directory_iterator(folder) == fs::directory_iterator();
  }

  const test_support::TempFolder folder_;
  // Bound to folder_, so it must stay declared after it: members are initialised in declaration
  // order.
  const fs::path& root_ = folder_.Path();
};

TEST_F(ToolsFilesTest, WalksEveryFolderWithWildcards) {
  Touch("main.lua");
  Touch("a/ui.lua");
  Touch("a/b/deep.lua");
  Touch("a/b/deep.lua.bak");
  Touch("a/x1.txt");
  Touch("a/x22.txt");
  EXPECT_EQ(Walk("*.lua"), (std::set<std::string>{"main.lua", "a/ui.lua", "a/b/deep.lua"}));
  // The question mark stands for exactly one character, so x22.txt stays out.
  EXPECT_EQ(Walk("x?.txt"), (std::set<std::string>{"a/x1.txt"}));
  EXPECT_EQ(Walk("*"), (std::set<std::string>{"main.lua", "a/ui.lua", "a/b/deep.lua", "a/b/deep.lua.bak",
                                              "a/x1.txt", "a/x22.txt"}));
  EXPECT_EQ(Walk("*.l*a"), (std::set<std::string>{"main.lua", "a/ui.lua", "a/b/deep.lua"}));
  EXPECT_TRUE(Walk("nothing").empty());
}

TEST_F(ToolsFilesTest, StopsAtTheFirstTrue) {
  for (int i = 0; i < 5; ++i) {
    std::string name = "f";
    name += std::to_string(i);
    Touch(name + ".lua");
  }
  int calls = 0;
  Tools::WalkDirectory(root_.string(), "*.lua", [&](const std::string&) { return ++calls == 2; });
  EXPECT_EQ(calls, 2);
}

TEST_F(ToolsFilesTest, DoesNotFollowDirectorySymlinks) {
  Touch("a/b/deep.lua");
  // The link leads back to the root, so following it would also report a/b/loop/a/b/deep.lua and
  // deeper repeats.
  fs::create_directory_symlink(root_, root_ / "a" / "b" / "loop");
  EXPECT_EQ(Walk("*.lua"), (std::set<std::string>{"a/b/deep.lua"}));
}

TEST_F(ToolsFilesTest, BackslashesBecomeSlashes) {
  // On POSIX a backslash is an ordinary name character: this is one file directly in a, reported
  // as if it lay in a/odd.
  Touch("a/odd\\name.lua");
  EXPECT_EQ(Walk("*.lua"), (std::set<std::string>{"a/odd/name.lua"}));
}

TEST_F(ToolsFilesTest, UnreadableFolderIsAClearError) {
  Touch("file.txt");
  for (const fs::path& bad : {root_ / "missing", root_ / "file.txt"}) {
    const std::string message = test_support::MessageOf<std::runtime_error>(
        [&] { Tools::WalkDirectory(bad.string(), "*", [](const std::string&) { return false; }); });
    EXPECT_NE(message.find(bad.string()), std::string::npos) << bad << ": " << message;
  }
}

TEST_F(ToolsFilesTest, WriteProbeLeavesNothingBehind) {
  EXPECT_TRUE(Tools::HasWriteAccessToFolder(root_.string()));
  EXPECT_TRUE(FolderIsEmpty(root_ / "a" / "b"));
  std::size_t entries = std::distance(fs::directory_iterator(root_), fs::directory_iterator());
  EXPECT_EQ(entries, 1u);  // only "a"
}

TEST_F(ToolsFilesTest, WriteProbeFailsForMissingFolderAndFile) {
  Touch("file.txt");
  EXPECT_FALSE(Tools::HasWriteAccessToFolder((root_ / "missing").string()));
  EXPECT_FALSE(Tools::HasWriteAccessToFolder((root_ / "file.txt").string()));
}

TEST_F(ToolsFilesTest, FailedWriteRemovesTheProbe) {
  // Other tests of this binary start the I/O worker thread; a plain fork would
  // copy its held locks into the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path folder = root_ / "a" / "b";
  // A file-size limit of zero makes the write fail after the probe exists.
  const auto probe_in_child = [&] {
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
    // probe can handle.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{0, 0};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool writable = Tools::HasWriteAccessToFolder(folder.string());
    std::exit(!writable && FolderIsEmpty(folder) ? 0 : 1);
  };
  EXPECT_EXIT(probe_in_child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brem_test

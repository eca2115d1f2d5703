// Runs the real brempack of this build on files in a temporary folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/base/files.hpp"
#include "tests/shell/programs_support.hpp"
#include "tests/support/ended_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// The header of the script envelope: a sealed file starts with it.
constexpr std::string_view kSealed = "_wqkdkxu_";

class BrempackTest : public testing::Test {
 protected:
  std::string Write(const fs::path& relative, const std::string& text) const {
    return temp_.Write(relative, text).string();
  }
  std::string Path(const fs::path& relative) const { return (temp_ / relative).string(); }
  std::string Read(const fs::path& relative) const { return base::ReadFileText(temp_ / relative); }

  const test_support::TempFolder temp_;
};

TEST_F(BrempackTest, AFolderGivenAsFileIsRefused) {
  fs::create_directory(temp_ / "scripts");
  for (const std::string& command : {"seal " + Path("scripts") + " -o " + Path("out.dat"),
                                     "open " + Path("scripts") + " -o " + Path("out.dat"),
                                     "seal " + Path("scripts") + " --in-place", "list " + Path("scripts")}) {
    const Outcome outcome = RunProgram("brempack " + command);
    EXPECT_EQ(outcome.status, 1) << command << "\n" << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr(Path("scripts") + ": Is a directory")) << command;
    EXPECT_FALSE(fs::exists(temp_ / "out.dat")) << command;
  }
}

TEST_F(BrempackTest, BundleRefusesFileLinksLeadingOutOfTheFolder) {
  Write("scripts/main.lua", "print('main')\n");
  Write("outside/secret.lua", "return 'secret'\n");
  fs::create_directory_symlink(temp_ / "outside", temp_ / "scripts/linked_folder");
  fs::create_symlink("main.lua", temp_ / "scripts/alias.lua");
  const Outcome inside = RunProgram("brempack bundle " + Path("scripts") + " -o " + Path("inside.dat"));
  ASSERT_EQ(inside.status, 0) << inside.output;
  const Outcome listed = RunProgram("brempack list " + Path("inside.dat"));
  EXPECT_EQ(listed.output, "Lua/alias.lua\t14 bytes\nLua/main.lua\t14 bytes\n")
      << "folder links are not followed";

  fs::create_directory(temp_ / "scripts/sub");
  fs::create_symlink("../../outside/secret.lua", temp_ / "scripts/sub/leak.lua");
  const Outcome leak = RunProgram("brempack bundle " + Path("scripts") + " -o " + Path("leak.dat"));
  EXPECT_EQ(leak.status, 1) << leak.output;
  EXPECT_THAT(leak.output, HasSubstr(Path("scripts/sub/leak.lua") + " is a link to a file outside"));
  EXPECT_FALSE(fs::exists(temp_ / "leak.dat"));
}

TEST_F(BrempackTest, InPlaceReplacesTheLinkedFileAndKeepsItsModeAndOwner) {
  const std::string script = "print('in place')\n";
  const std::string real = Write("real/script.lua", script);
  ASSERT_EQ(::chmod(real.c_str(), 0754), 0);
  const bool privileged = ::geteuid() == 0;
  if (privileged) {
    ASSERT_EQ(::chown(real.c_str(), 4321, 4322), 0);
  }
  fs::create_symlink(real, temp_ / "link.lua");

  const Outcome sealed = RunProgram("brempack seal " + Path("link.lua") + " --in-place");
  ASSERT_EQ(sealed.status, 0) << sealed.output;
  EXPECT_TRUE(fs::is_symlink(temp_ / "link.lua"));
  EXPECT_EQ(fs::read_symlink(temp_ / "link.lua"), real);
  EXPECT_TRUE(Read("real/script.lua").starts_with(kSealed));
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0754u);
  if (privileged) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
  }

  const Outcome opened = RunProgram("brempack open " + Path("link.lua") + " --in-place");
  ASSERT_EQ(opened.status, 0) << opened.output;
  EXPECT_EQ(Read("real/script.lua"), script);
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0754u);
}

TEST_F(BrempackTest, WritingRemovesTemporariesOfEndedProcessesFromTheOutputFolder) {
  Write("scripts/main.lua", "print('main')\n");
  const std::string stale = test_support::AtomicTemporaryName("scripts.dat", test_support::EndedProcessId());
  const std::string live = test_support::AtomicTemporaryName("scripts.dat", ::getpid());
  const std::string download = "scripts.dat.part";
  for (const std::string& name : {stale, live, download}) {
    Write("out/" + name, "left");
  }
  const Outcome bundled = RunProgram("brempack bundle " + Path("scripts") + " -o " + Path("out/scripts.dat"));
  ASSERT_EQ(bundled.status, 0) << bundled.output;
  EXPECT_THAT(bundled.output, HasSubstr("removed 1 temporary files of ended processes"));
  EXPECT_FALSE(fs::exists(temp_ / "out" / stale));
  EXPECT_TRUE(fs::exists(temp_ / "out" / live));
  EXPECT_TRUE(fs::exists(temp_ / "out" / download));
}

TEST_F(BrempackTest, AMalformedProjectFileIsReportedByPlaceWithoutItsKeys) {
  const std::string key = "hxangez#5733~m&l";
  Write("a.lua", "print('a')\n");
  Write("game/project.json", "{\n  \"crypt\": {\"globalKey\": \"" + key + "\n}}\n");
  const Outcome outcome =
      RunProgram("brempack seal " + Path("a.lua") + " -o " + Path("a.dat") + " --project " + Path("game"));
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_THAT(outcome.output, HasSubstr("not valid JSON at line 2, column 43"));
  EXPECT_THAT(outcome.output, Not(HasSubstr(key)));
  EXPECT_THAT(outcome.output, Not(HasSubstr("hxangez")));
}

}  // namespace
}  // namespace brem_test

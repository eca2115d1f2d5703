// Runs the real brempack of this build on files in a temporary folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/brempack_stream.hpp"
#include "lua_host/script_bundle.hpp"
#include "net/crypt.hpp"
#include "platform/base/files.hpp"
#include "platform/base/text_encoding.hpp"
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

// A script of SIZE bytes that does not start with the header.
std::string Script(std::size_t size) {
  // The letters come from i * 7 + i / 13, so bytes 0, 1 and 13 are 'a', 'h' and 'o' (92 % 26 =
  // 14). The second term moves the pattern on every 13 bytes, and it repeats only after 169. A
  // 16-byte block lost or put in the wrong place therefore changes the text. Size 0 gives an empty
  // script, and any other size starts with 'a', not with the header's underscore.
  std::string script(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    script[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  }
  return script;
}

// The expected bytes, made in one call on the whole script inside the test's own process. The
// program's output is compared with them byte for byte, so the same script has to give the same
// envelope each time.
std::string Sealed(const std::string& script) {
  return base::BytesString(Brem::Crypt::EncryptLuaScripts(base::StringBytes(script)));
}

// The same reference for the form that brempack writes with --xor.
std::string XorSealed(const std::string& script) {
  base::Bytes bytes = base::StringBytes(script);
  return base::BytesString(Brem::Crypt::EncryptLuaScripts2(bytes));
}

// Sizes around the piece brempack reads and writes.
constexpr std::size_t kPiece = brempack::kPieceSize;
// These sizes give no data, a last piece one byte short of full, exactly full pieces and a single
// byte spilling into a new piece. The 17 bytes at the end are one more than a 16-byte cipher
// block.
const std::size_t kSizes[] = {0, 1, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece, 3 * kPiece + 17};

// Each test gets its own fixture object and so its own folder, but cases looped over inside one
// test share it: files written by an earlier case are still there.
class BrempackTest : public testing::Test {
 protected:
  std::string Write(const fs::path& relative, const std::string& text) const {
    return temp_.Write(relative, text).string();
  }
  std::string Path(const fs::path& relative) const { return (temp_ / relative).string(); }
  std::string Read(const fs::path& relative) const { return base::ReadFileText(temp_ / relative); }
  // The names in a folder below the temporary one.
  std::set<std::string> Names(const fs::path& relative) const {
    // A set makes the comparison independent of the order in which the folder is read. Entries of
    // every kind count, so a leftover temporary file shows up too.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp_ / relative)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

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
    // Only the first two commands name this file; for them the refusal must come without creating
    // an output.
    EXPECT_FALSE(fs::exists(temp_ / "out.dat")) << command;
  }
}

TEST_F(BrempackTest, BundleRefusesFileLinksLeadingOutOfTheFolder) {
  Write("scripts/main.lua", "print('main')\n");
  Write("outside/secret.lua", "return 'secret'\n");
  fs::create_directory_symlink(temp_ / "outside", temp_ / "scripts/linked_folder");
  // A relative target is resolved from the link's own folder, so this one stays inside scripts and
  // is bundled as a script of its own.
  fs::create_symlink("main.lua", temp_ / "scripts/alias.lua");
  const Outcome inside = RunProgram("brempack bundle " + Path("scripts") + " -o " + Path("inside.dat"));
  ASSERT_EQ(inside.status, 0) << inside.output;
  const Outcome listed = RunProgram("brempack list " + Path("inside.dat"));
  // The alias lists the 14 bytes of the file it points to, print('main') and its newline. Nothing
  // from linked_folder appears, though the folder behind it holds a script.
  EXPECT_EQ(listed.output, "Lua/alias.lua\t14 bytes\nLua/main.lua\t14 bytes\n")
      << "folder links are not followed";

  fs::create_directory(temp_ / "scripts/sub");
  // From scripts/sub the two steps up lead to the temporary folder, so the target is the existing
  // outside/secret.lua. Unlike the folder link, which is passed over, a file link like this fails
  // the whole bundle.
  fs::create_symlink("../../outside/secret.lua", temp_ / "scripts/sub/leak.lua");
  const Outcome leak = RunProgram("brempack bundle " + Path("scripts") + " -o " + Path("leak.dat"));
  EXPECT_EQ(leak.status, 1) << leak.output;
  EXPECT_THAT(leak.output, HasSubstr(Path("scripts/sub/leak.lua") + " is a link to a file outside"));
  EXPECT_FALSE(fs::exists(temp_ / "leak.dat"));
}

TEST_F(BrempackTest, InPlaceReplacesTheLinkedFileAndKeepsItsModeAndOwner) {
  const std::string script = "print('in place')\n";
  const std::string real = Write("real/script.lua", script);
  // An unusual mode on purpose: a newly created file would hardly get 0754 from a common umask, so
  // finding it afterwards means it was carried over.
  ASSERT_EQ(::chmod(real.c_str(), 0754), 0);
  const bool privileged = ::geteuid() == 0;
  // Giving a file to another user takes root's rights, so the owner is checked only when the tests
  // run as root.
  if (privileged) {
    ASSERT_EQ(::chown(real.c_str(), 4321, 4322), 0);
  }
  fs::create_symlink(real, temp_ / "link.lua");

  const Outcome sealed = RunProgram("brempack seal " + Path("link.lua") + " --in-place");
  ASSERT_EQ(sealed.status, 0) << sealed.output;
  // Renaming a new file over the path given would turn the link into a plain file and leave the
  // real script unsealed.
  EXPECT_TRUE(fs::is_symlink(temp_ / "link.lua"));
  EXPECT_EQ(fs::read_symlink(temp_ / "link.lua"), real);
  EXPECT_TRUE(Read("real/script.lua").starts_with(kSealed));
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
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
  // The two temporary names differ in the process id they are made from: one process has ended,
  // the other is this test, still running. The .part file belongs to neither kind and has to
  // survive as well.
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

TEST_F(BrempackTest, SealAndOpenGiveTheWholeBufferEnvelopeAtEverySize) {
  for (const std::size_t size : kSizes) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    const std::string script = Script(size);
    Write("script.lua", script);
    const struct {
      std::string option;
      std::string sealed;
    } forms[] = {{"", Sealed(script)}, {" --xor", XorSealed(script)}};
    for (const auto& form : forms) {
      const Outcome sealed =
          RunProgram("brempack seal " + Path("script.lua") + " -o " + Path("script.dat") + form.option);
      ASSERT_EQ(sealed.status, 0) << sealed.output;
      EXPECT_THAT(sealed.output, HasSubstr("(" + std::to_string(form.sealed.size()) + " bytes)"));
      // Compared with == inside EXPECT_TRUE so that a failure does not print buffers several
      // pieces long.
      EXPECT_TRUE(Read("script.dat") == form.sealed) << form.option;
      if (form.sealed.size() <= kSealed.size()) {
        continue;  // the XOR form of no script is the header alone, which opens nothing
      }
      const Outcome opened =
          RunProgram("brempack open " + Path("script.dat") + " -o " + Path("opened.lua") + form.option);
      ASSERT_EQ(opened.status, 0) << opened.output;
      EXPECT_TRUE(Read("opened.lua") == script) << form.option;
    }
  }
}

TEST_F(BrempackTest, OpeningADamagedFileLeavesNoOutputAndTheFileAsItWas) {
  // Several pieces long, so that the damage at the end comes after whole pieces that could already
  // have been written out.
  const std::string sealed = Sealed(Script(3 * kPiece + 17));
  Write("keys.json", R"({"globalKey": "0123456789abcdef"})");
  const struct {
    std::string what;
    std::string bytes;
    std::string options;
    std::string message;
  } cases[] = {
      {"cut short", sealed.substr(0, sealed.size() - 1), "", "is not a whole number of 16-byte blocks"},
      {"wrong key", sealed, " --key-file " + Path("keys.json"), "invalid padding"},
  };
  for (const auto& c : cases) {
    // Written once for both output forms: the --in-place run works on the file the -o run left,
    // which is why the bytes are checked after each run.
    Write("in/script.dat", c.bytes);
    for (const std::string& output : {" -o " + Path("in/script.lua"), std::string(" --in-place")}) {
      const Outcome outcome = RunProgram("brempack open " + Path("in/script.dat") + output + c.options);
      EXPECT_EQ(outcome.status, 1) << c.what << output << "\n" << outcome.output;
      EXPECT_THAT(outcome.output, HasSubstr(c.message)) << c.what << output;
      // The key file lies outside this folder, so script.dat must be the only name: neither
      // script.lua nor a temporary file may remain.
      EXPECT_EQ(Names("in"), std::set<std::string>{"script.dat"}) << c.what << output;
      EXPECT_TRUE(Read("in/script.dat") == c.bytes) << c.what << output;
    }
  }
}

TEST_F(BrempackTest, BundleOfLargeScriptsGivesTheWholeBufferBundle) {
  // Listed in order of name, the order in which the entries also go into the expected bundle.
  const std::vector<std::pair<std::string, std::string>> scripts = {
      {"big", Script(3 * kPiece + 17)},
      {"empty", ""},
      {"exact", Script(kPiece)},
      {"proto.pb", Script(kPiece + 1)},
      {"sealed", Sealed(Script(2 * kPiece))},
      {"small", Script(14)},
  };
  for (const auto& [name, bytes] : scripts) {
    Write("scripts/" + name + ".lua", bytes);
  }
  for (const bool seal : {false, true}) {
    SCOPED_TRACE(seal ? "sealed" : "plain");
    std::vector<std::pair<std::string, base::Bytes>> entries;
    for (const auto& [name, bytes] : scripts) {
      // Protocol files stay plain and a script that already has the envelope is not sealed twice.
      // That leaves big, empty, exact and small, the 4 in the message below.
      const bool sealing = seal && name != "proto.pb" && name != "sealed";
      entries.emplace_back("Lua/" + name + ".lua", base::StringBytes(sealing ? Sealed(bytes) : bytes));
    }
    const std::string expected = base::BytesString(Brem::ScriptBundle::Write(entries));
    const Outcome bundled = RunProgram("brempack bundle " + Path("scripts") + " -o " + Path("bundle.dat") +
                                       (seal ? " --seal" : ""));
    ASSERT_EQ(bundled.status, 0) << bundled.output;
    EXPECT_THAT(bundled.output,
                HasSubstr("bundled 6 scripts (" + std::string(seal ? "4" : "0") + " sealed)"));
    EXPECT_THAT(bundled.output, HasSubstr("(" + std::to_string(expected.size()) + " bytes)"));
    EXPECT_TRUE(Read("bundle.dat") == expected);
  }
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
  // The first part of the key is looked for on its own, since a message quoting only a piece of
  // the text would pass the check above.
  EXPECT_THAT(outcome.output, Not(HasSubstr("hxangez")));
}

}  // namespace
}  // namespace brem_test

/*
 * Exercises whole-file reading, atomic replacement and the removal of temporaries left by ended
 * processes, on real files in temporary folders. An atomic write goes to a hidden temporary in the
 * target's folder, which is then renamed over the target, so a reader sees the old content or the
 * new. Many tests therefore count the folder's entries afterwards to show that no temporary
 * stayed. Other tests fork real writers, because mixed content and killed saves only show up
 * between processes, and the last ones check the mode that a replaced file ends up with.
 */
#include "platform/base/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/ended_process.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/error_message.hpp"

namespace base_test {
namespace {

using namespace base;

using test_support::TempFolder;

void WriteRaw(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

TEST(ReadFileTest, MissingFileAndFolderRaiseNamingThePath) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "folder");
  const std::pair<std::string, std::errc> cases[] = {
      {"missing.txt", std::errc::no_such_file_or_directory},
      {"folder", std::errc::is_a_directory},
  };
  for (const auto& [name, reason] : cases) {
    const auto path = folder.Path() / name;
    // The unary plus turns each lambda into a plain function pointer; without it the two would
    // have different types and could not share one list.
    for (const auto& read : {+[](const std::filesystem::path& p) { ReadFileBytes(p); },
                             +[](const std::filesystem::path& p) { ReadFileText(p); }}) {
      try {
        read(path);
        ADD_FAILURE() << "no error for " << name;
      } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(reason)) << name;
        // The message must hold the full path, not just the reason, so that a failure can be
        // traced to its file.
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
      }
    }
  }
}

TEST(ReadFileTest, EmptyFileReadsAsNothing) {
  TempFolder folder;
  const auto file = folder.Path() / "empty";
  WriteRaw(file, "");
  EXPECT_TRUE(ReadFileBytes(file).empty());
  EXPECT_TRUE(ReadFileText(file).empty());
}

TEST(ReadFileTest, LargeFileReadsWholeAndUnchanged) {
  TempFolder folder;
  const auto file = folder.Path() / "large.bin";
  // Nine mebibytes and seven bytes is 9437191, a size that is no multiple of a power-of-two block,
  // so the last piece of a read in blocks comes up short.
  std::string content(9 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) {
    // Gives neighbouring bytes different values, 0, 221 and 187 for the first three, so a piece
    // that is lost, repeated or moved shows up in the comparison.
    content[i] = static_cast<char>((i * 7919) >> 3);
  }
  WriteRaw(file, content);
  EXPECT_EQ(ReadFileText(file), content);
  EXPECT_EQ(ReadFileBytes(file), Bytes(content.begin(), content.end()));
}

TEST(ReadFileTest, FileWithoutAKnownSizeIsReadToItsEnd) {
  // The kernel reports a size of zero for its process files.
  const std::string status = ReadFileText("/proc/self/status");
  // Reading only as many bytes as the reported size would give an empty string here, so the first
  // and last characters show that the read went on to the end.
  EXPECT_EQ(status.rfind("Name:", 0), 0u) << status;
  EXPECT_EQ(status.back(), '\n');
}

TEST(ReadFileTest, IfPresentGivesNoneWhereNoRegularFileIsAndReadsTheRest) {
  TempFolder folder;
  WriteRaw(folder.Path() / "file", "content");
  std::filesystem::create_directory(folder.Path() / "folder");
  // Opening a pipe for reading normally blocks until a writer comes, so the lookup has to tell
  // that it is no regular file without waiting on it.
  ASSERT_EQ(::mkfifo((folder.Path() / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(ReadFileIfPresent(folder.Path() / "file"), Bytes({'c', 'o', 'n', 't', 'e', 'n', 't'}));
  // The last name goes through a regular file as if it were a folder, and that too counts as
  // absent, not as an error.
  for (const char* none : {"missing", "folder", "pipe", "file/below"}) {
    EXPECT_EQ(ReadFileIfPresent(folder.Path() / none), std::nullopt) << none;
  }
}

TEST(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporaryBehind) {
  TempFolder folder;
  auto file = folder.Path() / "settings.json";
  WriteFileAtomically(file, "first");
  // The length is given because the text holds a zero byte, where a plain literal would end after
  // "sec".
  WriteFileAtomically(file, std::string("sec\0ond", 7));
  EXPECT_EQ(ReadFileText(file), std::string("sec\0ond", 7));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

ByteSpan SpanOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(AtomicFileTest, AWriterInPiecesPublishesOnlyOnCommitAndADroppedOneLeavesTheOldFile) {
  TempFolder folder;
  const auto file = folder.Write("bundle.dat", "old");
  {
    AtomicFileWriter writer(file);
    writer.Write(SpanOf("head"));
    writer.Write(SpanOf(" and data"));
    // Overwrites the first four bytes in place and leaves the rest, so "head and data" becomes
    // "HEAD and data".
    writer.WriteAt(0, SpanOf("HEAD"));
    // Until the commit, readers of the path still get the old file.
    EXPECT_EQ(ReadFileText(file), "old");
    writer.Commit();
  }
  EXPECT_EQ(ReadFileText(file), "HEAD and data");
  {
    AtomicFileWriter writer(file);
    // The block ends without a commit, so the writer's destructor has to discard what was written.
    writer.Write(SpanOf("never published"));
  }
  EXPECT_EQ(ReadFileText(file), "HEAD and data");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(AtomicFileTest, FailureNamesThePathAndLeavesTheOldFile) {
  TempFolder folder;
  EXPECT_THROW(WriteFileAtomically(folder.Path() / "missing" / "file", "x"), std::system_error);

  // The target is a folder: the rename fails after the write.
  std::filesystem::create_directory(folder.Path() / "taken");
  EXPECT_NE(test_support::MessageOf<std::system_error>([&] { WriteFileAtomically(folder.Path() / "taken", "x"); })
                .find("taken"),
            std::string::npos);
  // The one entry left is the folder "taken": the failed rename left no temporary, and the missing
  // parent folder was not created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(AtomicFileTest, ProcessesSharingAFolderNeverPublishAMixedFile) {
  TempFolder folder;
  auto file = folder.Path() / "shared.dat";
  constexpr int kWriters = 4;
  constexpr int kWrites = 40;
  constexpr std::size_t kSize = 256 * 1024;
  // Written before any fork, so that even the first read finds a whole file of the right size.
  WriteFileAtomically(file, std::string(kSize, 'a'));

  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each writer fills the file with its own letter, 'b' to 'e', so one file holding two
      // letters is proof of a mix.
      std::string content(kSize, static_cast<char>('b' + w));
      for (int i = 0; i < kWrites; ++i) {
        WriteFileAtomically(file, content);
      }
      // Ends the child at once, without destructors or exit handlers, since it holds a copy of the
      // parent's test state and must not go on running the test.
      _exit(0);
    }
    writers.push_back(pid);
  }
  // Read while they write: every read is one writer's whole content.
  int mixed = 0;
  int reads = 0;
  // Collects ended writers without blocking, so that reading can go on meanwhile. A collected id
  // is set to 0, which no child has, and is skipped from then on; waiting for it again would fail.
  auto all_done = [&] {
    for (pid_t& pid : writers) {
      if (pid == 0)
        continue;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid = 0;
      }
    }
    return std::all_of(writers.begin(), writers.end(), [](pid_t pid) { return pid == 0; });
  };
  while (!all_done()) {
    std::string content = ReadFileText(file);
    ++reads;
    // The size is compared first, so front() is never called on an empty string. After that, a
    // character unlike the first one means mixed content.
    if (content.size() != kSize || content.find_first_not_of(content.front()) != std::string::npos) {
      ++mixed;
    }
  }
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// The names in FOLDER that start with PREFIX.
std::vector<std::string> NamesStartingWith(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (const std::string name = entry.path().filename().string(); name.starts_with(prefix)) {
      names.push_back(name);
    }
  }
  return names;
}

// Kills, with SIGKILL, a child process saving a large file over and over, as
// soon as its temporary file is there; the child's id.
pid_t KillASaveMidWrite(const std::filesystem::path& file) {
  const pid_t child = ::fork();
  if (child == 0) {
    // At 32 mebibytes a save takes long enough for the parent to notice its temporary while it is
    // still being written.
    const std::string content(32 * 1024 * 1024, 'x');
    while (true) {
      WriteFileAtomically(file, content);
    }
  }
  const std::string prefix = "." + file.filename().string() + ".tmp.";
  // The deadline keeps the wait finite if no temporary ever appears; the child is killed either
  // way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (NamesStartingWith(file.parent_path(), prefix).empty() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(child, SIGKILL);
  // A killed child keeps its process id until it is waited for, so this must come before anything
  // that checks whether the process has ended.
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(StaleTemporaryTest, ASaveKilledMidWriteLeavesATemporaryThatTheNextStartRemoves) {
  TempFolder folder;
  const auto file = folder.Path() / "player_prefs.json";
  const std::string prefix = ".player_prefs.json.tmp.";
  // The kill may land just after a rename; a few more saves give a kill mid-write.
  pid_t killed = 0;
  // Stops at the first attempt that leaves a temporary, so at most one is there and killed holds
  // the id of the process that made it.
  for (int attempt = 0; attempt < 20 && NamesStartingWith(folder.Path(), prefix).empty(); ++attempt) {
    killed = KillASaveMidWrite(file);
  }
  const auto left = NamesStartingWith(folder.Path(), prefix);
  ASSERT_EQ(left.size(), 1u);
  // The writer's process id follows the prefix, and the dot after it keeps id 123 from matching
  // 1234.
  EXPECT_TRUE(left.front().starts_with(prefix + std::to_string(killed) + ".")) << left.front();

  EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Path()), 1u);
  EXPECT_TRUE(NamesStartingWith(folder.Path(), prefix).empty());
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Path()), 0u);
}

TEST(StaleTemporaryTest, OnlyOurTemporariesOfEndedProcessesAreRemoved) {
  TempFolder folder;
  const pid_t ended = test_support::EndedProcessId();
  const std::string stale = test_support::AtomicTemporaryName("settings.json", ended);
  // Most of these names miss the pattern by one detail: an added ending, no leading dot, a last
  // part that is too short or has a hyphen, an empty file name, or a zero before the process id.
  // The first fits the pattern but belongs to this running process.
  const std::string kept[] = {
      test_support::AtomicTemporaryName("settings.json", ::getpid()),  // a live writer
      "scripts.dat.part",                                              // a partial download
      test_support::AtomicTemporaryName("scripts.dat", ended) + ".part",
      test_support::AtomicTemporaryName("settings.json", ended).substr(1),
      test_support::AtomicTemporaryName("settings.json", ended, "a1B2c"),
      test_support::AtomicTemporaryName("settings.json", ended, "a1-2c3"),
      test_support::AtomicTemporaryName("", ended),
      ".settings.json.tmp.0" + std::to_string(ended) + ".a1B2c3",
      ".settings.json.tmp.a1B2c3",  // no process id: whose it was is unknown
      "settings.json",
  };
  folder.Write(stale, "partial");
  for (const std::string& name : kept) {
    folder.Write(name, "kept");
  }
  // A folder or a link of the pattern is not a temporary file of ours.
  const std::string stale_folder = test_support::AtomicTemporaryName("data", ended);
  std::filesystem::create_directory(folder / stale_folder);
  const std::string stale_link = test_support::AtomicTemporaryName("link", ended);
  std::filesystem::create_symlink(folder / "settings.json", folder / stale_link);

  // Only the one stale file counts; the folder and the link carry the same kind of name and the
  // same ended process id, yet must stay.
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Path()), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder / stale));
  for (const std::string& name : kept) {
    EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder / stale_folder));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / stale_link));
  // A folder that does not exist is nothing to clean, not an error.
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder / "missing"), 0u);
}

TEST(AtomicFileTest, ReplacingCanKeepTheModeAndOwnerOfTheFileReplaced) {
  TempFolder folder;
  const auto file = folder.Write("script.lua", "old");
  // A mode unlike the 0600 of a plain atomic write, so keeping it can be told from the default.
  std::filesystem::permissions(file, std::filesystem::perms(0754));
  // Giving a file to another owner normally needs root, so the owner is set and checked only when
  // the test runs as root.
  const bool privileged = ::geteuid() == 0;
  if (privileged) {
    ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
  }
  WriteFileAtomically(file, "new", Permissions::KeepExisting);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(base::ReadFileText(file), "new");
  // The mask drops the file type bits and leaves the permission bits to compare.
  EXPECT_EQ(info.st_mode & 07777, 0754u);
  if (privileged) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
  }
  // Without KeepExisting the old 0754 is not carried over, and the new file is readable by its
  // owner alone.
  WriteFileAtomically(file, "private");
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // With no file to copy from, KeepExisting falls back to 0600.
  WriteFileAtomically(folder / "fresh", "x", Permissions::KeepExisting);
  ASSERT_EQ(::stat((folder / "fresh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A file for people (a snapshot) gets the mode any new file of the user gets.
TEST(AtomicFileTest, AShareableFileGetsTheUsualModeLessTheUmask) {
  TempFolder folder;
  // The umask belongs to the whole process, so the old one is kept here and set again after the
  // loop.
  const mode_t previous = ::umask(022);
  struct Case {
    mode_t umask;
    unsigned mode;
  } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0644}};
  for (const Case& c : cases) {
    ::umask(c.umask);
    // Every round replaces the same file, so the last one must go from 0600 back to 0644, which
    // shows that the mode comes from the umask and not from the file replaced.
    const auto file = folder.Path() / "picture.svg";
    WriteFileAtomically(file, "<svg/>", Permissions::Shareable);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << c.umask;
  }
  ::umask(previous);
}

}  // namespace
}  // namespace base_test

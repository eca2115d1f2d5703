/*
 * Checks that a file is replaced as a whole or not at all. The new content goes to a temporary
 * file that is then renamed over the target, so a reader sees either the old bytes or the new
 * ones. Counting the folder's entries shows whether temporaries were left behind, and the last
 * test runs several writer processes against a reader.
 */
#include "platform/engine/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/platform/engine/temp_folder.hpp"

namespace engine {
namespace {

// Binary mode keeps the bytes as stored. The file is opened once, so a rename during the read does
// not switch it to the new content.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporaryBehind) {
  testing::TempFolder folder;
  auto file = folder.Path() / "settings.json";
  WriteFileAtomically(file, "first");
  // The explicit length is needed because the literal would otherwise end at the zero byte.
  WriteFileAtomically(file, std::string("sec\0ond", 7));
  EXPECT_EQ(ReadAll(file), std::string("sec\0ond", 7));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(AtomicFileTest, FailureNamesThePathAndLeavesTheOldFile) {
  testing::TempFolder folder;
  EXPECT_THROW(WriteFileAtomically(folder.Path() / "missing" / "file", "x"), std::system_error);

  // The target is a folder: the rename fails after the write.
  std::filesystem::create_directory(folder.Path() / "taken");
  try {
    WriteFileAtomically(folder.Path() / "taken", "x");
    FAIL() << "expected an error";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find("taken"), std::string::npos);
  }
  // Only the folder itself remains, so the temporary file was removed after the failed rename.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(AtomicFileTest, ProcessesSharingAFolderNeverPublishAMixedFile) {
  testing::TempFolder folder;
  auto file = folder.Path() / "shared.dat";
  constexpr int kWriters = 4;
  constexpr int kWrites = 40;
  constexpr std::size_t kSize = 256 * 1024;
  // Gives the reader a complete file before any writer has published its own.
  WriteFileAtomically(file, std::string(kSize, 'a'));

  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each writer uses one letter, b to e, so writer 2 fills its content with d and a second
      // letter in a read proves a mixture.
      std::string content(kSize, static_cast<char>('b' + w));
      for (int i = 0; i < kWrites; ++i) {
        WriteFileAtomically(file, content);
      }
      // Ends the child at once, so it neither runs the destructor of its copy of the folder guard
      // nor carries on with the test runner.
      _exit(0);
    }
    writers.push_back(pid);
  }
  // Read while they write: every read is one writer's whole content.
  int mixed = 0;
  int reads = 0;
  // Polls without blocking so that reading can continue. A finished child's entry is set to 0,
  // because a process can be waited for only once.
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
    std::string content = ReadAll(file);
    ++reads;
    // The size is checked first, which also keeps front from being called on an empty string.
    if (content.size() != kSize || content.find_first_not_of(content.front()) != std::string::npos) {
      ++mixed;
    }
  }
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

}  // namespace
}  // namespace engine

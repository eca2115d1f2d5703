#include "platform/base/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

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
    for (const auto& read : {+[](const std::filesystem::path& p) { ReadFileBytes(p); },
                             +[](const std::filesystem::path& p) { ReadFileText(p); }}) {
      try {
        read(path);
        ADD_FAILURE() << "no error for " << name;
      } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(reason)) << name;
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
  std::string content(9 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) {
    content[i] = static_cast<char>((i * 7919) >> 3);
  }
  WriteRaw(file, content);
  EXPECT_EQ(ReadFileText(file), content);
  EXPECT_EQ(ReadFileBytes(file), Bytes(content.begin(), content.end()));
}

TEST(ReadFileTest, FileWithoutAKnownSizeIsReadToItsEnd) {
  // The kernel reports a size of zero for its process files.
  const std::string status = ReadFileText("/proc/self/status");
  EXPECT_EQ(status.rfind("Name:", 0), 0u) << status;
  EXPECT_EQ(status.back(), '\n');
}

TEST(ReadFileTest, IfPresentGivesNoneWhereNoRegularFileIsAndReadsTheRest) {
  TempFolder folder;
  WriteRaw(folder.Path() / "file", "content");
  std::filesystem::create_directory(folder.Path() / "folder");
  ASSERT_EQ(::mkfifo((folder.Path() / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(ReadFileIfPresent(folder.Path() / "file"), Bytes({'c', 'o', 'n', 't', 'e', 'n', 't'}));
  for (const char* none : {"missing", "folder", "pipe", "file/below"}) {
    EXPECT_EQ(ReadFileIfPresent(folder.Path() / none), std::nullopt) << none;
  }
}

TEST(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporaryBehind) {
  TempFolder folder;
  auto file = folder.Path() / "settings.json";
  WriteFileAtomically(file, "first");
  WriteFileAtomically(file, std::string("sec\0ond", 7));
  EXPECT_EQ(ReadFileText(file), std::string("sec\0ond", 7));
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
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(AtomicFileTest, ProcessesSharingAFolderNeverPublishAMixedFile) {
  TempFolder folder;
  auto file = folder.Path() / "shared.dat";
  constexpr int kWriters = 4;
  constexpr int kWrites = 40;
  constexpr std::size_t kSize = 256 * 1024;
  WriteFileAtomically(file, std::string(kSize, 'a'));

  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string content(kSize, static_cast<char>('b' + w));
      for (int i = 0; i < kWrites; ++i) {
        WriteFileAtomically(file, content);
      }
      _exit(0);
    }
    writers.push_back(pid);
  }
  // Read while they write: every read is one writer's whole content.
  int mixed = 0;
  int reads = 0;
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
    if (content.size() != kSize || content.find_first_not_of(content.front()) != std::string::npos) {
      ++mixed;
    }
  }
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

}  // namespace
}  // namespace base_test

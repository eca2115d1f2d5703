/*
 * Writes records through a file sink in a temporary folder and reads the file back as lines. One
 * test checks that a record stays on one line, the other relies on that to sort out the records of
 * several threads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/files.hpp"
#include "platform/framework/log.hpp"
#include "tests/support/temp_folder.hpp"

namespace framework_test {
namespace {

using namespace framework;

// A raw newline inside a record would show up as an extra element.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::istringstream text(base::ReadFileText(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  return lines;
}

TEST(LogFileSinkTest, OneRecordPerLineWithEveryControlCharacterEscaped) {
  const test_support::TempFolder folder;
  const auto file = folder / "host.log";
  {
    // The inner block destroys the sink before the file is read.
    FileSink sink(file.string());
    sink.Write(LogLevel::Error, "first line\nstack traceback:\n\tin main");
    // The zero byte is appended as a string of its own, because a literal would end at it.
    sink.Write(LogLevel::Info, "bell\a escape\x1b[31m nul" + std::string(1, '\0') + " del\x7f end");
  }
  EXPECT_EQ(Lines(file), (std::vector<std::string>{
                             "[error] first line\\nstack traceback:\\n\\tin main",
                             "[info] bell\\x07 escape\\x1b[31m nul\\x00 del\\x7f end",
                         }));
}

TEST(LogFileSinkTest, RecordsFromSeveralThreadsNeverInterleave) {
  const test_support::TempFolder folder;
  const auto file = folder / "threads.log";
  const auto sink = std::make_shared<FileSink>(file.string());
  Log::AddSink(sink);
  constexpr int kThreads = 8;
  constexpr int kRecords = 400;
  // Long enough to make torn writes visible, and short enough for the 512-byte buffer below.
  const std::string padding(300, 'x');
  {
    // The jthreads join at the end of the block, so no writer is left when the sink is removed.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &padding] {
        for (int r = 0; r < kRecords; ++r) {
          Log::Info("thread " + std::to_string(t) + " record " + std::to_string(r) + " " + padding);
        }
      });
    }
  }
  Log::RemoveSink(sink);
  std::vector<int> next(kThreads, 0);
  std::size_t records = 0;
  for (const auto& line : Lines(file)) {
    int thread = -1;
    int record = -1;
    char rest[512] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "[info] thread %d record %d %511s", &thread, &record, rest), 3) << line;
    ASSERT_GE(thread, 0);
    ASSERT_LT(thread, kThreads);
    // Threads may mix with each other, but each one's records must count up from 0 without a gap.
    EXPECT_EQ(record, next[static_cast<std::size_t>(thread)]++) << line;
    EXPECT_EQ(rest, padding) << line;
    ++records;
  }
  EXPECT_EQ(records, static_cast<std::size_t>(kThreads * kRecords));
}

}  // namespace
}  // namespace framework_test

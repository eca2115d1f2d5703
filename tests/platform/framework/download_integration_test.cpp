// The downloader against a real threading HTTP server on 127.0.0.1: whole
// files, resumes, servers that ignore or botch Range, failures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/files.hpp"
#include "platform/framework/download_component.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/web_request_component.hpp"
#include "tests/platform/framework/network_support.hpp"
#include "tests/platform/framework/web_server_support.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using framework::DownloadComponent;
using framework_test::StepUntil;

// The test server has to send these same bytes. The values repeat every 251 bytes, so data joined
// at the wrong place shows: byte 70000 is 490000 % 251 = 48, while byte 0 is 0.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 7) % 251);
  }
  return bytes;
}

constexpr std::size_t kSize = 200000;
// The URLs and the expected Range headers below spell this number out as 70000, so they have to
// change with it.
constexpr std::size_t kCut = 70000;

// The framework with its downloader, allowed plain http to the test server.
class Downloader {
 public:
  // Members are initialised in the order of their declaration, so root_ exists before downloads_
  // and log_ are made from its components.
  Downloader()
      : downloads_(*root_.Root().GetComponent<DownloadComponent>()),
        log_(*root_.Root().GetComponent<framework::EventComponent>()) {
    Configure(true);
  }

  void Configure(bool allow_plain, int parallel = 4, fs::path ca = {}) {
    framework::WebTransferSettings settings;
    settings.allow_plain_http = allow_plain;
    settings.timeout_seconds = 5;
    settings.parallel_transfers = parallel;
    settings.ca_file = std::move(ca);
    downloads_.SetSettings(settings);
  }

  // Steps frames until the download ended; its final entry.
  framework_test::WebEventLog::Entry Finish(int serial_id) {
    // A fatal ASSERT cannot be used in a function that returns a value. A timeout is therefore
    // recorded here and the code goes on to return an entry of kind none, which the callers'
    // checks of the kind then reject.
    EXPECT_TRUE(StepUntil(root_.World(), [&] { return log_.DownloadEnded(serial_id); }))
        << "download " << serial_id;
    const auto* success = log_.Last("download success", serial_id);
    const auto* failure = log_.Last("download failure", serial_id);
    // The entry is returned by value; a caller that binds it to a const reference keeps it alive
    // until the end of that scope.
    if (success != nullptr || failure != nullptr) {
      return success != nullptr ? *success : *failure;
    }
    framework_test::WebEventLog::Entry none;
    none.kind = "none";
    return none;
  }

  // The Range headers the server saw for its files, in order (none as "").
  std::vector<std::string> RangesSeen(const framework_test::WebTestServer& server) {
    // The list is fetched from the server with a web request on the same framework. That component
    // has settings of its own, so plain http has to be allowed here as well.
    auto& requests = *root_.Root().GetComponent<framework::WebRequestComponent>();
    framework::WebTransferSettings settings;
    settings.allow_plain_http = true;
    requests.SetSettings(settings);
    const int id = requests.AddWebRequest(server.Url("/ranges"));
    EXPECT_TRUE(StepUntil(root_.World(), [&] { return log_.Ended(id); }));
    std::vector<std::string> ranges;
    if (const auto* reply = log_.Last("success", id)) {
      for (const auto& range : nlohmann::json::parse(reply->text)) {
        ranges.push_back(range.is_null() ? "" : range.get<std::string>());
      }
    }
    return ranges;
  }

  test_support::FrameworkRoot root_;
  DownloadComponent& downloads_;
  framework_test::WebEventLog log_;
};

// Base classes are built before members and destroyed after them, so server_ and folder_ are gone
// before the framework stops. A test that needs the downloader to stop first makes its own, as the
// shutdown test does.
class DownloadTest : public testing::Test, public Downloader {
 protected:
  // The argument is added to an existing query string, so it has to begin with an ampersand.
  std::string FileUrl(const std::string& query = "") const {
    return server_.Url("/file/a?size=" + std::to_string(kSize) + query);
  }
  fs::path Target() const { return folder_ / "packs/a.dat"; }
  fs::path Partial() const { return DownloadComponent::PartialPathOf(Target()); }

  test_support::TempFolder folder_;
  framework_test::WebTestServer server_;
};

TEST_F(DownloadTest, AFileArrivesWholeUnderItsPathWithStartUpdateAndSuccess) {
  const int id = downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl(), std::any(7));
  const auto& end = Finish(id);
  ASSERT_EQ(end.kind, "download success") << end.text;
  EXPECT_EQ(end.length, static_cast<std::int64_t>(kSize));
  EXPECT_EQ(end.path, Target().string());
  EXPECT_EQ(std::any_cast<int>(end.user_data), 7);
  EXPECT_EQ(base::ReadFileText(Target()), Pattern(kSize));
  EXPECT_FALSE(fs::exists(Partial()));
  ASSERT_FALSE(log_.Entries().empty());
  EXPECT_EQ(log_.Entries().front().kind, "download start");
  EXPECT_EQ(log_.Entries().front().length, 0);
  // Lengths must grow strictly from above 0, so a repeated or falling one fails. The check after
  // the loop makes sure that there was at least one update.
  std::int64_t last = 0;
  for (const auto& entry : log_.Entries()) {
    if (entry.kind == "download update") {
      EXPECT_GT(entry.length, last);
      last = entry.length;
    }
  }
  EXPECT_GT(last, 0);
}

TEST_F(DownloadTest, PathsLeavingTheFolderAndASecondDownloadOfOneTargetAreRefused) {
  // A target named like a partial file would write into, or resume, another download's.
  for (const std::string path : {"../a.dat", "/etc/a.dat", "packs/../../a.dat", "packs/a.dat.download"}) {
    EXPECT_THROW(downloads_.AddDownload(folder_.Path(), path, FileUrl()), std::invalid_argument) << path;
  }
  // No frame is stepped between the two calls, so the first download still holds the target when
  // the second asks for it.
  downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl());
  EXPECT_THROW(downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl()), std::invalid_argument);
}

TEST_F(DownloadTest, APartialFileThatIsASymbolicLinkIsNotWrittenThrough) {
  test_support::TempFolder outside;
  const fs::path victim = outside / "victim";
  outside.Write("victim", "kept");
  // The link is placed where the downloader would put its partial file, so that folder has to be
  // made by hand first.
  fs::create_directories(Partial().parent_path());
  fs::create_symlink(victim, Partial());
  const auto& end = Finish(downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl()));
  EXPECT_EQ(end.kind, "download failure");
  EXPECT_TRUE(base::ReadFileText(victim) == "kept") << "the link was written through";
  EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(DownloadTest, AStatusOtherThan200Or206FailsSavingNothingUnderTheTargetAndKeepsThePartialFile) {
  // A 2xx reply that is neither the whole file nor a part of it fails too.
  for (const std::string status : {"404", "500", "204", "203"}) {
    // Each status is tried from nothing and with 70000 bytes already on disk. The second run shows
    // that the body of an error reply neither replaces those bytes nor is added to them.
    for (const bool resumed : {false, true}) {
      if (resumed) {
        // Write is given a path inside the folder, so the full partial path is made relative to
        // it.
        folder_.Write(Partial().lexically_relative(folder_.Path()), Pattern(kCut));
      }
      const auto& end =
          Finish(downloads_.AddDownload(folder_.Path(), "packs/a.dat", server_.Url("/status/" + status)));
      ASSERT_EQ(end.kind, "download failure") << status;
      EXPECT_NE(end.text.find("HTTP status " + status), std::string::npos) << end.text;
      EXPECT_FALSE(fs::exists(Target())) << status;
      EXPECT_EQ(fs::exists(Partial()) ? base::ReadFileText(Partial()) : "", resumed ? Pattern(kCut) : "")
          << status;
      // The failure reports the bytes still on disk, which are the ones a later attempt can go on
      // from.
      EXPECT_EQ(end.length, resumed ? static_cast<std::int64_t>(kCut) : 0) << status;
      // Left in place, this file would make the first run of the next status start as a resume.
      fs::remove(Partial());
    }
  }
}

TEST_F(DownloadTest, ADownloadTheServerCutIsResumedFromWhereItStopped) {
  // The server stops after 70000 of 200000 bytes, so this attempt fails and leaves a partial file
  // behind.
  const auto& cut =
      Finish(downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl("&mode=cut&at=70000")));
  ASSERT_EQ(cut.kind, "download failure");
  EXPECT_EQ(cut.length, static_cast<std::int64_t>(kCut));
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_EQ(fs::file_size(Partial()), kCut);
  // The start-up clean-up of atomic-save leftovers keeps it.
  EXPECT_EQ(base::RemoveStaleTemporaryFiles(Partial().parent_path()), 0u);
  ASSERT_TRUE(fs::exists(Partial()));
  const int id = downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl());
  const auto& end = Finish(id);
  ASSERT_EQ(end.kind, "download success") << end.text;
  // A resumed download starts at the length already on disk, not at 0.
  EXPECT_EQ(log_.Last("download start", id)->length, static_cast<std::int64_t>(kCut));
  EXPECT_EQ(base::ReadFileText(Target()), Pattern(kSize));
  // The first request asked for the whole file. The second asks from offset 70000, the first
  // missing byte, since offsets count from 0.
  EXPECT_EQ(RangesSeen(server_), (std::vector<std::string>{"", "bytes=70000-"}));
}

TEST(DownloadResumeTest, APartialFileWhoseClockMovedBackIsResumedByAFreshDownloader) {
  test_support::TempFolder folder;
  framework_test::WebTestServer server;
  const std::string url = server.Url("/file/b?size=" + std::to_string(kSize));
  const fs::path target = folder / "b.dat";
  {
    // The block ends the first downloader before the second is made, so the second knows the
    // earlier attempt just by what is on disk.
    Downloader first;
    const auto& cut =
        first.Finish(first.downloads_.AddDownload(folder.Path(), "b.dat", url + "&mode=cut&at=70000"));
    ASSERT_EQ(cut.kind, "download failure");
  }
  const fs::path partial = DownloadComponent::PartialPathOf(target);
  ASSERT_EQ(fs::file_size(partial), kCut);
  // The file's age must not decide whether it is resumed: its time is set back 30 minutes, to
  // before the download began, and its bytes still count.
  fs::last_write_time(partial, fs::last_write_time(partial) - std::chrono::minutes(30));
  Downloader second;
  const int id = second.downloads_.AddDownload(folder.Path(), "b.dat", url);
  const auto& end = second.Finish(id);
  ASSERT_EQ(end.kind, "download success") << end.text;
  EXPECT_EQ(base::ReadFileText(target), Pattern(kSize));
  EXPECT_EQ(second.RangesSeen(server), (std::vector<std::string>{"", "bytes=70000-"}));
}

TEST(DownloadShutdownTest, ACompleteFileWaitingForItsSyncIsPlacedWhenTheDownloaderStops) {
  test_support::TempFolder folder;
  framework_test::WebTestServer server;
  const fs::path target = folder / "c.dat";
  {
    // The folder and the server are declared outside this block, so both still exist when the
    // downloader is destroyed and has the finished file to place.
    Downloader downloader;
    // A transfer that stays running keeps the finished file waiting for its batch.
    downloader.downloads_.AddDownload(folder.Path(), "stalled.dat", server.Url("/stall"));
    downloader.downloads_.AddDownload(folder.Path(), "c.dat",
                                      server.Url("/file/c?size=" + std::to_string(kSize)));
    const fs::path partial = DownloadComponent::PartialPathOf(target);
    // Waits until all bytes are written. A placed target counts too, since the step that completes
    // the file may also place it. With an error code, file_size reports a missing file as the
    // largest value instead of throwing, and that never equals kSize.
    ASSERT_TRUE(StepUntil(downloader.root_.World(), [&] {
      std::error_code error;
      return fs::exists(target) || fs::file_size(partial, error) == kSize;
    }));
  }
  // No frame runs after the block, so a file that was still waiting can have been placed just by
  // the downloader's teardown.
  EXPECT_EQ(base::ReadFileText(target), Pattern(kSize));
  EXPECT_FALSE(fs::exists(DownloadComponent::PartialPathOf(target)));
}

TEST_F(DownloadTest, ARangeAnsweredWithTheWholeFileOrAWrongRangeStartsTheFileOver) {
  struct Case {
    std::string mode;
    std::vector<std::string> ranges;  // what the server saw
    bool restarted;                   // a second transfer fetched the whole file
  };
  // With ignore-range the reply to the range request is already the whole file, so one transfer is
  // enough. With the other two modes the reply cannot be used, and a second request goes out
  // without a range.
  const std::vector<Case> cases{
      {"ignore-range", {"bytes=70000-"}, false},
      {"bad-range", {"bytes=70000-", ""}, true},
      {"garbled-range", {"bytes=70000-", ""}, true},
  };
  // One server answers all the cases and its list keeps growing, so the expected list grows with
  // it: one entry after the first case, three after the second, five after the third.
  std::vector<std::string> seen;
  for (const auto& c : cases) {
    // Bytes that are not the file's: appending to them would show.
    folder_.Write(Partial().lexically_relative(folder_.Path()), std::string(kCut, 'x'));
    const int id = downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl("&mode=" + c.mode));
    const auto& end = Finish(id);
    ASSERT_EQ(end.kind, "download success") << c.mode << ": " << end.text;
    EXPECT_EQ(base::ReadFileText(Target()), Pattern(kSize)) << c.mode;
    // One start; a restart shows as an update with length 0 before any other.
    int starts = 0;
    std::vector<std::int64_t> updates;
    for (const auto& entry : log_.Entries()) {
      // The log still holds the earlier cases, so the entries are picked by their id.
      if (entry.serial_id == id && entry.kind == "download start") {
        ++starts;
      } else if (entry.serial_id == id && entry.kind == "download update") {
        updates.push_back(entry.length);
      }
    }
    EXPECT_EQ(starts, 1) << c.mode;
    ASSERT_FALSE(updates.empty()) << c.mode;
    // The comparison works both ways: a restart has to begin with an update of 0, and a case
    // without a restart must not.
    EXPECT_EQ(updates.front() == 0, c.restarted) << c.mode;
    seen.insert(seen.end(), c.ranges.begin(), c.ranges.end());
    EXPECT_EQ(RangesSeen(server_), seen) << c.mode;
    fs::remove(Target());
  }
}

TEST_F(DownloadTest, BadRepliesFailClearlyAndKeepWhatWasWrittenForAResume) {
  struct Case {
    std::string query;
    std::string message;
    std::size_t kept;  // bytes left in the partial file
  };
  // With long-total the download starts from 70000 bytes, receives the other 130000 and still
  // fails, because the announced total is 200010. The bytes written so far stay on disk, and their
  // count is the length the failure reports.
  const std::vector<Case> cases{
      {"&mode=partial-always", "whole file with part of it", 0},
      {"&mode=long-total", "ended at 200000 of 200010 bytes", kSize},
      // A range of unknown total, cut where a close-delimited body cannot tell.
      {"&mode=unsized-cut&at=150000", "ended at 150000 of 200000 bytes", 150000},
      {"&mode=cut&at=150000", "", 150000},
  };
  for (const auto& c : cases) {
    // The case before may have left a partial file, which would turn this one into a resume.
    fs::remove(Partial());
    // These two modes concern the reply to a range request, so a partial file is put in place to
    // make the downloader send one.
    if (c.query.starts_with("&mode=long-total") || c.query.starts_with("&mode=unsized-cut")) {
      folder_.Write(Partial().lexically_relative(folder_.Path()), Pattern(kCut));
    }
    const auto& end = Finish(downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl(c.query)));
    EXPECT_EQ(end.kind, "download failure") << c.query;
    EXPECT_NE(end.text.find(c.message), std::string::npos) << c.query << ": " << end.text;
    EXPECT_FALSE(fs::exists(Target())) << c.query;
    EXPECT_EQ(fs::exists(Partial()) ? fs::file_size(Partial()) : 0u, c.kept) << c.query;
    EXPECT_EQ(end.length, static_cast<std::int64_t>(c.kept)) << c.query;
  }
}

TEST_F(DownloadTest, A416DiscardsThePartialFile) {
  // Unlike the other failures, a 416 must not keep these bytes: the next attempt would ask for the
  // same range and could be refused in the same way again.
  folder_.Write(Partial().lexically_relative(folder_.Path()), Pattern(kCut));
  const auto& end =
      Finish(downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl("&mode=refuse-range")));
  ASSERT_EQ(end.kind, "download failure");
  EXPECT_NE(end.text.find("416"), std::string::npos) << end.text;
  EXPECT_NE(end.text.find("discarded"), std::string::npos) << end.text;
  EXPECT_EQ(end.length, 0);
  EXPECT_FALSE(fs::exists(Partial()));
  EXPECT_FALSE(fs::exists(Target()));
  // The next attempt fetches the whole file.
  EXPECT_EQ(Finish(downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl())).kind,
            "download success");
  EXPECT_EQ(base::ReadFileText(Target()), Pattern(kSize));
}

TEST_F(DownloadTest, TheSpeedIsMeasuredWhileBytesArriveAndReadsZeroOnceIdle) {
  EXPECT_EQ(downloads_.CurrentSpeed(), 0.0f);
  const int id = downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl());
  float fastest = 0;
  // The speed is sampled at each check while the transfer runs, because it falls back to zero once
  // the bytes stop.
  ASSERT_TRUE(StepUntil(root_.World(), [&] {
    fastest = std::max(fastest, downloads_.CurrentSpeed());
    return log_.DownloadEnded(id);
  }));
  EXPECT_GT(fastest, 0.0f);
  // Even if all 200000 bytes arrived within one window, the speed could not exceed the file size
  // divided by the window's length.
  EXPECT_LE(fastest, static_cast<float>(kSize) / DownloadComponent::kSpeedWindowSeconds);
  // Five frames of 0.25 s step through 1.25 s with no bytes arriving.
  for (int frame = 0; frame < 5; ++frame) {
    root_.World().Step(0.25f);
  }
  EXPECT_EQ(downloads_.CurrentSpeed(), 0.0f);
}

TEST_F(DownloadTest, AtMostTheParallelTransfersRunAndARemovedDownloadKeepsItsPartialFile) {
  Configure(true, 2);
  std::vector<int> ids;
  for (const std::string name : {"1", "2", "3"}) {
    // The three downloads have targets of their own but share a URL that keeps a transfer open, so
    // none ends by itself and the counts below depend on the limit of 2.
    ids.push_back(downloads_.AddDownload(folder_.Path(), name, server_.Url("/stall")));
  }
  root_.World().Step(0.016f);
  EXPECT_EQ(downloads_.WorkingTaskCount(), 2);
  EXPECT_EQ(downloads_.WaitingTaskCount(), 1);
  EXPECT_TRUE(downloads_.RemoveDownload(ids[0]));
  // The download is gone after the first removal, so a second one reports false instead of
  // throwing.
  EXPECT_FALSE(downloads_.RemoveDownload(ids[0]));
  // The freed place goes to the waiting download in this frame, which brings the working count
  // back to 2.
  root_.World().Step(0.016f);
  EXPECT_EQ(downloads_.WorkingTaskCount(), 2);
  EXPECT_EQ(downloads_.WaitingTaskCount(), 0);
  downloads_.RemoveAllDownloads();
  // The extra frames give a late success or failure event time to appear. Removal is silent, so
  // the log may hold nothing but start entries.
  for (int frame = 0; frame < 5; ++frame) {
    root_.World().Step(0.016f);
  }
  for (const auto& entry : log_.Entries()) {
    EXPECT_EQ(entry.kind, "download start");
  }
  EXPECT_FALSE(fs::exists(folder_ / "1"));
}

TEST_F(DownloadTest, ACompleteDownloadWaitingForItsSyncCanBeRemoved) {
  for (const bool all : {false, true}) {
    // A transfer that stays running keeps the finished file waiting for its batch.
    downloads_.AddDownload(folder_.Path(), "stalled.dat", server_.Url("/stall"));
    const int id = downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl());
    ASSERT_TRUE(StepUntil(root_.World(), [&] {
      std::error_code error;
      return fs::file_size(Partial(), error) == kSize;
    }));
    // The file is fully written but not yet under its own name, and its download still counts as
    // working next to the stalled one.
    ASSERT_FALSE(fs::exists(Target()));
    EXPECT_EQ(downloads_.WorkingTaskCount(), 2);
    if (all) {
      downloads_.RemoveAllDownloads();
    } else {
      EXPECT_TRUE(downloads_.RemoveDownload(id));
      EXPECT_FALSE(downloads_.RemoveDownload(id));
    }
    EXPECT_EQ(downloads_.WorkingTaskCount(), all ? 0 : 1) << all;
    // Past the batch's delay, when it would have been placed.
    std::this_thread::sleep_for(DownloadComponent::kSyncBatchDelay * 2);
    root_.World().Step(0.016f);
    EXPECT_EQ(log_.Last("download success", id), nullptr) << all;
    EXPECT_FALSE(fs::exists(Target())) << all;
    // Removing a download at this stage also deletes its finished partial file, so nothing is left
    // to resume.
    EXPECT_FALSE(fs::exists(Partial())) << all;
    // Ends the stalled download if it is still there; the next round adds stalled.dat again, which
    // is refused while a download of that target is active.
    downloads_.RemoveAllDownloads();
  }
}

TEST_F(DownloadTest, AStartThatFailsLeavesNoFolderOrFileBehind) {
  struct Case {
    std::string path;
    std::string uri;
    std::string message;
  };
  // File names are commonly limited to 255 bytes: 250 characters fit, but not with the partial
  // file's suffix added.
  const std::vector<Case> cases{
      {"new/deeper/a.dat", "ftp://127.0.0.1/a.dat", "only http and https"},
      // The target's name fits; its partial file's is too long to create.
      {"new/deeper/" + std::string(250, 'x'), FileUrl(), "File name too long"},
  };
  for (const auto& c : cases) {
    const auto& end = Finish(downloads_.AddDownload(folder_.Path(), c.path, c.uri));
    EXPECT_EQ(end.kind, "download failure") << c.path;
    EXPECT_NE(end.text.find(c.message), std::string::npos) << end.text;
    // This is the topmost folder the paths would need, so its absence also shows that the deeper
    // folder and any file in it are gone.
    EXPECT_FALSE(fs::exists(folder_ / "new")) << c.path;
  }
}

TEST_F(DownloadTest, PlainHttpIsRefusedUnlessAllowedAndHttpsNeedsATrustedCertificate) {
  Configure(false);
  const auto& refused = Finish(downloads_.AddDownload(folder_.Path(), "packs/a.dat", FileUrl()));
  EXPECT_EQ(refused.kind, "download failure");
  EXPECT_NE(refused.text.find("plain http is not allowed"), std::string::npos) << refused.text;
  framework_test::TestCertificate certificate;
  framework_test::WebTestServer secure(certificate);
  const std::string url = secure.Url("/file/a?size=" + std::to_string(kSize));
  EXPECT_EQ(Finish(downloads_.AddDownload(folder_.Path(), "packs/a.dat", url)).kind, "download failure");
  EXPECT_FALSE(fs::exists(Target()));
  // The one setting that differs from the failed attempt is ca_file, which now holds the server's
  // certificate; plain http stays refused. The number 4 repeats the default, since the argument
  // after it has to be given.
  Configure(false, 4, certificate.Cert());
  EXPECT_EQ(Finish(downloads_.AddDownload(folder_.Path(), "packs/a.dat", url)).kind, "download success");
  EXPECT_EQ(base::ReadFileText(Target()), Pattern(kSize));
}

}  // namespace

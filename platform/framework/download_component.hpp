#pragma once

#include <any>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/framework/framework_component.hpp"
#include "platform/framework/web_transfer_settings.hpp"

namespace framework {

class CurlMulti;
class EventPool;

// The downloader: files fetched on libcurl's multi interface, moved on in
// this component's update on the main thread, with start, update, success
// and failure events through the event pool.
//
// A download is written to its partial file beside the target
// (PartialPathOf), which a later download of the same target resumes with an
// HTTP Range request, whatever its clock says. Only a complete file, synced,
// is renamed to the target: a failed or removed download never leaves a file
// under the final name. Complete files are synced and renamed in batches
// (after kSyncBatchDelay, at kSyncBatchFiles, or when nothing else runs), so
// that one disk commit serves many; their success events follow. Only 200
// (the whole file) and 206 (a part) are taken; any other status fails. A
// Range request answered with the whole file (200) or with a Content-Range
// that does not start where the partial file ends starts the file over; a 416
// discards the partial file.
class DownloadComponent final : public FrameworkComponent {
 public:
  DownloadComponent();
  ~DownloadComponent() override;

  std::string_view TypeName() const noexcept override { return "DownloadComponent"; }

  // For downloads started afterwards; the parallel transfers at once. Throws
  // std::invalid_argument for fewer than 1 parallel transfer.
  void SetSettings(WebTransferSettings settings);
  const WebTransferSettings& Settings() const noexcept { return settings_; }
  float Timeout() const noexcept { return static_cast<float>(settings_.timeout_seconds); }
  int ParallelTransfers() const noexcept { return settings_.parallel_transfers; }

  // Fetches DOWNLOAD_URI to engine::JoinInside(FOLDER, RELATIVE_PATH) and
  // returns the download's serial id. Throws std::invalid_argument for a path
  // that leaves FOLDER, for a target named like a partial file (".download")
  // and for a target another download already fills. A
  // URI the settings refuse gets a failure event.
  int AddDownload(const std::filesystem::path& folder, const std::string& relativePath,
                  const std::string& downloadUri, std::any userData = {});
  // Drops a waiting or running download without an event, keeping what it
  // received in the partial file, or a complete one waiting for its sync,
  // removing its partial file; false when none.
  bool RemoveDownload(int serialId);
  void RemoveAllDownloads();

  int WaitingTaskCount() const noexcept { return static_cast<int>(waiting_.size()); }
  // Running transfers and complete files waiting for their sync.
  int WorkingTaskCount() const noexcept { return static_cast<int>(running_.size() + finishing_.size()); }
  // Bytes per second received over the last second of frame (real) time, 0
  // when nothing arrived in it.
  float CurrentSpeed() const noexcept { return current_speed_; }

  // "<name>.download" beside PATH. No start-up clean-up removes such a name.
  static std::filesystem::path PartialPathOf(const std::filesystem::path& path);

  static constexpr double kSpeedWindowSeconds = 1.0;
  // The longest a complete file waits for the sync of its batch (real time).
  static constexpr std::chrono::milliseconds kSyncBatchDelay{50};
  // The most complete files (each with its file open) waiting for a sync.
  static constexpr std::size_t kSyncBatchFiles = 64;

 protected:
  void Update() override;
  void OnShutdown() override;

 private:
  struct Task;
  class Transfer;

  // Drops the waiting and running downloads; complete files stay to be placed.
  void StopTransfers();
  void StartWaiting(EventPool& events);
  void Finish(EventPool& events, Transfer& transfer, int result);
  void Fail(EventPool& events, Transfer& done, std::string failure);
  // Syncs and renames the complete files once their batch is due (AT_ONCE:
  // now); raises their events unless EVENTS is null.
  void PlaceFinished(EventPool* events, bool at_once);
  void MeasureSpeed(std::int64_t received);
  bool Fills(const std::filesystem::path& target) const;

  WebTransferSettings settings_;
  int next_serial_id_ = 1;
  std::deque<std::unique_ptr<Task>> waiting_;
  std::deque<std::unique_ptr<Transfer>> running_;
  std::deque<std::unique_ptr<Transfer>> finishing_;  // complete, waiting for their batch's sync
  std::chrono::steady_clock::time_point oldest_finishing_;
  std::unique_ptr<CurlMulti> multi_;
  std::deque<std::pair<double, std::int64_t>> speed_samples_;  // (time, bytes) of recent frames
  float current_speed_ = 0.0f;
};

}  // namespace framework

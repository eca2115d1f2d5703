/*
 * Downloads files over HTTP into partial files next to their targets, resuming from what an
 * earlier attempt left. AddDownload only queues a Task; Update moves it into a Transfer, lets
 * libcurl run, and passes finished ones through Finish to a batch that PlaceFinished syncs and
 * renames into place. A download therefore sits in one of waiting_, running_ or finishing_, and
 * its Task is handed along with it. Outcomes are reported as pooled event records, and without an
 * EventComponent Update does nothing.
 */
#include "platform/framework/download_component.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/safe_path.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/curl_transfer.hpp"
#include "platform/framework/download_events.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/reference_pool.hpp"

namespace framework {

namespace {

constexpr std::int64_t kWriteBackStep = 256 * 1024;
constexpr std::string_view kPartialSuffix = ".download";

std::string SystemError(const std::string& what, const std::filesystem::path& path) {
  return what + " '" + path.string() + "': " + std::strerror(errno);
}

// The partial file's size, 0 when there is none.
std::int64_t SizeOf(const std::filesystem::path& path) {
  struct stat info {};
  // Any stat failure, and anything but a regular file, counts as 0 too, which Fail treats as
  // nothing to resume.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size)
                                                                   : 0;
}

}  // namespace

// What a download needs across attempts; starting over moves it into a fresh Task and queues it
// again.
struct DownloadComponent::Task {
  int serial_id = 0;
  std::filesystem::path path;
  std::filesystem::path partial;
  std::string uri;
  std::any user_data;
  bool started_over = false;  // once: a wrong Content-Range made it fetch the whole file
};

// One attempt at a download: writes the reply's body to the partial file once Judge has accepted
// the headers. A problem found on the way is kept in refusal_ for Finish to report.
class DownloadComponent::Transfer final : public CurlTransfer {
 public:
  // Opens the partial file when there is one; makes nothing on disk.
  Transfer(std::unique_ptr<Task> task, const WebTransferSettings& settings)
      : CurlTransfer(task->uri, settings, Deadline::Stalled), task_(std::move(task)) {
    // A symbolic link in the partial file's place could lead out of the folder.
    fd_ = ::open(task_->partial.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
      // No partial file yet: fd_ stays -1 and no range is set, so the whole file is requested.
      if (errno == ENOENT) {
        return;
      }
      throw std::runtime_error(SystemError("cannot open", task_->partial));
    }
    try {
      // Seeking to the end gives the size and also leaves the position where new bytes belong.
      // With 1000 bytes on disk, offset_ and length_ become 1000 and the request asks for byte
      // 1000 onward.
      const off_t end = ::lseek(fd_, 0, SEEK_END);
      if (end < 0) {
        throw std::runtime_error(SystemError("cannot read", task_->partial));
      }
      offset_ = length_ = written_back_ = static_cast<std::int64_t>(end);
      if (offset_ > 0) {
        SetRangeFrom(static_cast<std::uint64_t>(offset_));
      }
    } catch (...) {
      // The destructor does not run for a constructor that throws, so the descriptor is closed
      // here.
      Close();
      throw;
    }
  }

  // Creates the partial file, and the folders it needs, when there was none;
  // a failure removes the folders it made.
  void CreateFileIfNew() {
    if (fd_ >= 0) {
      return;
    }
    const std::filesystem::path folder = task_->partial.parent_path();
    std::filesystem::path outermost_made;
    // Climbs to the first folder that exists. If /data exists and the file goes into /data/a/b,
    // outermost_made ends as /data/a.
    for (auto at = folder; !at.empty() && at != at.parent_path(); at = at.parent_path()) {
      std::error_code error;
      if (std::filesystem::symlink_status(at, error).type() != std::filesystem::file_type::not_found) {
        break;
      }
      outermost_made = at;
    }
    try {
      std::filesystem::create_directories(folder);
      // O_EXCL makes this fail if a file has appeared since the constructor found none, as its
      // bytes would not be counted in offset_.
      fd_ = ::open(task_->partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
      if (fd_ < 0) {
        throw std::runtime_error(SystemError("cannot create", task_->partial));
      }
    } catch (...) {
      // Removes from the innermost folder outward; remove fails on a folder that is not empty, so
      // files others put there survive.
      for (auto at = folder; !outermost_made.empty(); at = at.parent_path()) {
        std::error_code ignored;
        std::filesystem::remove(at, ignored);
        if (at == outermost_made) {
          break;
        }
      }
      throw;
    }
  }

  ~Transfer() override { Close(); }

  Task& GetTask() noexcept { return *task_; }
  std::int64_t Offset() const noexcept { return offset_; }
  std::int64_t Length() const noexcept { return length_; }
  const std::string& Refusal() const noexcept { return refusal_; }
  bool WantsStartOver() const noexcept { return start_over_; }
  // Where a 206 reply said the file ends (its total, or the end of its range
  // when the total is unknown), which the file must reach.
  const std::optional<std::uint64_t>& Total() const noexcept { return total_; }
  // Bytes received since the last call.
  std::int64_t TakeReceived() noexcept { return std::exchange(received_, 0); }

  // Judges a reply that ended before its first body byte (an empty body).
  void JudgeIfNotYet() {
    // Without a body OnBody never ran, so a bad status such as 404 would otherwise go unnoticed.
    if (!judged_) {
      Judge();
    }
  }

  // Syncs the complete file; the error, or empty.
  std::string Sync() {
    return ::fsync(fd_) == 0 ? std::string() : SystemError("cannot sync", task_->partial);
  }

  // Renames the synced file into place; the error, or empty.
  std::string Place() {
    Close();
    // rename replaces an existing target in one step, so readers see the old file or the complete
    // new one.
    if (::rename(task_->partial.c_str(), task_->path.c_str()) != 0) {
      return SystemError("cannot rename into place", task_->path);
    }
    return {};
  }

  // Drops a complete file: resuming it could only earn a 416.
  void Discard() noexcept {
    Close();
    std::error_code ignored;
    std::filesystem::remove(task_->partial, ignored);
  }

  void Close() noexcept {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 protected:
  bool OnBody(const char* data, std::size_t size) override {
    if (!judged_ && !Judge()) {
      return false;
    }
    while (size > 0) {
      // write may take fewer bytes than asked, so the loop advances by what was taken; an
      // interrupted call is just repeated.
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        refusal_ = SystemError("cannot write", task_->partial);
        return false;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
      length_ += written;
      received_ += written;
    }
    // Starts writing back what arrived, so the sync at the end has little
    // left to wait for.
    if (length_ - written_back_ >= kWriteBackStep) {
      ::sync_file_range(fd_, written_back_, length_ - written_back_, SYNC_FILE_RANGE_WRITE);
      // Moves on even if the request failed: it is only a head start, and Sync still has to make
      // the data durable.
      written_back_ = length_;
    }
    return true;
  }

 private:
  // Decides, once the headers are in, whether the body extends the partial
  // file, replaces it, or is not taken at all.
  bool Judge() {
    judged_ = true;
    const auto status = Headers().Status();
    if (!status) {
      refusal_ = "the reply has no valid HTTP status line";
      return false;
    }
    if (*status != 200 && *status != 206) {
      refusal_ = "the server answered HTTP status " + std::to_string(*status);
      if (IsSuccessStatus(*status)) {
        refusal_ += ", which is neither the whole file (200) nor a part of it (206)";
      }
      return false;
    }
    if (*status == 206) {
      // No range was requested, so a part cannot be taken for the whole file.
      if (offset_ == 0) {
        refusal_ = "the server answered a request for the whole file with part of it (206)";
        return false;
      }
      const auto& range = Headers().Range();
      // The part has to begin exactly where the file ends: at offset_ 1000 a range from 900 would
      // duplicate bytes and one from 1100 would leave a gap.
      if (!range || range->first != static_cast<std::uint64_t>(offset_)) {
        start_over_ = true;
        refusal_ = Headers().HasContentRange()
                       ? "the reply's Content-Range does not continue the partial file"
                       : "the partial reply has no Content-Range";
        return false;
      }
      // Range ends are inclusive: 1000-4999 with an unknown total gives 4999 + 1 = 5000 bytes.
      total_ = range->total ? *range->total : range->last + 1;
      return true;
    }
    if (offset_ > 0) {
      Log::Info("'" + Uri() + "' answered the range request with the whole file; starting '" +
                task_->path.string() + "' over");
      // Both steps are needed: truncating does not move the write position, so after 1000 old
      // bytes the new body would start behind 1000 zero bytes.
      if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
        refusal_ = SystemError("cannot start over", task_->partial);
        return false;
      }
      offset_ = length_ = written_back_ = 0;
    }
    return true;
  }

 private:
  std::unique_ptr<Task> task_;
  int fd_ = -1;
  std::int64_t offset_ = 0;  // where this reply's body starts in the file
  std::int64_t length_ = 0;  // bytes in the partial file
  std::int64_t received_ = 0;
  std::int64_t written_back_ = 0;  // bytes whose write-back has been started
  bool judged_ = false;
  bool start_over_ = false;
  std::optional<std::uint64_t> total_;
  std::string refusal_;
};

DownloadComponent::DownloadComponent() : multi_(std::make_unique<CurlMulti>()) {}

// Unfinished downloads stop and keep their partial files, while complete ones are still put in
// place, without events. After OnShutdown the lists are empty and this does nothing.
DownloadComponent::~DownloadComponent() {
  StopTransfers();
  PlaceFinished(nullptr, true);
}

std::filesystem::path DownloadComponent::PartialPathOf(const std::filesystem::path& path) {
  std::filesystem::path partial = path;
  // Appends without a separator: maps/a.bin becomes maps/a.bin.download, in the same folder, so
  // the final rename needs no copying.
  partial += kPartialSuffix;
  return partial;
}

void DownloadComponent::SetSettings(WebTransferSettings settings) {
  if (settings.parallel_transfers < 1) {
    throw std::invalid_argument("downloads need at least 1 parallel transfer");
  }
  settings_ = std::move(settings);
}

// Two downloads of one target would write the same partial file, so all three stages are searched.
bool DownloadComponent::Fills(const std::filesystem::path& target) const {
  return std::any_of(waiting_.begin(), waiting_.end(),
                     [&](const auto& task) { return task->path == target; }) ||
         std::any_of(running_.begin(), running_.end(),
                     [&](const auto& transfer) { return transfer->GetTask().path == target; }) ||
         std::any_of(finishing_.begin(), finishing_.end(),
                     [&](const auto& transfer) { return transfer->GetTask().path == target; });
}

int DownloadComponent::AddDownload(const std::filesystem::path& folder, const std::string& relativePath,
                                   const std::string& downloadUri, std::any userData) {
  auto task = std::make_unique<Task>();
  task->path = engine::JoinInside(folder, relativePath);
  // Such a target would be another download's partial file, or be resumed as one.
  if (task->path.filename().string().ends_with(kPartialSuffix)) {
    throw std::invalid_argument("'" + task->path.string() + "' has the name of a partial download");
  }
  if (Fills(task->path)) {
    throw std::invalid_argument("'" + task->path.string() + "' is already being downloaded");
  }
  task->partial = PartialPathOf(task->path);
  task->uri = downloadUri;
  task->user_data = std::move(userData);
  task->serial_id = next_serial_id_++;
  const int serial_id = task->serial_id;
  waiting_.push_back(std::move(task));
  return serial_id;
}

// Raises no event. A waiting or running download leaves its partial file for a later resume, but a
// complete one not yet placed is deleted.
bool DownloadComponent::RemoveDownload(int serialId) {
  const auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                    [serialId](const auto& task) { return task->serial_id == serialId; });
  if (waiting != waiting_.end()) {
    waiting_.erase(waiting);
    return true;
  }
  const auto running = std::find_if(running_.begin(), running_.end(), [serialId](const auto& transfer) {
    return transfer->GetTask().serial_id == serialId;
  });
  if (running != running_.end()) {
    // Taken out of the multi before erase destroys the transfer.
    multi_->Remove(**running);
    running_.erase(running);
    return true;
  }
  const auto finishing = std::find_if(finishing_.begin(), finishing_.end(), [serialId](const auto& transfer) {
    return transfer->GetTask().serial_id == serialId;
  });
  if (finishing == finishing_.end()) {
    return false;
  }
  (*finishing)->Discard();
  finishing_.erase(finishing);
  return true;
}

void DownloadComponent::RemoveAllDownloads() {
  StopTransfers();
  for (auto& transfer : finishing_) {
    transfer->Discard();
  }
  finishing_.clear();
}

void DownloadComponent::StopTransfers() {
  waiting_.clear();
  for (auto& transfer : running_) {
    multi_->Remove(*transfer);
  }
  running_.clear();
}

namespace {

template <class Record>
std::shared_ptr<Record> RecordOf(int serialId, const std::filesystem::path& path, const std::string& uri,
                                 std::int64_t length, std::any userData) {
  auto record = ReferencePool::Acquire<Record>();
  record->SerialId = serialId;
  record->DownloadPath = path.string();
  record->DownloadUri = uri;
  record->CurrentLength = length;
  record->UserData = std::move(userData);
  return record;
}

void RaiseFailure(EventPool& events, const std::string& message, int serialId,
                  const std::filesystem::path& path, const std::string& uri, std::int64_t length,
                  std::any userData) {
  auto record = RecordOf<DownloadFailureEventArgs>(serialId, path, uri, length, std::move(userData));
  record->ErrorMessage = message;
  events.Fire(std::any(), std::move(record));
}

}  // namespace

void DownloadComponent::Update() {
  auto* component = GetGameObject().GetComponent<EventComponent>();
  if (component == nullptr) {
    return;
  }
  EventPool& events = component->Pool();
  // Fills free slots before the transfers run; the second call below refills those that finished
  // ones gave up.
  StartWaiting(events);
  std::int64_t received = 0;
  if (!running_.empty()) {
    const auto report_progress = [&](Transfer& transfer) {
      if (const std::int64_t bytes = transfer.TakeReceived()) {
        received += bytes;
        Task& task = transfer.GetTask();
        events.Fire(std::any(), RecordOf<DownloadUpdateEventArgs>(task.serial_id, task.path, task.uri,
                                                                  transfer.Length(), task.user_data));
      }
    };
    for (const CurlMulti::Finished& finished : multi_->Perform()) {
      auto& transfer = static_cast<Transfer&>(*finished.transfer);
      // Has to precede Finish, which takes the transfer out of running_ and may destroy it.
      report_progress(transfer);  // a file that arrived within one frame still shows its progress
      Finish(events, transfer, finished.result);
    }
    for (auto& transfer : running_) {
      report_progress(*transfer);
    }
    StartWaiting(events);
  }
  // Also runs with no transfers left, otherwise the last batch would never be placed.
  PlaceFinished(&events, false);
  MeasureSpeed(received);
}

// Averages over a sliding window: old samples are dropped and the rest divided by the window's
// full length. Called with 0 bytes too, so the speed falls back to 0 when nothing arrives.
void DownloadComponent::MeasureSpeed(std::int64_t received) {
  const double now = GetWorld().RealtimeExact();
  if (received > 0) {
    speed_samples_.emplace_back(now, received);
  }
  while (!speed_samples_.empty() && speed_samples_.front().first <= now - kSpeedWindowSeconds) {
    speed_samples_.pop_front();
  }
  std::int64_t total = 0;
  for (const auto& [time, bytes] : speed_samples_) {
    total += bytes;
  }
  current_speed_ = static_cast<float>(static_cast<double>(total) / kSpeedWindowSeconds);
}

void DownloadComponent::StartWaiting(EventPool& events) {
  while (!waiting_.empty() && static_cast<int>(running_.size()) < settings_.parallel_transfers) {
    std::unique_ptr<Task> task = std::move(waiting_.front());
    waiting_.pop_front();
    // Copied before the task is moved away, because a Transfer constructor that throws destroys
    // the task with it and the failure event still needs these.
    const int serial_id = task->serial_id;
    const std::filesystem::path path = task->path;
    const std::string uri = task->uri;
    std::any user_data = task->user_data;
    const bool restart = task->started_over;
    std::unique_ptr<Transfer> transfer;
    bool added = false;
    try {
      // The URI is checked and libcurl has taken the transfer before anything is made on disk.
      transfer = std::make_unique<Transfer>(std::move(task), settings_);
      multi_->Add(*transfer);
      added = true;
      transfer->CreateFileIfNew();
    } catch (const std::exception& error) {
      if (added) {
        multi_->Remove(*transfer);
      }
      RaiseFailure(events, error.what(), serial_id, path, uri, SizeOf(PartialPathOf(path)),
                   std::move(user_data));
      continue;
    }
    const std::int64_t offset = transfer->Offset();
    running_.push_back(std::move(transfer));
    // A download starts once; starting over shows as its length dropping to 0.
    if (restart) {
      events.Fire(std::any(),
                  RecordOf<DownloadUpdateEventArgs>(serial_id, path, uri, 0, std::move(user_data)));
    } else {
      events.Fire(std::any(),
                  RecordOf<DownloadStartEventArgs>(serial_id, path, uri, offset, std::move(user_data)));
    }
  }
}

void DownloadComponent::Finish(EventPool& events, Transfer& transfer, int result) {
  std::unique_ptr<Transfer> done = TakeRunning(running_, transfer);
  if (!done) {
    return;
  }
  Task& task = done->GetTask();
  const auto code = static_cast<CURLcode>(result);
  if (code == CURLE_OK) {
    done->JudgeIfNotYet();
  }
  // Only the first mismatch earns a fresh attempt, so a server that keeps sending wrong ranges
  // cannot cause an endless loop. If the truncate fails, the refusal is reported as a failure
  // below.
  if (done->WantsStartOver() && !task.started_over) {
    Log::Warning("'" + task.uri + "': " + done->Refusal() + "; starting '" + task.path.string() + "' over");
    done->Close();
    if (::truncate(task.partial.c_str(), 0) == 0) {
      task.started_over = true;
      std::unique_ptr<Task> again = std::make_unique<Task>(std::move(task));
      // At the front, so it is the next to start; its empty partial file makes the new Transfer
      // ask for the whole file.
      waiting_.push_front(std::move(again));
      return;
    }
  }
  // The refusal comes first, as it is more exact than libcurl's error for a transfer that OnBody
  // stopped.
  std::string failure = done->Refusal();
  if (failure.empty() && code != CURLE_OK) {
    failure = done->ErrorText(code);
  }
  // Catches a resumed file that came up short, such as 4200 bytes when Content-Range promised
  // 5000.
  if (failure.empty() && done->Total() && static_cast<std::uint64_t>(done->Length()) != *done->Total()) {
    failure = "the file ended at " + std::to_string(done->Length()) + " of " +
              std::to_string(*done->Total()) + " bytes";
  }
  if (failure.empty()) {
    // The delay counts from the first file of a batch; later ones do not extend it.
    if (finishing_.empty()) {
      oldest_finishing_ = std::chrono::steady_clock::now();
    }
    finishing_.push_back(std::move(done));
    return;
  }
  Fail(events, *done, failure);
}

// Reports the size still on disk, so a listener can tell what a retry would resume from. After a
// 416 the file is dropped, since the same range would be refused again.
void DownloadComponent::Fail(EventPool& events, Transfer& done, std::string failure) {
  Task& task = done.GetTask();
  done.Close();
  std::int64_t kept = SizeOf(task.partial);
  if (kept == 0) {
    std::error_code ignored;
    std::filesystem::remove(task.partial, ignored);  // nothing to resume
  } else if (done.Headers().Status() == 416) {
    std::error_code ignored;
    std::filesystem::remove(task.partial, ignored);
    failure += "; the partial file was discarded";
    kept = 0;
  }
  RaiseFailure(events, failure, task.serial_id, task.path, task.uri, kept, std::move(task.user_data));
}

void DownloadComponent::PlaceFinished(EventPool* events, bool at_once) {
  if (finishing_.empty()) {
    return;
  }
  // Files wait to be synced together until the batch is full, its oldest has waited long enough,
  // or no other download is left to join it.
  const bool due = at_once || finishing_.size() >= kSyncBatchFiles ||
                   (running_.empty() && waiting_.empty()) ||
                   std::chrono::steady_clock::now() - oldest_finishing_ >= kSyncBatchDelay;
  if (!due) {
    return;
  }
  // One sync after another: the first commits what all of them changed, so
  // the rest find little left to do.
  std::deque<std::unique_ptr<Transfer>> batch = std::move(finishing_);
  finishing_.clear();
  // Matched to batch by index; an empty string means the file is fine so far.
  std::vector<std::string> failures;
  for (auto& done : batch) {
    failures.push_back(done->Sync());
  }
  std::vector<std::filesystem::path> folders;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (failures[i].empty()) {
      failures[i] = batch[i]->Place();
    }
    const auto folder = batch[i]->GetTask().path.parent_path();
    if (failures[i].empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  for (const auto& folder : folders) {
    // Syncing the folder makes the renames themselves last through a power loss; a folder that
    // cannot be opened is skipped, as its files are already in place.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  // At shutdown nothing is reported, and a file that failed to sync or move keeps its partial
  // name.
  if (events == nullptr) {
    return;
  }
  // Success is announced only after the rename and the folder syncs, so the file is already at its
  // final path when the event is fired.
  for (std::size_t i = 0; i < batch.size(); ++i) {
    Transfer& done = *batch[i];
    Task& task = done.GetTask();
    if (!failures[i].empty()) {
      Fail(*events, done, failures[i]);
      continue;
    }
    events->Fire(std::any(), RecordOf<DownloadSuccessEventArgs>(task.serial_id, task.path, task.uri,
                                                                done.Length(), std::move(task.user_data)));
  }
}

void DownloadComponent::OnShutdown() {
  StopTransfers();
  PlaceFinished(nullptr, true);
}

}  // namespace framework

// The resource manager's versions, packs and updates. Layout of the
// read-write folder (below "Resources", never where scripts are read):
//   version_list.dat     the latest version list, as inflated
//   installed_list.dat   the packs installed and verified, same format
//   Packs/<file name>    installed packs
//   Staging/             downloads in flight; owner.dat names the list they
//                        belong to, and staging of another list is dropped
//   .lock                the advisory lock of one host process
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/safe_path.hpp"
#include "platform/framework/download_component.hpp"
#include "platform/framework/download_events.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/pack_asset_source.hpp"
#include "platform/framework/reference_pool.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/resource_formats.hpp"
#include "platform/framework/resource_pack.hpp"
#include "platform/framework/resource_signature.hpp"
#include "platform/framework/resource_update_events.hpp"

namespace framework {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolder = "Resources";
constexpr std::string_view kInstalledList = "installed_list.dat";
constexpr std::string_view kSignatureSuffix = ".sig";
// The version service gives no length for the signature, so OnDownloadChanged cuts that download
// off past this many bytes; an Ed25519 signature itself takes 64.
constexpr std::int64_t kMaxSignatureLength = 1024;

// Works byte by byte, so a UTF-8 character of two bytes becomes two escapes: C3 A9 gives "%C3%A9",
// and a space gives "%20". A slash would become "%2F", which is why UriOf splits at the slashes
// before it calls this.
std::string Escape(std::string_view segment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : segment) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      // The shift needs the unsigned byte: where char is signed, 0xC3 is negative and would index
      // before the table.
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// PREFIX "/" FILE_NAME with each segment percent-encoded.
std::string UriOf(std::string_view prefix, std::string_view file_name) {
  std::string uri(prefix);
  // Trailing slashes go, so that exactly one stands between prefix and name: "base//" and "a b/c"
  // give "base/a%20b/c".
  while (!uri.empty() && uri.back() == '/') {
    uri.pop_back();
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t end = file_name.find('/', start);
    uri += '/';
    uri += Escape(file_name.substr(start, end == std::string_view::npos ? file_name.npos : end - start));
    if (end == std::string_view::npos) {
      return uri;
    }
    start = end + 1;
  }
}

// The view borrows the bytes and must not outlive them.
std::string_view TextOf(const base::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A pack's file name may hold "/" segments, so the folders above the file are made first.
void WriteFile(const fs::path& path, const base::Bytes& bytes) {
  fs::create_directories(path.parent_path());
  base::WriteFileAtomically(path, TextOf(bytes));
}

// ROOT / SUB made, refusing a symbolic link on the way: packs and staging
// never land outside the read-write folder.
fs::path FolderInside(const fs::path& root, const fs::path& sub) {
  fs::path at = root;
  for (const fs::path& part : sub) {
    at /= part;
    // symlink_status looks at the link itself instead of its target, and a part that does not
    // exist yet passes and is made below. For "Resources/Packs" both ROOT/Resources and
    // ROOT/Resources/Packs are looked at.
    if (fs::is_symlink(fs::symlink_status(at))) {
      throw std::runtime_error(at.string() +
                               " is a symbolic link; the resource folders must be plain folders");
    }
  }
  fs::create_directories(at);
  return at;
}

std::string DisplayName(const ResourceInfo& resource) {
  return resource.variant.empty() ? resource.name : resource.name + "." + resource.variant;
}

// An update event of RESOURCE's pack with the fields every such event carries.
template <class Record>
std::shared_ptr<Record> PackEvent(const ResourceInfo& resource, const fs::path& pack_path,
                                  const std::string& uri) {
  // CurrentLength is not filled in here, because it differs by event: the start, progress and
  // success events set it themselves.
  auto record = ReferencePool::Acquire<Record>();
  record->Name = DisplayName(resource);
  record->DownloadPath = pack_path.string();
  record->DownloadUri = uri;
  record->ZipLength = resource.compressed_length;
  record->Length = resource.length;
  return record;
}

// Identity, not equality: lengths and hash codes are left out, so a new build of a pack counts as
// the same resource and takes the place of the old entry in Place.
bool SameResource(const ResourceInfo& a, const ResourceInfo& b) {
  return a.name == b.name && a.variant == b.variant;
}

// Held by the lock, the folder is ours: temporary files of a process killed
// while writing a pack, a list or a download are removed. Partial downloads
// have other names and stay for a resume.
void RemoveStaleTemporaries(const fs::path& root) {
  std::size_t removed = base::RemoveStaleTemporaryFiles(root);
  std::error_code error;
  // The error_code overloads end the walk at the first error instead of throwing: a leftover
  // temporary file is no reason to refuse the operation that asked for the folder.
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    // A linked folder is left alone, since its files lie elsewhere and are not covered by the
    // lock.
    if (it->is_directory(error) && !it->is_symlink(error)) {
      removed += base::RemoveStaleTemporaryFiles(it->path());
    }
  }
  if (removed > 0) {
    Log::Info("removed " + std::to_string(removed) + " temporary files of ended processes from " +
              root.string());
  }
}

}  // namespace

// A version list is fetched as List and, when a key is set, then as Signature; each resource of an
// update is fetched as Pack.
enum class ResourceComponent::DownloadKind { List, Signature, Pack };

// What a download of this manager carries as its user data.
struct ResourceComponent::DownloadTag {
  // The value of Updates::run when the download was asked for. StopUpdates and ShutdownUpdates
  // raise run, so events of earlier downloads no longer match.
  int run = 0;
  DownloadKind kind = DownloadKind::Pack;
  // Index into Updates::tasks; read for packs only, list and signature downloads pass 0.
  std::size_t task = 0;
};

// The state shared by the version, check and update operations. An operation either queues its
// answer in due at once, or sets busy and lets download events carry it on until one of them
// queues the answer. Work begun under an older run is ignored.
struct ResourceComponent::Updates {
  enum class Busy { None, VersionList, Update };
  // An answer waiting for RunDueUpdateCallbacks, which drops it when its run is no longer the
  // current one.
  struct Due {
    int run;
    std::function<void()> call;
  };
  // One pack of the running update. done means that nothing more is tried, whether the pack was
  // installed or given up; failed tells the two apart.
  struct Task {
    ResourceInfo resource;
    std::string uri;
    // Serial of the current try's download; 0 when none could be started, and StopUpdates then has
    // nothing to cancel.
    int serial = 0;
    // Counts failed tries, the first one included, so it reaches update_retry_count when the pack
    // is given up.
    int retries = 0;
    bool done = false;
    bool failed = false;
  };

  int run = 1;
  Busy busy = Busy::None;
  std::vector<Due> due;
  // The locked descriptor of ".lock"; -1 until Require takes the lock in updatable mode.
  int lock_fd = -1;
  std::vector<std::pair<int, EventHandler>> subscriptions;

  // The version list download.
  int length = 0, hash_code = 0, zip_length = 0, zip_hash_code = 0;
  std::string list_uri;
  int list_serial = 0;
  VersionListSuccessCallback list_success;
  VersionListFailureCallback list_failure;
  std::int32_t latest_hash = 0;  // of the latest list's bytes: the staging's owner

  // The resource check and update.
  bool checked = false;
  // Resources the check found neither installed nor shipped. UpdateResources picks its tasks from
  // here, and those that fail stay for another call.
  std::vector<ResourceInfo> pending;
  // What installed_list.dat records; changes are written back by WriteInstalled.
  std::vector<ResourceInfo> installed;
  std::vector<Task> tasks;
  std::string group;
  UpdateResourcesCallback update_done;
  bool lost_installed = false;  // an installed pack went bad during the update

  // Closing the descriptor gives up the flock, so the folder stays locked for as long as this
  // state lives, also past ShutdownUpdates.
  ~Updates() {
    if (lock_fd >= 0) {
      close(lock_fd);
    }
  }
};

// Made on first use. IsBusy, StopUpdates and the frame update test updates_ themselves, so a
// manager that never runs an operation has no such state.
ResourceComponent::Updates& ResourceComponent::State() {
  if (!updates_) {
    updates_ = std::make_shared<Updates>();
  }
  return *updates_;
}

bool ResourceComponent::IsBusy() const noexcept {
  return updates_ && updates_->busy != Updates::Busy::None;
}

void ResourceComponent::ApplySettings(ResourceSettings settings) {
  // An empty prefix passes, since package mode needs none. The check comes before the move, so a
  // refused URI leaves the settings as they were.
  if (!settings.update_prefix_uri.empty()) {
    CheckUpdateUri(settings.update_prefix_uri, settings.allow_plain_http);
  }
  settings_ = std::move(settings);
}

void ResourceComponent::SetUpdatePrefixUri(std::string uri) {
  // Unlike ApplySettings this refuses an empty URI as well, because it starts with neither scheme.
  CheckUpdateUri(uri, settings_.allow_plain_http);
  settings_.update_prefix_uri = std::move(uri);
}

// The gate the version, check, update and initialising operations pass first. It refuses an unset
// mode, then a busy manager, then an operation of the wrong mode; in updatable mode it also takes
// the folder lock, once, and makes the Packs and Staging folders. As busy is cleared before an
// answer is delivered, a callback may start the next operation.
void ResourceComponent::Require(std::string_view operation) {
  if (mode_ == ResourceMode::Unspecified) {
    throw std::runtime_error("the resource mode is Unspecified; set resource.mode to Package or Updatable");
  }
  Updates& state = State();
  if (state.busy != Updates::Busy::None) {
    throw std::logic_error(
        std::string(operation) + " refused: the resource manager is still " +
        (state.busy == Updates::Busy::VersionList ? "updating the version list" : "updating resources"));
  }
  if (mode_ == ResourceMode::Package) {
    // Versions and updates write the read-write folder, which only
    // updatable mode locks.
    if (operation != "InitResources") {
      throw std::logic_error(std::string(operation) +
                             " is for updatable mode; package mode initialises its resources");
    }
    return;
  }
  // The lock is held already, but the folders are made and looked at again: they may have been
  // deleted or replaced by a link since the last operation.
  if (state.lock_fd >= 0) {
    FolderInside(ReadWritePath(), fs::path(kFolder) / "Packs");
    FolderInside(ReadWritePath(), fs::path(kFolder) / "Staging");
    return;
  }
  fs::create_directories(ReadWritePath());
  const fs::path root = FolderInside(ReadWritePath(), kFolder);
  const fs::path lock = root / ".lock";
  // O_CLOEXEC keeps a started program from inheriting the descriptor and with it the lock;
  // O_NOFOLLOW makes the open fail when ".lock" is a symbolic link.
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), lock.string());
  }
  // LOCK_NB answers at once with EWOULDBLOCK instead of freezing the main thread until the other
  // process ends.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may change errno.
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      throw std::runtime_error("the resource folder " + root.string() +
                               " is in use by another host process; run one host per read-write folder");
    }
    throw std::system_error(error, std::generic_category(), lock.string());
  }
  // From here the destructor of Updates owns the descriptor; the failing paths above closed it
  // themselves.
  state.lock_fd = fd;
  FolderInside(ReadWritePath(), fs::path(kFolder) / "Packs");
  FolderInside(ReadWritePath(), fs::path(kFolder) / "Staging");
  // Only after the lock is taken: before that, the temporary files could belong to another process
  // that is still writing them.
  RemoveStaleTemporaries(root);
}

void ResourceComponent::InitResources(InitResourcesCallback done) {
  Require("InitResources");
  // Require lets updatable mode through, as its operations share that gate, so the mode is tested
  // once more here.
  if (mode_ != ResourceMode::Package) {
    throw std::logic_error("InitResources is for package mode; updatable resources are checked and updated");
  }
  const fs::path list_path = ReadOnlyPath() / VersionList::kFileName;
  // The shipped list is stored deflated and comes without a declared length, hence the inflate
  // with an upper limit below.
  const base::Bytes compressed = base::ReadFileBytes(list_path);
  auto list = std::make_shared<VersionList>();
  try {
    *list = DecodeVersionList(InflateResourceWithin(compressed, kMaxResourceLength));
  } catch (const ResourceFormatError& error) {
    throw std::runtime_error("the shipped version list " + list_path.string() +
                             " is refused: " + error.what());
  }
  std::vector<PackFile> packs;
  for (const ResourceInfo& resource : list->resources) {
    if (resource.IsFor(variant_)) {
      packs.push_back({resource, engine::JoinInside(ReadOnlyPath(), resource.FileName()), true});
    }
  }
  // The source is built before latest_ changes, so when building it throws, the former list and
  // source stay in use.
  SetAssetSource(std::make_shared<PackAssetSource>(packs));
  latest_ = std::move(list);
  Updates& state = State();
  // Nothing is downloaded, so busy stays None; the answer still waits for a later Update, like
  // those of the other operations.
  state.due.push_back({state.run, [done] { done(); }});
}

// A relaunch asks before its check has read a list. The local list is read
// each time, never taken into use, so the check and updates decide as before.
int ResourceComponent::InternalResourceVersion() const noexcept {
  if (latest_) {
    return latest_->internal_resource_version;
  }
  try {
    if (mode_ != ResourceMode::Package) {
      // The stored list is kept inflated and decoded directly, while the shipped one is inflated
      // first. A stored list that does not decode leaves through the catch and gives 0; the
      // shipped list is consulted only when none is stored.
      if (const auto stored = base::ReadFileIfPresent(ReadWritePath() / kFolder / VersionList::kFileName)) {
        return DecodeVersionList(*stored).internal_resource_version;
      }
    }
    if (const auto shipped = base::ReadFileIfPresent(ReadOnlyPath() / VersionList::kFileName)) {
      return DecodeVersionList(InflateResourceWithin(*shipped, kMaxResourceLength)).internal_resource_version;
    }
  } catch (const std::exception&) {
    // The check downloads such a list again; until then there is no version.
  }
  return 0;
}

// Takes the stored list into use only when its version is LATEST; on every other path latest_
// keeps its former value, and an unreadable list is logged and reported as NeedUpdate instead of
// thrown.
ResourceComponent::CheckVersionListResult ResourceComponent::CheckVersionList(int latest) {
  Require("CheckVersionList");
  const fs::path path = ReadWritePath() / kFolder / VersionList::kFileName;
  try {
    const auto stored = base::ReadFileIfPresent(path);
    if (!stored) {
      return CheckVersionListResult::NeedUpdate;
    }
    auto list = std::make_shared<VersionList>(DecodeVersionList(*stored));
    // Tested for difference, not for age: with version 12 stored, a service that names 11 also
    // gets NeedUpdate, so a version can be taken back.
    if (list->internal_resource_version != latest) {
      return CheckVersionListResult::NeedUpdate;
    }
    // Taken over the inflated bytes, as in the other places that set it, so UpdateResources
    // recognises staging left by an earlier run with the same list.
    State().latest_hash = ResourceHashCode(*stored);
    latest_ = std::move(list);
    return CheckVersionListResult::Updated;
  } catch (const std::exception& error) {
    Log::Warning("The stored version list " + path.string() + " cannot be read (" + error.what() +
                 "); it is downloaded again.");
    return CheckVersionListResult::NeedUpdate;
  }
}

// Either reads the stored list again or starts a download that OnDownloadSuccess and
// FinishVersionList carry on. Bad figures and unreadable lists are answered through FAILURE, while
// a busy manager, the wrong mode or a bad prefix URI throws from the call.
void ResourceComponent::UpdateVersionList(int length, int hash_code, int zip_length, int zip_hash_code,
                                          VersionListSuccessCallback success,
                                          VersionListFailureCallback failure) {
  Require("UpdateVersionList");
  Updates& state = State();
  const fs::path stored = ReadWritePath() / kFolder / VersionList::kFileName;
  // All four are compared, because -1 alone can be a real hash code: a CRC of 0xFFFFFFFF reads as
  // -1.
  if (length == -1 && hash_code == -1 && zip_length == -1 && zip_hash_code == -1) {
    // No figures from the service: the list stored before is used as it is.
    std::string message;
    try {
      auto bytes = base::ReadFileIfPresent(stored);
      if (!bytes) {
        // First run: the list shipped with the application, if any.
        if (const auto shipped = base::ReadFileIfPresent(ReadOnlyPath() / VersionList::kFileName)) {
          bytes = InflateResourceWithin(*shipped, kMaxResourceLength);
          // Decoded for its checks alone: a shipped list that does not decode throws here, before
          // it is stored.
          DecodeVersionList(*bytes);
          base::WriteFileAtomically(stored, TextOf(*bytes));
        }
      }
      if (bytes) {
        latest_ = std::make_shared<VersionList>(DecodeVersionList(*bytes));
        state.latest_hash = ResourceHashCode(*bytes);
        // A list newly taken into use voids the former check, so UpdateResources asks for a new
        // one.
        state.checked = false;
        // The empty URI tells the caller that nothing was downloaded.
        state.due.push_back({state.run, [success, path = stored.string()] { success(path, ""); }});
        return;
      }
      message = "no version list is stored in " + stored.parent_path().string() +
                " or shipped, and the version service gave none to download";
    } catch (const std::exception& error) {
      message = "the stored version list cannot be read: " + std::string(error.what());
    }
    state.due.push_back({state.run, [failure, message] { failure("", message); }});
    return;
  }
  // Only the lengths are tested for their sign; hash codes are signed and are often negative.
  if (length < 0 || zip_length < 0) {
    state.due.push_back({state.run, [failure, length, zip_length] {
                           failure("", "the version service gave the lengths " + std::to_string(length) +
                                           " and " + std::to_string(zip_length) + " for the version list");
                         }});
    return;
  }
  // Checked before any state changes, since ApplySettings lets an empty prefix through.
  CheckUpdateUri(settings_.update_prefix_uri, settings_.allow_plain_http);
  state.length = length;
  state.hash_code = hash_code;
  state.zip_length = zip_length;
  state.zip_hash_code = zip_hash_code;
  state.list_uri = UriOf(settings_.update_prefix_uri, VersionList::kFileName);
  state.list_success = std::move(success);
  state.list_failure = std::move(failure);
  const fs::path staging = FolderInside(ReadWritePath(), fs::path(kFolder) / "Staging");
  // A list is small: a part of another list is never resumed.
  for (const std::string& name : {std::string(VersionList::kFileName),
                                  std::string(VersionList::kFileName) + std::string(kSignatureSuffix)}) {
    // The placed file and the partial one both go, for the list and its signature alike, so no
    // signature of an earlier list is left to be read with the new one.
    fs::remove(staging / name);
    fs::remove(DownloadComponent::PartialPathOf(staging / name));
  }
  Subscribe();
  state.list_serial = Downloader().AddDownload(staging, std::string(VersionList::kFileName), state.list_uri,
                                               DownloadTag{state.run, DownloadKind::List, 0});
  // Set only after AddDownload returned: if that throws, for instance because the object has no
  // downloader, the manager is not left busy.
  state.busy = Updates::Busy::VersionList;
}

DownloadComponent& ResourceComponent::Downloader() {
  auto* downloads = GetGameObject().GetComponent<DownloadComponent>();
  if (downloads == nullptr) {
    throw std::logic_error("the resource manager needs the downloader on its object");
  }
  return *downloads;
}

// Without an event component the event is dropped.
void ResourceComponent::Fire(std::shared_ptr<GameEventArgs> e) {
  if (auto* events = GetGameObject().GetComponent<EventComponent>(); events != nullptr) {
    events->Fire(std::any(), std::move(e));
  }
}

// Registers the three download handlers once; later operations find the subscriptions and return.
// The handlers see the events of every download on the object, so each one first picks out those
// of this manager and of the current try.
void ResourceComponent::Subscribe() {
  Updates& state = State();
  auto* events = GetGameObject().GetComponent<EventComponent>();
  if (!state.subscriptions.empty() || events == nullptr) {
    return;
  }
  const auto listen = [&](int id, auto member) {
    auto handler =
        EventHandler::Make([this, member](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
          const auto& record = static_cast<const DownloadEventArgs&>(*e);
          // The pointer form of any_cast gives null instead of throwing for downloads other users
          // asked for, whose user data is of another type.
          const auto* tag = std::any_cast<DownloadTag>(&record.UserData);
          if (tag != nullptr && IsCurrentDownload(*tag, record.SerialId)) {
            (this->*member)(*tag, *e);
          }
        });
    events->Subscribe(id, handler);
    // Kept together with its id, because ShutdownUpdates needs both to unsubscribe.
    state.subscriptions.emplace_back(id, std::move(handler));
  };
  listen(DownloadUpdateEventArgs::EventId(), &ResourceComponent::OnDownloadChanged);
  listen(DownloadSuccessEventArgs::EventId(), &ResourceComponent::OnDownloadSuccess);
  listen(DownloadFailureEventArgs::EventId(), &ResourceComponent::OnDownloadFailure);
}

// Only the download a task or the list waits for now counts: events of one
// cut off or ended before (still queued behind it) would act on a later try.
bool ResourceComponent::IsCurrentDownload(const DownloadTag& tag, int serial) const noexcept {
  if (!updates_ || tag.run != updates_->run) {
    return false;
  }
  const Updates& state = *updates_;
  // A retry gives the task a new serial: when the first try had 7 and the second has 9, a late
  // event of 7 is refused. The size test covers a task list that was cleared in the meantime.
  if (tag.kind == DownloadKind::Pack) {
    return state.busy == Updates::Busy::Update && tag.task < state.tasks.size() &&
           !state.tasks[tag.task].done && state.tasks[tag.task].serial == serial;
  }
  return state.busy == Updates::Busy::VersionList && state.list_serial == serial;
}

void ResourceComponent::OnDownloadChanged(const DownloadTag& tag, const GameEventArgs& e) {
  const auto& download = static_cast<const DownloadEventArgs&>(e);
  Updates& state = State();
  // A body longer than declared is cut off as soon as it shows, so a server
  // cannot fill the disk.
  const std::int64_t declared = tag.kind == DownloadKind::Pack
                                    ? state.tasks[tag.task].resource.compressed_length
                                : tag.kind == DownloadKind::List ? state.zip_length
                                                                 : kMaxSignatureLength;
  // Equal is allowed: with 500 bytes declared, 500 go on and 501 end the try. For a pack that is
  // one failed try, which may be repeated; for a list or signature it ends the whole operation.
  if (download.CurrentLength > declared) {
    Downloader().RemoveDownload(download.SerialId);
    std::error_code ignored;
    fs::remove(DownloadComponent::PartialPathOf(download.DownloadPath), ignored);
    fs::remove(download.DownloadPath, ignored);  // placed already when it arrived within a frame
    const std::string message =
        "the download is longer than its declared " + std::to_string(declared) + " bytes";
    if (tag.kind == DownloadKind::Pack) {
      FailPack(tag.task, message);
    } else {
      EndVersionList(download.DownloadUri, message);
    }
    return;
  }
  // Lists and signatures have no progress event; they pass through here only for the length test
  // above.
  if (tag.kind != DownloadKind::Pack) {
    return;
  }
  const auto& task = state.tasks[tag.task];
  auto record = PackEvent<ResourceUpdateChangedEventArgs>(task.resource, PackPath(task.resource), task.uri);
  record->CurrentLength = download.CurrentLength;
  Fire(std::move(record));
}

// A pack goes on to InstallPack. A list goes to FinishVersionList, directly when no key is set,
// otherwise after a second download has brought its signature.
void ResourceComponent::OnDownloadSuccess(const DownloadTag& tag, const GameEventArgs& e) {
  const fs::path path(static_cast<const DownloadEventArgs&>(e).DownloadPath);
  if (tag.kind == DownloadKind::Pack) {
    InstallPack(tag.task, path);
    return;
  }
  Updates& state = State();
  if (tag.kind == DownloadKind::List && !settings_.version_list_key.empty()) {
    // The signature's serial replaces the list's, so IsCurrentDownload now accepts the events of
    // this download.
    state.list_serial = Downloader().AddDownload(
        path.parent_path(), path.filename().string() + std::string(kSignatureSuffix),
        state.list_uri + std::string(kSignatureSuffix), DownloadTag{state.run, DownloadKind::Signature, 0});
    return;
  }
  // A signature event carries the signature's path; dropping the last extension turns
  // "version_list.dat.sig" back into "version_list.dat".
  const fs::path list_path = tag.kind == DownloadKind::List ? path : fs::path(path).replace_extension();
  FinishVersionList(list_path);
}

void ResourceComponent::OnDownloadFailure(const DownloadTag& tag, const GameEventArgs& e) {
  const auto& record = static_cast<const DownloadFailureEventArgs&>(e);
  // A pack may get another try in FailPack, whereas a failed list or signature ends the operation
  // at once and the caller decides whether to ask again.
  if (tag.kind == DownloadKind::Pack) {
    FailPack(tag.task, record.ErrorMessage);
    return;
  }
  EndVersionList(record.DownloadUri, tag.kind == DownloadKind::Signature
                                         ? "the version list's signature is missing: " + record.ErrorMessage
                                         : record.ErrorMessage);
}

void ResourceComponent::EndVersionList(const std::string& uri, const std::string& message) {
  Updates& state = State();
  // Cleared before the callback runs, so that the callback itself can ask for the list again.
  state.busy = Updates::Busy::None;
  state.due.push_back({state.run, [failure = state.list_failure, uri, message] { failure(uri, message); }});
}

// Checks the staged list from the outside in: compressed length and hash code, signature, inflated
// length and hash code, then the format. Only a list that passes them all is stored and taken into
// use; any failure leaves the former list in place and is reported through EndVersionList.
void ResourceComponent::FinishVersionList(const fs::path& list_path) {
  Updates& state = State();
  std::string failure;
  try {
    const base::Bytes compressed = base::ReadFileBytes(list_path);
    // The clamp keeps a negative length from turning into a huge unsigned one in the cast.
    if (compressed.size() != static_cast<std::size_t>(std::max(state.zip_length, 0)) ||
        ResourceHashCode(compressed) != state.zip_hash_code) {
      throw ResourceFormatError(
          "the compressed version list has length " + std::to_string(compressed.size()) + " and hash code " +
          std::to_string(ResourceHashCode(compressed)) + ", not " + std::to_string(state.zip_length) +
          " and " + std::to_string(state.zip_hash_code));
    }
    // The signature covers the compressed bytes, so it is verified before anything is inflated or
    // decoded. A missing signature file counts the same as one that does not match.
    if (!settings_.version_list_key.empty()) {
      const fs::path signature_path(list_path.string() + std::string(kSignatureSuffix));
      const auto signature = base::ReadFileIfPresent(signature_path);
      if (!signature ||
          !VerifyResourceSignature(compressed, *signature, base::ReadFileText(settings_.version_list_key))) {
        throw ResourceFormatError("the version list's signature does not match the key " +
                                  settings_.version_list_key.string());
      }
    }
    const base::Bytes plain = InflateResource(compressed, state.length);
    if (ResourceHashCode(plain) != state.hash_code) {
      throw ResourceFormatError("the version list has hash code " + std::to_string(ResourceHashCode(plain)) +
                                ", not " + std::to_string(state.hash_code));
    }
    auto list = std::make_shared<VersionList>(DecodeVersionList(plain));
    const fs::path stored = ReadWritePath() / kFolder / VersionList::kFileName;
    // Stored before latest_ changes: if the write fails, the former list stays in use in memory as
    // well.
    base::WriteFileAtomically(stored, TextOf(plain));
    latest_ = std::move(list);
    state.latest_hash = ResourceHashCode(plain);
    // The packs were checked against the former list, so UpdateResources refuses until
    // CheckResources has run again.
    state.checked = false;
    state.busy = Updates::Busy::None;
    state.due.push_back({state.run, [success = state.list_success, path = stored.string(),
                                     uri = state.list_uri] { success(path, uri); }});
  } catch (const std::exception& error) {
    failure = error.what();
  }
  std::error_code ignored;
  // The staged files go after success and failure alike; errors are ignored, since the next
  // UpdateVersionList removes leftovers too.
  fs::remove(list_path, ignored);
  fs::remove(list_path.string() + std::string(kSignatureSuffix), ignored);
  if (!failure.empty()) {
    EndVersionList(state.list_uri, failure);
  }
}

// No list, as on a first run, and a damaged one both give an empty result; CheckResources then
// treats every resource as not installed.
std::vector<ResourceInfo> ResourceComponent::ReadInstalled() {
  const fs::path path = ReadWritePath() / kFolder / kInstalledList;
  try {
    const auto bytes = base::ReadFileIfPresent(path);
    return bytes ? DecodeVersionList(*bytes).resources : std::vector<ResourceInfo>{};
  } catch (const std::exception& error) {
    Log::Warning("The installed resource list " + path.string() + " is damaged (" + error.what() +
                 "); every resource is installed again.");
    return {};
  }
}

// Uses the version list format without deflating it, so ReadInstalled can decode the file
// directly.
void ResourceComponent::WriteInstalled() {
  VersionList list;
  list.internal_resource_version = InternalResourceVersion();
  list.resources = State().installed;
  WriteFile(ReadWritePath() / kFolder / kInstalledList, EncodeVersionList(list));
}

// More than a join: FolderInside makes the Packs folder when it is missing and throws when a
// symbolic link is on the way, so this can fail even for a path that is only shown in an event.
fs::path ResourceComponent::PackPath(const ResourceInfo& resource) const {
  return engine::JoinInside(FolderInside(ReadWritePath(), fs::path(kFolder) / "Packs"), resource.FileName());
}

// An installed pack that cannot be read (damaged, or gone even mid-update)
// counts as not installed: it is dropped and pending again, so it is
// downloaded again, and a running update ends with its failure.
void ResourceComponent::RefreshAssetSource() {
  if (!latest_) {
    return;
  }
  Updates& state = State();
  std::vector<PackFile> packs;
  bool dropped = false;
  for (auto it = state.installed.begin(); it != state.installed.end();) {
    const bool current =
        std::find(latest_->resources.begin(), latest_->resources.end(), *it) != latest_->resources.end();
    // Such an entry stays on record but out of the source: it may belong to another variant, or be
    // a build the current list no longer names.
    if (!current || !it->IsFor(variant_)) {
      ++it;
      continue;
    }
    PackFile pack{*it, PackPath(*it), false};
    try {
      // Built only to see whether it throws. Each pack is tried alone, so a bad one can be named
      // and dropped without losing the others.
      PackAssetSource checked(std::vector<PackFile>{pack});
    } catch (const std::exception& error) {
      Log::Warning("The installed pack of '" + DisplayName(*it) + "' cannot be read (" + error.what() +
                   "); it counts as not installed and is downloaded again.");
      std::error_code ignored;
      fs::remove(pack.path, ignored);
      // The resource may be pending already, and a second entry would be downloaded and counted
      // twice.
      if (std::find(state.pending.begin(), state.pending.end(), *it) == state.pending.end()) {
        state.pending.push_back(*it);
      }
      // erase returns the next element, so this path must not advance the iterator again.
      it = state.installed.erase(it);
      dropped = true;
      continue;
    }
    packs.push_back(std::move(pack));
    ++it;
  }
  if (dropped) {
    WriteInstalled();
    // Makes FinishUpdateIfDone report false even when each task of the running update succeeds.
    // Outside an update it is false.
    state.lost_installed = state.busy == Updates::Busy::Update;
  }
  SetAssetSource(std::make_shared<PackAssetSource>(packs));
}

// Sorts the current variant's resources into three: already installed, installed now from the
// shipped folder, or pending for UpdateResources. It works through the files within the call and
// downloads nothing; only the answer waits for a later Update.
void ResourceComponent::CheckResources(CheckResourcesCallback done) {
  Require("CheckResources");
  Updates& state = State();
  if (!latest_) {
    // An entrance that checks the resources itself starts from the stored list.
    const fs::path path = ReadWritePath() / kFolder / VersionList::kFileName;
    std::optional<base::Bytes> stored;
    try {
      stored = base::ReadFileIfPresent(path);
      if (stored) {
        latest_ = std::make_shared<VersionList>(DecodeVersionList(*stored));
      }
    } catch (const std::exception& error) {
      throw std::logic_error("CheckResources needs a version list: the stored one " + path.string() +
                             " cannot be read (" + error.what() + "); check or update it first");
    }
    if (!stored) {
      throw std::logic_error("CheckResources needs a version list: none is stored in " +
                             path.parent_path().string() + "; check or update it first");
    }
    state.latest_hash = ResourceHashCode(*stored);
    state.checked = false;
  }
  state.installed = ReadInstalled();
  int moved = 0;
  int removed = 0;
  // Installed packs of resources the list no longer has are removed.
  std::erase_if(state.installed, [&](const ResourceInfo& resource) {
    // Compared by name and variant, not by content, so an older build of a listed resource stays
    // until a newer pack replaces it in Place.
    const bool kept = std::any_of(latest_->resources.begin(), latest_->resources.end(),
                                  [&](const ResourceInfo& listed) { return SameResource(listed, resource); });
    if (!kept) {
      std::error_code ignored;
      fs::remove(PackPath(resource), ignored);
      ++removed;
    }
    return !kept;
  });
  state.pending.clear();
  for (const ResourceInfo& resource : latest_->resources) {
    if (!resource.IsFor(variant_)) {
      continue;
    }
    const auto installed = std::find(state.installed.begin(), state.installed.end(), resource);
    std::error_code error;
    if (installed != state.installed.end()) {
      // Only the length is compared here; RefreshAssetSource opens the pack later. On failure
      // file_size returns the largest value and sets the error, which is read after the call
      // because && goes from left to right.
      if (fs::file_size(PackPath(resource), error) == static_cast<std::uintmax_t>(resource.length) &&
          !error) {
        continue;
      }
      state.installed.erase(installed);  // its file is gone or cut
    }
    // The shipped copy is tried before downloading. On success Place has already added the
    // resource to installed and written the list.
    if (InstallShipped(resource)) {
      ++moved;
      continue;
    }
    state.pending.push_back(resource);
  }
  // Written once more, because entries erased above are not yet recorded when no shipped pack was
  // placed after them.
  WriteInstalled();
  // Must come before the totals: it can move further resources to pending. Two pending packs of
  // 100 and 50 bytes, 40 and 30 compressed, then give length 150 and zip_length 70.
  RefreshAssetSource();
  std::int64_t length = 0;
  std::int64_t zip_length = 0;
  for (const ResourceInfo& resource : state.pending) {
    length += resource.length;
    zip_length += resource.compressed_length;
  }
  state.checked = true;
  const int count = static_cast<int>(state.pending.size());
  // The figures are captured by value, so the callback gets those of this check even if pending
  // changes before it runs.
  state.due.push_back({state.run, [=] { done(moved, removed, count, length, zip_length); }});
}

// False means that the pack has to be downloaded. A shipped pack that is absent or of another
// build is an ordinary case and gives false silently; one that matches its compressed hash code
// but cannot be inflated, read or placed is logged.
bool ResourceComponent::InstallShipped(const ResourceInfo& resource) {
  try {
    const auto compressed = base::ReadFileIfPresent(engine::JoinInside(ReadOnlyPath(), resource.FileName()));
    if (!compressed || compressed->size() != static_cast<std::size_t>(resource.compressed_length) ||
        ResourceHashCode(*compressed) != resource.compressed_hash_code) {
      return false;
    }
    const base::Bytes pack = InflateResource(*compressed, resource.length);
    if (ResourceHashCode(pack) != resource.hash_code) {
      return false;
    }
    Place(resource, pack);
    return true;
  } catch (const std::exception& error) {
    Log::Warning("The shipped pack of '" + DisplayName(resource) + "' is not used: " + error.what());
    return false;
  }
}

void ResourceComponent::Place(const ResourceInfo& resource, const base::Bytes& pack) {
  // Called for its checks alone: a pack whose index is refused throws before it can overwrite an
  // installed one.
  ReadPackIndex(pack, pack.size());
  // The file comes before its entry, so the list does not name a newly installed pack that was
  // never written.
  WriteFile(PackPath(resource), pack);
  Updates& state = State();
  // Removes the entry of an older build, which leaves one entry for each name and variant.
  std::erase_if(state.installed, [&](const ResourceInfo& other) { return SameResource(other, resource); });
  state.installed.push_back(resource);
  // Written after each pack rather than at the end, so packs already finished stay on record when
  // an update is cut short.
  WriteInstalled();
}

// Turns the pending resources of GROUP into tasks and starts a download for each one. From there
// the download events drive every task on its own through InstallPack or FailPack, and the task
// that finishes last ends the update.
void ResourceComponent::UpdateResources(const std::string& group, UpdateResourcesCallback done) {
  Require("UpdateResources");
  Updates& state = State();
  if (!state.checked) {
    throw std::logic_error("UpdateResources needs a resource check first");
  }
  state.tasks.clear();
  for (const ResourceInfo& resource : state.pending) {
    if (resource.InGroup(group)) {
      state.tasks.push_back({resource, UriOf(settings_.update_prefix_uri, resource.FileName())});
    }
  }
  state.group = group;
  state.update_done = std::move(done);
  state.lost_installed = false;
  // Nothing to do counts as success, and it comes before the URI check, so a missing prefix does
  // not matter then.
  if (state.tasks.empty()) {
    state.due.push_back({state.run, [done = state.update_done, group] { done(group, true); }});
    return;
  }
  CheckUpdateUri(settings_.update_prefix_uri, settings_.allow_plain_http);
  const fs::path staging = FolderInside(ReadWritePath(), fs::path(kFolder) / "Staging");
  const fs::path owner = staging / "owner.dat";
  // The owner mark is the decimal hash code of the list in use; a different mark, or none, means
  // that the staged parts cannot be resumed.
  const std::string owner_text = std::to_string(state.latest_hash);
  const auto owned = base::ReadFileIfPresent(owner);
  if (!owned || TextOf(*owned) != owner_text) {
    // Partial downloads of another list would be packs of other bytes.
    fs::remove_all(staging);
    // remove_all took the Staging folder itself along, so it is made again before the mark is
    // written.
    FolderInside(ReadWritePath(), fs::path(kFolder) / "Staging");
    base::WriteFileAtomically(owner, owner_text);
  }
  Subscribe();
  // Set before the first StartPack: when no download can start, FailPack ends the update inside
  // the loop and clears busy, which must not be set again afterwards.
  state.busy = Updates::Busy::Update;
  // The size is read anew each round: if the last open task fails to start for good, the update
  // ends and tasks is cleared during the call.
  for (std::size_t i = 0; i < state.tasks.size(); ++i) {
    StartPack(i);
  }
}

// Announces and starts one try of a pack; UpdateResources calls it for the first try and FailPack
// for the later ones.
void ResourceComponent::StartPack(std::size_t index) {
  Updates& state = State();
  Updates::Task& task = state.tasks[index];
  const fs::path staging = ReadWritePath() / kFolder / "Staging";
  auto record = PackEvent<ResourceUpdateStartEventArgs>(task.resource, PackPath(task.resource), task.uri);
  std::error_code error;
  const auto partial =
      fs::file_size(DownloadComponent::PartialPathOf(staging / task.resource.FileName()), error);
  // Bytes left from an earlier try count as progress: with a partial file of 4096 bytes the event
  // starts at 4096, without one at 0.
  record->CurrentLength = error ? 0 : static_cast<std::int64_t>(partial);
  Fire(std::move(record));
  // A download that cannot start counts as a failed try, so the update still
  // ends instead of staying busy.
  try {
    // The file name may hold folders, which must exist in Staging before the download writes
    // there.
    fs::create_directories(engine::JoinInside(staging, task.resource.FileName()).parent_path());
    task.serial = Downloader().AddDownload(staging, task.resource.FileName(), task.uri,
                                           DownloadTag{state.run, DownloadKind::Pack, index});
  } catch (const std::exception& refused) {
    // Forgets the serial of the former try, so neither StopUpdates nor a late event takes it for
    // the current one.
    task.serial = 0;
    // FailPack may call StartPack again. The retry count ends this recursion: with 3 allowed, the
    // third refusal gives the pack up. It may also clear tasks, so the task is not touched
    // afterwards.
    FailPack(index, refused.what());
  }
}

// Checks a downloaded pack by compressed length and hash code, then by inflated length and hash
// code, and lets Place check the index and install it. Any exception on the way becomes one failed
// try.
void ResourceComponent::InstallPack(std::size_t index, const fs::path& downloaded) {
  Updates& state = State();
  Updates::Task& task = state.tasks[index];
  const ResourceInfo& resource = task.resource;
  std::string failure;
  try {
    const base::Bytes compressed = base::ReadFileBytes(downloaded);
    if (compressed.size() != static_cast<std::size_t>(resource.compressed_length) ||
        ResourceHashCode(compressed) != resource.compressed_hash_code) {
      throw ResourceFormatError("the download has length " + std::to_string(compressed.size()) +
                                " and hash code " + std::to_string(ResourceHashCode(compressed)) + ", not " +
                                std::to_string(resource.compressed_length) + " and " +
                                std::to_string(resource.compressed_hash_code));
    }
    const base::Bytes pack = InflateResource(compressed, resource.length);
    if (ResourceHashCode(pack) != resource.hash_code) {
      throw ResourceFormatError("the pack has hash code " + std::to_string(ResourceHashCode(pack)) +
                                ", not " + std::to_string(resource.hash_code));
    }
    Place(resource, pack);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  std::error_code ignored;
  // Removed after success and failure alike, so a retry does not meet the refused file again.
  fs::remove(downloaded, ignored);
  if (!failure.empty()) {
    FailPack(index, failure);
    return;
  }
  task.done = true;
  // The source is rebuilt after each pack, so its assets can be loaded while other packs are still
  // on their way.
  RefreshAssetSource();
  auto record = PackEvent<ResourceUpdateSuccessEventArgs>(resource, PackPath(resource), task.uri);
  record->CurrentLength = resource.compressed_length;
  Fire(std::move(record));
  // Comes last, because it may clear tasks, which both task and resource refer to.
  FinishUpdateIfDone();
}

// Counts one failed try, reports it, and either starts the pack again or gives it up. The other
// packs go on either way.
void ResourceComponent::FailPack(std::size_t index, const std::string& message) {
  Updates& state = State();
  Updates::Task& task = state.tasks[index];
  ++task.retries;
  auto record = PackEvent<ResourceUpdateFailureEventArgs>(task.resource, PackPath(task.resource), task.uri);
  record->RetryCount = task.retries;
  record->TotalRetryCount = settings_.update_retry_count;
  record->ErrorMessage = message;
  Fire(std::move(record));
  // With a retry count of 3, failures 1 and 2 start the pack again and failure 3 gives it up, so
  // the count covers all tries, not just the repeats.
  if (task.retries < settings_.update_retry_count) {
    StartPack(index);
    return;
  }
  task.done = true;
  task.failed = true;
  FinishUpdateIfDone();
}

// Runs after each task that ends, but acts only once all of them are done. A pack that was given
// up makes the result false without stopping the rest.
void ResourceComponent::FinishUpdateIfDone() {
  Updates& state = State();
  if (!std::all_of(state.tasks.begin(), state.tasks.end(),
                   [](const Updates::Task& task) { return task.done; })) {
    return;
  }
  bool result = !state.lost_installed;
  for (const Updates::Task& task : state.tasks) {
    result = result && !task.failed;
    if (!task.failed) {
      // Failed resources stay pending, so another UpdateResources can try them without a new
      // check.
      std::erase(state.pending, task.resource);
    }
  }
  state.tasks.clear();
  state.busy = Updates::Busy::None;
  // Callback and group are copied, because an earlier callback of the same frame may start another
  // update that overwrites both.
  state.due.push_back(
      {state.run, [done = state.update_done, group = state.group, result] { done(group, result); }});
}

// Ends whatever runs without an answer. pending and checked are kept, so UpdateResources can be
// called again straight away.
void ResourceComponent::StopUpdates() {
  if (!updates_) {
    return;
  }
  Updates& state = *updates_;
  // Raising run makes IsCurrentDownload refuse events still queued for the old downloads, and
  // stops the rest of a callback batch that is being delivered right now.
  ++state.run;
  state.due.clear();
  // Looked up directly, because Downloader() throws when there is none, and stopping must still
  // clear the state then.
  auto* downloads = GetGameObject().GetComponent<DownloadComponent>();
  if (state.busy != Updates::Busy::None && downloads != nullptr) {
    // Partial downloads stay for a later update of the same list.
    for (const Updates::Task& task : state.tasks) {
      // Finished tasks have no download left, and serial 0 means that none was started.
      if (!task.done && task.serial != 0) {
        downloads->RemoveDownload(task.serial);
      }
    }
    if (state.busy == Updates::Busy::VersionList) {
      downloads->RemoveDownload(state.list_serial);
    }
  }
  state.tasks.clear();
  state.busy = Updates::Busy::None;
}

void ResourceComponent::RunDueUpdateCallbacks() {
  if (!updates_ || updates_->due.empty()) {
    return;
  }
  std::vector<Updates::Due> due;
  // Taken out first, because a callback may start an operation that queues another answer. That
  // one lands in the emptied queue and waits for the next Update, and the loop's vector does not
  // change under it.
  due.swap(updates_->due);
  for (const Updates::Due& call : due) {
    // Compared before each call, not once: when the first of two callbacks calls StopUpdates, run
    // goes up and the second is dropped.
    if (updates_ && call.run == updates_->run) {
      call.call();
    }
  }
}

void ResourceComponent::ShutdownUpdates() {
  if (!updates_) {
    return;
  }
  if (auto* events = GetGameObject().GetComponent<EventComponent>(); events != nullptr) {
    for (const auto& [id, handler] : updates_->subscriptions) {
      // The handlers hold this component's address, so they must be gone before it is destroyed.
      events->Pool().Unsubscribe(id, handler);
    }
  }
  updates_->subscriptions.clear();
  // Download events that still arrive, and answers already taken from the queue, no longer match
  // the current run.
  ++updates_->run;
  updates_->due.clear();
}

}  // namespace framework

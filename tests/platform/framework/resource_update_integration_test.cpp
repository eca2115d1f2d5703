// The resource manager against a real threading HTTP server on 127.0.0.1
// serving packs and version lists from a folder: installs, updates, damaged
// downloads, refused lists and signatures, a killed update that resumes, and
// the lock of the read-write folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <any>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/files.hpp"
#include "platform/framework/download_component.hpp"
#include "platform/engine/texture.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/loaded_assets.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/resource_formats.hpp"
#include "platform/framework/resource_pack.hpp"
#include "platform/framework/resource_signature.hpp"
#include "platform/framework/resource_update_events.hpp"
#include "platform/framework/version_list.hpp"
#include "tests/platform/framework/asset_files_support.hpp"
#include "tests/platform/framework/network_support.hpp"
#include "tests/platform/framework/web_server_support.hpp"
#include "tests/support/ended_process.hpp"
#include "tests/support/error_message.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

// Runs whole update cycles by publishing packs into a temporary folder, fetching them through the
// resource manager and reading back what got installed. Publish returns the four figures of a
// list, and Updater::UpdateList needs them before CheckResources can count the pending packs and
// UpdateResources can fetch them. Callbacks and events arrive only while the engine world is
// stepped, so the helpers turn each asynchronous call into a blocking one by stepping frames until
// its callback has run. Updater logs the four update events for the tests to count. Two tests
// bring in a second process, one killed in mid-update and one holding the folder's lock.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using framework::ResourceComponent;
using framework::ResourceInfo;
using framework::VersionList;
using framework_test::StepUntil;
using ::testing::HasSubstr;

// resource name -> (variant, assets: name -> text)
struct Published {
  std::string name;
  std::string variant;
  // A map keeps the assets in name order, so the same content gives BuildPack the same input each
  // time. An unchanged entry can therefore be published again without its pack looking changed to
  // the client.
  std::map<std::string, std::string> assets;
  // The default lets the tables leave the groups out; a test that needs one sets it on its own
  // copy of the entry.
  std::vector<std::string> groups = {};
};

// The four figures of a published list, as the version service gives them.
struct Figures {
  // The order matters, because tests fill this by position: {-1, 0, 10, 0} means a plain length of
  // -1 and a compressed length of 10. The resume test hands the figures to its child in the same
  // order.
  int length = 0, hash_code = 0, zip_length = 0, zip_hash_code = 0;
};

base::Bytes BytesOf(std::string_view text) { return base::Bytes(text.begin(), text.end()); }

// Creates the parent folders first, so tests may write to places the manager has not made yet,
// such as Staging/UI.
void WriteBytes(const fs::path& path, const base::Bytes& bytes) {
  fs::create_directories(path.parent_path());
  base::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Writes what "brempack resources" writes into FOLDER: compressed packs and
// list. CHANGE_LIST may alter the list's bytes before they are compressed.
Figures Publish(const fs::path& folder, int version, const std::vector<Published>& resources,
                const std::function<void(base::Bytes&)>& change_list = {}) {
  VersionList list;
  list.internal_resource_version = version;
  for (const Published& published : resources) {
    std::vector<std::pair<std::string, base::Bytes>> assets;
    ResourceInfo info;
    info.name = published.name;
    info.variant = published.variant;
    info.groups = published.groups;
    for (const auto& [asset, text] : published.assets) {
      assets.emplace_back(asset, BytesOf(text));
      info.assets.push_back(asset);
    }
    // The list records length and hash code twice for each pack, once for the plain pack and once
    // for the compressed bytes that are served. Both must be taken from exactly these buffers,
    // since the client compares what it downloads with them.
    const base::Bytes pack = framework::BuildPack(assets);
    const base::Bytes compressed = framework::DeflateResource(pack);
    info.length = static_cast<int>(pack.size());
    info.hash_code = framework::ResourceHashCode(pack);
    info.compressed_length = static_cast<int>(compressed.size());
    info.compressed_hash_code = framework::ResourceHashCode(compressed);
    WriteBytes(folder / info.FileName(), compressed);
    list.resources.push_back(info);
  }
  base::Bytes plain = framework::EncodeVersionList(list);
  // The change comes before the compression and before the figures are computed, so the returned
  // figures fit the altered list. It then passes the length and hash checks and is judged by its
  // content alone.
  if (change_list) {
    change_list(plain);
  }
  const base::Bytes compressed = framework::DeflateResource(plain);
  WriteBytes(folder / VersionList::kFileName, compressed);
  return {static_cast<int>(plain.size()), framework::ResourceHashCode(plain), static_cast<int>(compressed.size()),
          framework::ResourceHashCode(compressed)};
}

// What LoadAsset gives for NAME as TYPE from the manager's current source:
// the asset, or "<status> message".
struct Loaded {
  // A successful load sets the asset and leaves the failure text empty; a failed one leaves the
  // asset null.
  std::shared_ptr<engine::Object> asset;
  std::string failure;
};
Loaded LoadThroughManager(ResourceComponent& resources, engine::World& world, const std::string& name,
                          framework::AssetType type) {
  // The optional tells "no callback yet" from "called with a failure". Both callbacks write to
  // this local through a reference, which is why the function steps frames until one of them has
  // run before it returns.
  std::optional<Loaded> loaded;
  framework::LoadAssetCallbacks callbacks;
  callbacks.success = [&](const std::string&, const std::shared_ptr<engine::Object>& asset, float, const std::any&) {
    loaded = Loaded{asset, ""};
  };
  callbacks.failure = [&](const std::string&, framework::LoadResourceStatus status, const std::string& message,
                          const std::any&) {
    // The numeric status goes in front of the message, so a test can look for "<1>" without
    // depending on the wording after it.
    loaded = Loaded{nullptr, "<" + std::to_string(static_cast<int>(status)) + "> " + message};
  };
  resources.LoadAsset(name, type, 0, std::move(callbacks));
  EXPECT_TRUE(StepUntil(world, [&] { return loaded.has_value(); }));
  return loaded.value_or(Loaded{nullptr, "<not loaded>"});
}

// Falls back to the failure text when there is no text asset, so a failed comparison prints the
// manager's own message. An asset of another type gives an empty string, as its failure text is
// empty.
std::string TextOf(const Loaded& loaded) {
  const auto* text = dynamic_cast<const framework::TextAsset*>(loaded.asset.get());
  return text != nullptr ? std::string(text->Text()) : loaded.failure;
}

// A template in one pack naming a template and a texture of another.
std::vector<Published> TemplatePacks(const std::string& label, std::uint32_t width) {
  // Dialog names Row as a child and Row holds Cell, so a resolved copy has three objects: the
  // root, Row and Cell. Only a lookup across the two packs gives that count. The label is pasted
  // into the JSON as it is, so it must not contain characters that need escaping.
  return {
      {"Prefabs", "", {{"Assets/BundleResources/Prefabs/Dialog.prefab",
                        R"({"version": 1, "root": {"name": ")" + label + R"(", "children": [)"
                        R"({"template": "Assets/BundleResources/UI/Row.prefab"}]}})"}}},
      {"UI", "", {{"Assets/BundleResources/UI/Row.prefab",
                   R"({"version": 1, "root": {"name": "Row", "children": [{"name": "Cell"}]}})"},
                  {"Assets/BundleResources/UI/button.png", framework_test::PngFile(width, 2)}}},
  };
}

// Tests rely on the positions: [0] is Lua, [1] is UI, and pop_back() drops Old. The two Text
// entries hold the same asset name under different variants, so a client set to "en" needs four of
// the five packs.
const std::vector<Published> kVersionOne = {
    {"Lua", "", {{"Lua/game_lua/brem_lua/main.lua", "print('one')"}}},
    {"UI", "", {{"Assets/BundleResources/UI/a.prefab", "A1"}, {"Assets/BundleResources/UI/b.png", "B1"}}},
    {"Text", "en", {{"Text/strings.xml", "english"}}},
    {"Text", "fr", {{"Text/strings.xml", "francais"}}},
    {"Old", "", {{"Old/gone.txt", "gone"}}},
};

// The framework with its resource manager in updatable mode, reading packs
// from the test server's tree.
class Updater {
 public:
  // The mode becomes part of the address, as in "/tree/flip-once/site", so a test picks the
  // server's behaviour by the prefix alone and the manager is set up the same way each time.
  explicit Updater(const framework_test::WebTestServer& server, const std::string& mode = "files")
      : Updater(server.Url("/tree/" + mode + "/site")) {}
  explicit Updater(const std::string& prefix)
      : resources_(*root_.Root().GetComponent<ResourceComponent>()),
        events_(*root_.Root().GetComponent<framework::EventComponent>()) {
    // Plain HTTP has to be allowed in two places, here for the download component and below in the
    // resource settings, because the test server does not speak TLS. The five-second timeout
    // bounds a transfer that gets no answer.
    framework::WebTransferSettings transfer;
    transfer.allow_plain_http = true;
    transfer.timeout_seconds = 5;
    root_.Root().GetComponent<framework::DownloadComponent>()->SetSettings(transfer);
    resources_.SetResourceMode(framework::ResourceMode::Updatable);
    resources_.SetCurrentVariant("en");
    framework::ResourceSettings settings;
    settings.allow_plain_http = true;
    settings.update_prefix_uri = prefix;
    resources_.ApplySettings(settings);
    Listen<framework::ResourceUpdateStartEventArgs>("start");
    Listen<framework::ResourceUpdateChangedEventArgs>("changed");
    Listen<framework::ResourceUpdateSuccessEventArgs>("success");
    Listen<framework::ResourceUpdateFailureEventArgs>("failure");
  }
  // The handlers capture this, so they must be gone before the log they write to is destroyed. The
  // event component belongs to root_, which still lives while the destructor's body runs.
  ~Updater() {
    for (const auto& [id, handler] : subscriptions_) {
      events_.Unsubscribe(id, handler);
    }
  }

  ResourceComponent& Resources() { return resources_; }
  engine::World& World() { return root_.World(); }
  // The read-write side, where the manager keeps the stored list, Packs, Staging and the lock.
  // Streaming() below is the read-only side, which holds what the application shipped with.
  fs::path Folder() const { return root_.PersistentFolder() / "Resources"; }
  fs::path Streaming() const { return root_.PersistentFolder() / "streaming"; }

  // The version list update's outcome: "" on success, else the message.
  // It ends once: frames after the end bring no second callback.
  std::string UpdateList(const Figures& figures) {
    int ended = 0;
    std::string failure;
    resources_.UpdateVersionList(
        figures.length, figures.hash_code, figures.zip_length, figures.zip_hash_code,
        ResourceComponent::VersionListSuccessCallback::Make([&](const std::string&, const std::string&) { ++ended; }),
        ResourceComponent::VersionListFailureCallback::Make([&](const std::string&, const std::string& message) {
          ++ended;
          // An empty message is replaced, because an empty return value already means success; a
          // failure without text would otherwise pass for one.
          failure = message.empty() ? "(empty)" : message;
        }));
    EXPECT_TRUE(StepUntil(World(), [&] { return ended > 0; }));
    // Five more frames give a wrongly repeated callback the chance to arrive; the count of ended
    // calls would then be 2 instead of 1.
    for (int i = 0; i < 5; ++i) {
      World().Step(0.016f);
    }
    EXPECT_EQ(ended, 1);
    return failure;
  }

  struct Check {
    // The figures start at -1, which no finished check reports, so a check that never ended cannot
    // be mistaken for one that found nothing to do.
    int moved = -1, removed = -1, count = -1;
    std::int64_t length = -1, zip_length = -1;
  };
  Check CheckResources() {
    Check check;
    bool ended = false;
    resources_.CheckResources(ResourceComponent::CheckResourcesCallback::Make(
        [&](int moved, int removed, int count, std::int64_t length, std::int64_t zip_length) {
          check = {moved, removed, count, length, zip_length};
          ended = true;
        }));
    EXPECT_TRUE(StepUntil(World(), [&] { return ended; }));
    return check;
  }

  // The update's result (none when it did not end in time).
  std::optional<bool> UpdateResources(const std::string& group = "") {
    // Stays empty if the update does not end in time. Callers compare it with true or false, and
    // an empty optional equals neither, so a timeout fails both kinds of expectation.
    std::optional<bool> result;
    resources_.UpdateResources(group, ResourceComponent::UpdateResourcesCallback::Make(
                                          [&](const std::string& done_group, bool ok) {
                                            EXPECT_EQ(done_group, group);
                                            result = ok;
                                          }));
    StepUntil(World(), [&] { return result.has_value(); });
    return result;
  }

  // Reads straight from the manager's current asset source, without LoadAsset or any frames. A
  // failed read gives the status in brackets: an asset that no installed pack holds comes back as
  // "<1>".
  std::string Asset(std::string_view name) {
    const auto read = resources_.GetAssetSource()->Read(name);
    return read.status == framework::LoadResourceStatus::Success
               ? std::string(read.bytes.begin(), read.bytes.end())
               : "<" + std::to_string(static_cast<int>(read.status)) + ">";
  }

  struct Event {
    std::string kind, name;
    std::int64_t zip_length = 0;
    // Only failure events fill the retry, total and error fields; for the other kinds they keep
    // their defaults.
    int retry = 0, total = 0;
    std::string error;
  };
  std::vector<Event>& Events() { return log_; }
  std::vector<std::string> Kinds(std::string_view kind) const {
    std::vector<std::string> names;
    for (const Event& event : log_) {
      if (event.kind == kind) {
        names.push_back(event.name);
      }
    }
    // Packs download side by side and may finish in any order, so the names are sorted before
    // tests compare them. Repeats are kept: a pack that fails three times is listed three times.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  // Record decides which event id is subscribed to, and the kind is the label the entry gets in
  // the log. The handler is stored with its id, because the destructor must hand the same one to
  // Unsubscribe.
  template <class Record>
  void Listen(std::string kind) {
    auto handler = framework::EventHandler::Make(
        [this, kind](const std::any&, const std::shared_ptr<framework::GameEventArgs>& e) {
          // The four event types share this base, so one handler body reads name and compressed
          // length for all of them. The checked cast below then picks out failures, which alone
          // carry the retry figures.
          const auto& record = static_cast<const framework::ResourceUpdateEventArgs&>(*e);
          Event event;
          event.kind = kind;
          event.name = record.Name;
          event.zip_length = record.ZipLength;
          if (const auto* failure = dynamic_cast<const framework::ResourceUpdateFailureEventArgs*>(&record)) {
            event.retry = failure->RetryCount;
            event.total = failure->TotalRetryCount;
            event.error = failure->ErrorMessage;
          }
          log_.push_back(event);
        });
    events_.Subscribe(Record::EventId(), handler);
    subscriptions_.emplace_back(Record::EventId(), handler);
  }

  // Declared first because the two references below are taken from it in the constructor. Members
  // are destroyed in reverse order, so the framework also outlives the log and the subscriptions.
  test_support::FrameworkRoot root_;
  ResourceComponent& resources_;
  framework::EventComponent& events_;
  std::vector<std::pair<int, framework::EventHandler>> subscriptions_;
  std::vector<Event> log_;
};

class ResourceUpdateTest : public ::testing::Test {
 protected:
  // The server serves the folder above this one. Tests can therefore delete the whole site between
  // versions without removing the server's root.
  fs::path Site() const { return site_.Path() / "site"; }
  test_support::TempFolder site_;
};

TEST_F(ResourceUpdateTest, FirstInstallThenAnUpdateThatChangesTwoPacks) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  ResourceComponent& resources = updater.Resources();
  const Figures one = Publish(Site(), 1, kVersionOne);
  // Nothing is stored yet, so version 1 needs an update. After the list is taken the answer
  // depends on the number asked for: 1 is up to date, 2 is not.
  EXPECT_EQ(resources.CheckVersionList(1), ResourceComponent::CheckVersionListResult::NeedUpdate);
  ASSERT_EQ(updater.UpdateList(one), "");
  EXPECT_EQ(resources.CheckVersionList(1), ResourceComponent::CheckVersionListResult::Updated);
  EXPECT_EQ(resources.CheckVersionList(2), ResourceComponent::CheckVersionListResult::NeedUpdate);
  EXPECT_EQ(resources.InternalResourceVersion(), 1);

  const auto first = updater.CheckResources();
  EXPECT_EQ(first.count, 4);  // the "fr" variant is not for this client
  EXPECT_EQ(first.removed, 0);
  ASSERT_EQ(updater.UpdateResources(), true);
  EXPECT_EQ(updater.Kinds("success"), (std::vector<std::string>{"Lua", "Old", "Text.en", "UI"}));
  EXPECT_EQ(updater.Kinds("start"), updater.Kinds("success"));
  // Each pack's success event carries its compressed length. Their sum must equal the total the
  // check announced beforehand, so a progress display built on either figure agrees with the
  // other.
  std::int64_t zip_total = 0;
  for (const auto& event : updater.Events()) {
    zip_total += event.kind == "success" ? event.zip_length : 0;
  }
  EXPECT_EQ(zip_total, first.zip_length);
  EXPECT_EQ(updater.Asset("Lua/game_lua/brem_lua/main.lua"), "print('one')");
  EXPECT_EQ(updater.Asset("Text/strings.xml"), "english");
  EXPECT_EQ(updater.Asset("Assets/BundleResources/UI/b.png"), "B1");
  EXPECT_EQ(updater.CheckResources().count, 0);

  // Version 2 changes two packs and drops one.
  std::vector<Published> two = kVersionOne;
  // Text.en keeps its bytes and so its hash code. The second check must therefore count two packs,
  // Lua and UI, and not the three that remain for this client.
  two[0].assets.begin()->second = "print('two')";
  two[1].assets["Assets/BundleResources/UI/b.png"] = "B2";
  two.pop_back();
  // Takes away the packs of version 1, Old among them, so whatever the client fetches from here on
  // comes from the new publication.
  fs::remove_all(Site());
  const Figures second = Publish(Site(), 2, two);
  EXPECT_EQ(resources.CheckVersionList(2), ResourceComponent::CheckVersionListResult::NeedUpdate);
  ASSERT_EQ(updater.UpdateList(second), "");
  const auto check = updater.CheckResources();
  EXPECT_EQ(check.count, 2);
  EXPECT_EQ(check.removed, 1);
  // The dropped pack's file is already gone after the check, before UpdateResources has run.
  EXPECT_FALSE(fs::exists(updater.Folder() / "Packs/Old.pack"));
  // Clears the events of the first install; otherwise Lua and UI would each appear twice among the
  // successes.
  updater.Events().clear();
  ASSERT_EQ(updater.UpdateResources(), true);
  EXPECT_EQ(updater.Kinds("success"), (std::vector<std::string>{"Lua", "UI"}));
  EXPECT_EQ(updater.Asset("Lua/game_lua/brem_lua/main.lua"), "print('two')");
  EXPECT_EQ(updater.Asset("Assets/BundleResources/UI/a.prefab"), "A1");
  EXPECT_EQ(updater.Asset("Assets/BundleResources/UI/b.png"), "B2");
  EXPECT_EQ(updater.Asset("Old/gone.txt"), "<1>");
  // Nothing sits where the script loader reads.
  for (const auto& entry : fs::recursive_directory_iterator(updater.Folder().parent_path())) {
    // Relative paths are measured from the persistent folder, one level above the manager's own,
    // so a script pack unpacked beside that folder would be found too.
    EXPECT_FALSE(entry.path().extension() == ".dat" &&
                 entry.path().lexically_relative(updater.Folder().parent_path()).string().starts_with("Lua"))
        << entry.path();
  }
}

// What a template and a texture loaded through the manager show: the name of
// the template's copy and its object count, and the texture's width.
struct TemplateView {
  std::string root;
  std::size_t objects = 0;
  int width = 0;
};
// A template that fails to load puts its failure message in the root field, so the comparison with
// the expected name prints the reason. The object count and the width stay 0 for whatever did not
// load.
TemplateView LoadTemplateAndTexture(ResourceComponent& resources, engine::World& world) {
  TemplateView view;
  const Loaded dialog =
      LoadThroughManager(resources, world, "Assets/BundleResources/Prefabs/Dialog.prefab", framework::AssetType::Template);
  if (const auto* loaded = dynamic_cast<const framework::TemplateAsset*>(dialog.asset.get())) {
    view.root = loaded->Template().Instantiate(world).GetName();
    view.objects = loaded->Template().ObjectCount();
  } else {
    view.root = dialog.failure;
  }
  const Loaded button =
      LoadThroughManager(resources, world, "Assets/BundleResources/UI/button.png", framework::AssetType::Texture);
  if (const auto* texture = dynamic_cast<const engine::Texture2D*>(button.asset.get())) {
    view.width = texture->Width();
  }
  return view;
}

TEST_F(ResourceUpdateTest, AssetsLoadFromThePacksEachUpdateInstalled) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  ResourceComponent& resources = updater.Resources();
  // Root name, texture width and script text differ between the two versions. If the manager still
  // answered from assets or packs of version 1 after the second update, the test would see "One",
  // 3 or print('one').
  const struct {
    int version;
    std::string root;
    std::uint32_t width;
    std::string script;
  } versions[] = {{1, "One", 3, "print('one')"}, {2, "Two", 7, "print('two')"}};
  for (const auto& version : versions) {
    SCOPED_TRACE("version " + std::to_string(version.version));
    fs::remove_all(Site());
    std::vector<Published> published = TemplatePacks(version.root, version.width);
    published.push_back({"Lua", "", {{"Lua/game_lua/brem_lua/main.lua", version.script}}});
    ASSERT_EQ(updater.UpdateList(Publish(Site(), version.version, published)), "");
    updater.CheckResources();
    ASSERT_EQ(updater.UpdateResources(), true);
    const TemplateView view = LoadTemplateAndTexture(resources, updater.World());
    EXPECT_EQ(view.root, version.root);
    EXPECT_EQ(view.objects, 3u);  // the root, Row and Cell from the other pack
    EXPECT_EQ(view.width, static_cast<int>(version.width));
    EXPECT_EQ(TextOf(LoadThroughManager(resources, updater.World(), "Lua/game_lua/brem_lua/main.lua",
                                        framework::AssetType::Text)),
              version.script);
  }
  EXPECT_THAT(TextOf(LoadThroughManager(resources, updater.World(), "Old/gone.txt", framework::AssetType::Text)),
              HasSubstr("<1>"));
}

TEST_F(ResourceUpdateTest, ACorruptedPackIsRefusedAndDownloadedAgain) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server, "flip-once");
  ASSERT_EQ(updater.UpdateList(Publish(Site(), 1, {kVersionOne[1]})), "");
  EXPECT_EQ(updater.CheckResources().count, 1);
  ASSERT_EQ(updater.UpdateResources(), true);
  // Asserted rather than expected, because the search below is dereferenced without a test for the
  // end; this guarantees there is a failure event to find.
  ASSERT_EQ(updater.Kinds("failure"), std::vector<std::string>{"UI"});
  const auto failure = std::find_if(updater.Events().begin(), updater.Events().end(),
                                    [](const auto& event) { return event.kind == "failure"; });
  // The first download fails as retry 1 of 3 and the second succeeds. Each attempt sends its own
  // start event, which makes two starts for the one pack.
  EXPECT_EQ(failure->retry, 1);
  EXPECT_EQ(failure->total, 3);
  EXPECT_THAT(failure->error, HasSubstr("the download has length"));
  EXPECT_EQ(updater.Kinds("start").size(), 2u);
  EXPECT_EQ(updater.Asset("Assets/BundleResources/UI/a.prefab"), "A1");
}

// An installed pack that cannot be read counts as not installed: a check
// takes it as pending, and one going bad during an update ends that update
// with its failure instead of leaving it busy; it is downloaded again.
TEST_F(ResourceUpdateTest, AnInstalledPackDamagedOrGoneIsDownloadedAgain) {
  // The garbled file keeps its length and only its bytes become 0xff, so comparing file sizes
  // would not reveal the damage. The other case takes the file away altogether.
  const struct {
    std::string name;
    std::function<void(const fs::path&)> damage;
  } damages[] = {
      {"garbled", [](const fs::path& pack) { WriteBytes(pack, base::Bytes(fs::file_size(pack), 0xff)); }},
      {"removed", [](const fs::path& pack) { fs::remove(pack); }},
  };
  const framework_test::WebTestServer server(site_.Path());
  // Only Lua changes between the versions. The UI pack is the one damaged, so it would not be
  // downloaded again if the manager trusted its installed list alone.
  const std::vector<Published> two = {
      {"Lua", "", {{"Lua/game_lua/brem_lua/main.lua", "print('two')"}}}, kVersionOne[1]};
  for (const auto& [name, damage] : damages) {
    for (const bool during_update : {false, true}) {
      SCOPED_TRACE(name + (during_update ? " during the update" : " before the check"));
      const test_support::LogCapture log;
      Updater updater(server);
      ASSERT_EQ(updater.UpdateList(Publish(Site(), 1, {kVersionOne[0], kVersionOne[1]})), "");
      ASSERT_EQ(updater.CheckResources().count, 2);
      ASSERT_EQ(updater.UpdateResources(), true);
      ASSERT_EQ(updater.UpdateList(Publish(Site(), 2, two)), "");
      const fs::path ui = updater.Folder() / "Packs/UI.pack";
      if (during_update) {
        // The check still sees an intact UI pack and counts only Lua. The damage comes after it,
        // so the update itself has to notice; it reports failure, yet the new Lua pack is
        // installed and stays usable.
        EXPECT_EQ(updater.CheckResources().count, 1);
        damage(ui);
        EXPECT_EQ(updater.UpdateResources(), false);
        EXPECT_FALSE(updater.Resources().IsBusy());
        EXPECT_EQ(updater.Asset("Lua/game_lua/brem_lua/main.lua"), "print('two')");
      } else {
        damage(ui);
      }
      const auto check = updater.CheckResources();
      // When the damage came during the update, Lua is already done and UI alone is left, which
      // makes 1. When it came before the check, Lua of version 2 and UI are both pending, which
      // makes 2.
      EXPECT_EQ(check.count, during_update ? 1 : 2);
      // The warning is not asked for when the file was removed before the check; the other three
      // combinations must log it.
      if (name == "garbled" || during_update) {
        EXPECT_TRUE(log.Contains(framework::LogLevel::Warning, "The installed pack of 'UI' cannot be read ("));
        EXPECT_TRUE(log.Contains(framework::LogLevel::Warning,
                                 "); it counts as not installed and is downloaded again."));
      }
      ASSERT_EQ(updater.UpdateResources(), true);
      EXPECT_EQ(updater.Asset("Assets/BundleResources/UI/a.prefab"), "A1");
      EXPECT_EQ(updater.Asset("Lua/game_lua/brem_lua/main.lua"), "print('two')");
    }
  }
}

// Temporary files of a process killed while writing go when the manager
// takes its folder; partial downloads and files of live writers stay.
TEST_F(ResourceUpdateTest, TemporariesOfEndedWritersAreSweptWhenTheFolderIsTaken) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  // The temporary names carry the id of the process that wrote them. This one belongs to a process
  // that has ended, while the kept file below uses the test's own id, so its writer counts as
  // alive.
  const pid_t ended = test_support::EndedProcessId();
  const fs::path swept[] = {
      updater.Folder() / test_support::AtomicTemporaryName("installed_list.dat", ended),
      updater.Folder() / "Packs" / test_support::AtomicTemporaryName("Lua.pack", ended),
      updater.Folder() / "Packs/UI" / test_support::AtomicTemporaryName("Inner.pack", ended),
      updater.Folder() / "Staging" / test_support::AtomicTemporaryName("owner.dat", ended),
      updater.Folder() / "Staging/UI" / test_support::AtomicTemporaryName("Inner.pack.download", ended),
  };
  const fs::path kept[] = {
      updater.Folder() / "Staging/Lua.pack.download",
      updater.Folder() / "Staging/UI/Inner.pack.download",
      updater.Folder() / "Packs" / test_support::AtomicTemporaryName("UI.pack", ::getpid()),
  };
  // The files are laid down before the manager has done anything with its folder. The list update
  // that follows is the call that takes the folder and sweeps it, including the nested UI folders.
  for (const auto& paths : {std::span<const fs::path>(swept), std::span<const fs::path>(kept)}) {
    for (const fs::path& path : paths) {
      WriteBytes(path, BytesOf("left"));
    }
  }
  ASSERT_EQ(updater.UpdateList(Publish(Site(), 1, {kVersionOne[0]})), "");
  for (const fs::path& path : swept) {
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  for (const fs::path& path : kept) {
    EXPECT_TRUE(fs::exists(path)) << path;
  }
}

TEST_F(ResourceUpdateTest, RefusedListsLeaveTheInstalledOnesInUse) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  ASSERT_EQ(updater.UpdateList(Publish(Site(), 1, {kVersionOne[0]})), "");
  updater.CheckResources();
  ASSERT_EQ(updater.UpdateResources(), true);

  Figures wrong_hash = Publish(Site(), 2, {kVersionOne[1]});
  // One off is enough: the downloaded bytes are intact, so only the comparison of the declared and
  // the computed hash code can refuse them.
  wrong_hash.hash_code += 1;
  EXPECT_THAT(updater.UpdateList(wrong_hash), HasSubstr("the version list has hash code"));
  Figures short_zip = Publish(Site(), 2, {kVersionOne[1]});
  short_zip.zip_length -= 1;
  EXPECT_THAT(updater.UpdateList(short_zip), HasSubstr("the download is longer than its declared"));
  // Starts from the figure that is already one short and adds two, which ends one above the real
  // length: 100 becomes 99 and then 101. The download now ends before the declared length, so the
  // refusal comes from the length check after it and not from the cut-off during it.
  Figures long_zip = short_zip;
  long_zip.zip_length += 2;
  EXPECT_THAT(updater.UpdateList(long_zip), HasSubstr("the compressed version list has length"));
  // "zz" becomes ".." once encoded: the checksum is made again over it.
  const Figures bad_name = Publish(Site(), 2, {kVersionOne[1], {"zz", "", {{"zz/a", "x"}}}}, [](base::Bytes& bytes) {
    // The site is changed in place, so both "zz" as the resource name and the "zz" in its asset
    // path become "..". The encoded length stays the same, and with it the length fields around
    // the strings.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
      if (bytes[i] == 'z' && bytes[i + 1] == 'z') {
        bytes[i] = bytes[i + 1] = '.';
      }
    }
    // The last four bytes are the list's checksum. They are dropped before the new one is computed
    // over the rest, then the result is appended lowest byte first: 0x11223344 is stored as 44 33
    // 22 11. Without this the list would be refused for its checksum before its names were looked
    // at.
    bytes.resize(bytes.size() - 4);
    // The hash code comes back signed; the unsigned type keeps the right shifts from dragging the
    // sign bit along.
    const auto crc = static_cast<std::uint32_t>(framework::ResourceHashCode(bytes));
    for (int i = 0; i < 4; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    }
  });
  EXPECT_THAT(updater.UpdateList(bad_name), HasSubstr("resource name \"..\" has a \".\" or \"..\" segment"));
  // The list and packs of version 1 stay.
  EXPECT_EQ(updater.Resources().CheckVersionList(1), ResourceComponent::CheckVersionListResult::Updated);
  // The site holds version 2 by now, but the check compares the installed packs with the stored
  // list, which is still version 1, so nothing is pending.
  EXPECT_EQ(updater.CheckResources().count, 0);
  EXPECT_EQ(updater.Asset("Lua/game_lua/brem_lua/main.lua"), "print('one')");
}

TEST_F(ResourceUpdateTest, AServerThatIsDownFailsTheListAndEachPackItsRetryCount) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  ASSERT_EQ(updater.UpdateList(Publish(Site(), 1, {kVersionOne[0]})), "");
  updater.CheckResources();
  // Starts from the current settings and changes the prefix alone, so plain HTTP stays allowed and
  // the failures come from the closed port.
  framework::ResourceSettings down = updater.Resources().GetSettings();
  down.update_prefix_uri = "http://127.0.0.1:" + std::to_string(framework_test::ClosedPort()) + "/site";
  updater.Resources().ApplySettings(down);
  EXPECT_FALSE(updater.UpdateList(Publish(Site(), 2, {kVersionOne[0]})).empty());
  // The refused list leaves the earlier check's result in place, so the Lua pack of version 1 is
  // still pending. It is tried three times, each try sends a failure event with its number, and
  // then the update ends with false.
  ASSERT_EQ(updater.UpdateResources(), false);
  std::vector<int> retries;
  for (const auto& event : updater.Events()) {
    if (event.kind == "failure") {
      retries.push_back(event.retry);
    }
  }
  EXPECT_EQ(retries, (std::vector<int>{1, 2, 3}));
}

TEST_F(ResourceUpdateTest, ABodyLongerThanDeclaredIsCutOffAndFails) {
  // A large body shows as too long while it arrives; a small one arrives
  // whole within a frame, its end queued behind the progress that cuts it.
  const struct {
    std::string label;
    // The large case adds 4 << 20 bytes, which is 4,194,304, and the small one 16, so the surplus
    // shows up at different moments of the transfer.
    std::size_t extra;
  } cases[] = {{"large", 4 << 20}, {"small", 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(Site());
    const framework_test::WebTestServer server(site_.Path());
    Updater updater(server);
    ASSERT_EQ(updater.UpdateList(Publish(Site(), 1, {kVersionOne[0]})), "");
    updater.CheckResources();
    // The pack grows after the list was published and accepted, so the list still declares the
    // original length and each of the three tries runs past it.
    std::string big = base::ReadFileText(Site() / "Lua.pack");
    for (std::size_t i = 0; i < c.extra; ++i) {
      big += static_cast<char>(i * 131 % 251);
    }
    base::WriteFileAtomically(Site() / "Lua.pack", big);
    ASSERT_EQ(updater.UpdateResources(), false);
    // Frames after the end deliver nothing more and touch no finished task.
    for (int i = 0; i < 20; ++i) {
      updater.World().Step(0.016f);
    }
    std::vector<int> retries;
    for (const auto& event : updater.Events()) {
      if (event.kind == "failure") {
        retries.push_back(event.retry);
        EXPECT_THAT(event.error, HasSubstr("the download is longer than its declared"));
      }
    }
    EXPECT_EQ(retries, (std::vector<int>{1, 2, 3}));
    // A partial download may stay in Staging, but it has to be shorter than the body that was
    // served: the surplus must not have been written out in full.
    for (const auto& entry : fs::recursive_directory_iterator(updater.Folder() / "Staging")) {
      EXPECT_LT(entry.file_size(), big.size()) << entry.path();
    }
  }
}

TEST_F(ResourceUpdateTest, OperationsAreRefusedWhileOneRunsAndStopEndsIt) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server, "one-pack");
  ASSERT_EQ(updater.UpdateList(Publish(Site(), 1, kVersionOne)), "");
  updater.CheckResources();
  bool called = false;
  updater.Resources().UpdateResources("", ResourceComponent::UpdateResourcesCallback::Make(
                                              [&](const std::string&, bool) { called = true; }));
  EXPECT_THAT(test_support::MessageOf<std::logic_error>([&] { updater.CheckResources(); }),
              HasSubstr("refused: the resource manager is still updating resources"));
  // Stops at the first installed pack, while others are still pending. StopUpdates then has to
  // leave the manager idle without calling the result callback, even in the twenty frames that
  // follow.
  StepUntil(updater.World(), [&] { return !updater.Kinds("success").empty(); });
  updater.Resources().StopUpdates();
  EXPECT_FALSE(updater.Resources().IsBusy());
  for (int i = 0; i < 20; ++i) {
    updater.World().Step(0.016f);
  }
  EXPECT_FALSE(called);
  // The verified pack stays installed.
  EXPECT_EQ(updater.CheckResources().count, 3);
}

TEST_F(ResourceUpdateTest, AnUpdateByGroupTakesOnlyThatGroup) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  // A name that must be percent-encoded in its URI.
  std::vector<Published> grouped = {kVersionOne[0], {"UI/Größe 1%", "", {{"UI/a b.png", "ab"}}}};
  // Only Lua joins the group; the second pack belongs to none. Updating "boot" therefore leaves it
  // pending, and the empty group name then takes whatever remains.
  grouped[0].groups = {"boot"};
  ASSERT_EQ(updater.UpdateList(Publish(Site(), 1, grouped)), "");
  EXPECT_EQ(updater.CheckResources().count, 2);
  ASSERT_EQ(updater.UpdateResources("boot"), true);
  EXPECT_EQ(updater.Kinds("success"), std::vector<std::string>{"Lua"});
  ASSERT_EQ(updater.UpdateResources(""), true);
  // The log was not cleared in between, so Lua from the first call is listed along with the second
  // pack.
  EXPECT_EQ(updater.Kinds("success"), (std::vector<std::string>{"Lua", "UI/Größe 1%"}));
  EXPECT_EQ(updater.Asset("UI/a b.png"), "ab");
}

TEST_F(ResourceUpdateTest, AResourceFolderThatIsASymbolicLinkIsRefused) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  ASSERT_EQ(updater.UpdateList(Publish(Site(), 1, {kVersionOne[0]})), "");
  const test_support::TempFolder outside;
  // std::filesystem::remove takes a folder only when it is empty. That holds here because a list
  // has been taken but no pack installed yet.
  fs::remove(updater.Folder() / "Packs");
  fs::create_directory_symlink(outside.Path(), updater.Folder() / "Packs");
  EXPECT_THAT(test_support::MessageOf<std::runtime_error>([&] { updater.CheckResources(); }),
              HasSubstr("Packs is a symbolic link"));
  EXPECT_TRUE(fs::is_empty(outside.Path()));
}

TEST_F(ResourceUpdateTest, AStagingFolderThatIsASymbolicLinkFailsThePackAndEndsTheUpdate) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  // The slash in the resource name puts its download in a subfolder, Staging/UI. That is the
  // folder replaced by the link, while Staging itself stays a real folder.
  std::vector<Published> grouped = {kVersionOne[0], {"UI/Inner", "", {{"UI/a.png", "a"}}}};
  grouped[0].groups = {"boot"};
  ASSERT_EQ(updater.UpdateList(Publish(Site(), 1, grouped)), "");
  updater.CheckResources();
  ASSERT_EQ(updater.UpdateResources("boot"), true);  // the staging now belongs to this list
  const test_support::TempFolder outside;
  fs::create_directory_symlink(outside.Path(), updater.Folder() / "Staging/UI");
  ASSERT_EQ(updater.UpdateResources(""), false);
  // The link is met anew on each of the three tries, so the same pack fails three times. The
  // update must then end with the manager idle and nothing written through the link.
  EXPECT_EQ(updater.Kinds("failure"), (std::vector<std::string>(3, "UI/Inner")));
  EXPECT_FALSE(updater.Resources().IsBusy());
  EXPECT_TRUE(fs::is_empty(outside.Path()));
}

TEST_F(ResourceUpdateTest, SignedListsAreTakenOnlyWithAGoodSignature) {
  const framework_test::WebTestServer server(site_.Path());
  const test_support::TempFolder keys;
  const auto make_key = [&](const std::string& name) {
    const std::string key = (keys.Path() / (name + ".pem")).string();
    const std::string pub = (keys.Path() / (name + ".pub")).string();
    // The two commands are joined with &&, so a zero result means both the private key and its
    // public half were written. The test needs the openssl program on the path.
    EXPECT_EQ(std::system(("openssl genpkey -algorithm ed25519 -out " + key + " 2>/dev/null && openssl pkey -in " +
                           key + " -pubout -out " + pub + " 2>/dev/null")
                              .c_str()),
              0);
    return std::pair<fs::path, fs::path>(key, pub);
  };
  const auto [good_key, good_pub] = make_key("good");
  const auto [other_key, other_pub] = make_key("other");
  Updater updater(server);
  framework::ResourceSettings settings = updater.Resources().GetSettings();
  settings.version_list_key = good_pub;
  updater.Resources().ApplySettings(settings);
  const fs::path signature = Site() / (std::string(VersionList::kFileName) + ".sig");
  const auto sign = [&](const fs::path& key) {
    // Signs the compressed list exactly as it lies on the site, so it has to run after Publish;
    // publishing again would leave a signature over the earlier bytes.
    WriteBytes(signature, framework::SignResource(base::ReadFileBytes(Site() / VersionList::kFileName), key));
  };

  const Figures one = Publish(Site(), 1, {kVersionOne[0]});
  EXPECT_THAT(updater.UpdateList(one), HasSubstr("the version list's signature is missing"));
  // The list and its figures stay the same for all three attempts and only the signature file
  // changes, so each outcome is due to the signature alone.
  sign(other_key);
  EXPECT_THAT(updater.UpdateList(one), HasSubstr("signature does not match the key"));
  // Neither refused attempt may have stored the list, so version 1 still counts as not present.
  EXPECT_EQ(updater.Resources().CheckVersionList(1), ResourceComponent::CheckVersionListResult::NeedUpdate);
  sign(good_key);
  EXPECT_EQ(updater.UpdateList(one), "");
  EXPECT_EQ(updater.Resources().CheckVersionList(1), ResourceComponent::CheckVersionListResult::Updated);
}

TEST_F(ResourceUpdateTest, AllFourMinusOneReadsTheStoredListOrFailsClearly) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  // Four times -1 asks for the list at hand instead of a download. There is neither a stored nor a
  // shipped one yet, so it fails. The next call mixes -1 with a real length, which is refused as
  // contradictory.
  EXPECT_THAT(updater.UpdateList({-1, -1, -1, -1}), HasSubstr("no version list is stored"));
  EXPECT_THAT(updater.UpdateList({-1, 0, 10, 0}), HasSubstr("gave the lengths -1 and 10"));
  ASSERT_EQ(updater.UpdateList(Publish(Site(), 5, {kVersionOne[0]})), "");
  EXPECT_EQ(updater.UpdateList({-1, -1, -1, -1}), "");
  EXPECT_EQ(updater.Resources().InternalResourceVersion(), 5);
  // A damaged installed list counts as empty: everything is installed again.
  updater.CheckResources();
  ASSERT_EQ(updater.UpdateResources(), true);
  base::WriteFileAtomically(updater.Folder() / "installed_list.dat", "garbage");
  // The pack file itself is intact. It is counted as pending because the record that said it was
  // installed can no longer be read.
  EXPECT_EQ(updater.CheckResources().count, 1);
}

TEST_F(ResourceUpdateTest, WithNoStoredListTheShippedListAndPacksAreTaken) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  // Publishes into the shipped folder and leaves the site empty, so the packs can only come from
  // there. Both are counted as moved and none as needing a download.
  Publish(updater.Streaming(), 4, {kVersionOne[0], kVersionOne[1]});
  ASSERT_EQ(updater.UpdateList({-1, -1, -1, -1}), "");
  EXPECT_EQ(updater.Resources().InternalResourceVersion(), 4);
  const auto check = updater.CheckResources();
  EXPECT_EQ(check.moved, 2);
  EXPECT_EQ(check.count, 0);
  EXPECT_EQ(updater.Asset("Assets/BundleResources/UI/a.prefab"), "A1");
  EXPECT_EQ(updater.Resources().CheckVersionList(4), ResourceComponent::CheckVersionListResult::Updated);
}

TEST(ResourceModeTest, AnUnspecifiedModeIsRefusedClearly) {
  test_support::FrameworkRoot root;
  auto& resources = *root.Root().GetComponent<ResourceComponent>();
  resources.SetResourceMode(framework::ResourceMode::Unspecified);
  EXPECT_THAT(test_support::MessageOf<std::runtime_error>([&] { resources.CheckVersionList(1); }),
              HasSubstr("the resource mode is Unspecified"));
}

TEST(ResourcePackageTest, PackageModeReadsTheShippedPacksAndMayRunTwice) {
  test_support::FrameworkRoot root;
  auto& resources = *root.Root().GetComponent<ResourceComponent>();
  resources.SetResourceMode(framework::ResourceMode::Package);
  // The other variant from the one Updater uses: reading "francais" below shows that the choice is
  // applied to shipped packs too.
  resources.SetCurrentVariant("fr");
  Publish(resources.ReadOnlyPath(), 3, kVersionOne);
  for (int run = 0; run < 2; ++run) {
    bool done = false;
    resources.InitResources(ResourceComponent::InitResourcesCallback::Make([&] { done = true; }));
    ASSERT_TRUE(StepUntil(root.World(), [&] { return done; }));
  }
  const auto read = resources.GetAssetSource()->Read("Text/strings.xml");
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "francais");
  EXPECT_EQ(resources.InternalResourceVersion(), 3);
  // Updates belong to updatable mode, which locks the read-write folder.
  EXPECT_THAT(test_support::MessageOf<std::logic_error>([&] { resources.CheckVersionList(3); }),
              HasSubstr("CheckVersionList is for updatable mode"));
  // Even the refused CheckVersionList must not have created the folder.
  EXPECT_FALSE(fs::exists(resources.ReadWritePath() / "Resources"));
}

TEST(ResourcePackageTest, AssetsLoadFromTheShippedPacks) {
  test_support::FrameworkRoot root;
  auto& resources = *root.Root().GetComponent<ResourceComponent>();
  resources.SetResourceMode(framework::ResourceMode::Package);
  Publish(resources.ReadOnlyPath(), 2, TemplatePacks("Shipped", 4));
  bool done = false;
  resources.InitResources(ResourceComponent::InitResourcesCallback::Make([&] { done = true; }));
  ASSERT_TRUE(StepUntil(root.World(), [&] { return done; }));
  const TemplateView view = LoadTemplateAndTexture(resources, root.World());
  EXPECT_EQ(view.root, "Shipped");
  EXPECT_EQ(view.objects, 3u);
  EXPECT_EQ(view.width, 4);
}

// The child half of the resume test. The parent starts this program again
// with the child's variables set; before any test runs, the child updates the
// list the figures describe and steps frames until the parent kills it. It
// exits by itself only when the update ends (3) or cannot start (2).
void UpdateUntilKilled(const char* prefix, const char* folder, const char* figures) {
  Updater updater{std::string(prefix)};
  // Copies the facts and changes only the data path, so the child works in the parent's folder and
  // the rest stays as its own framework set it. This has to come before the list update, which is
  // the first step that writes there.
  auto facts = std::make_shared<engine::ApplicationFacts>(*engine::Application::Facts());
  facts->persistent_data_path = folder;
  engine::Application::RestoreFacts(facts);
  Figures list;
  // A failed ASSERT only returns from this function; SetUp then ends the process with code 2, so
  // the parent sees a normal exit instead of its own kill.
  ASSERT_EQ(std::sscanf(figures, "%d,%d,%d,%d", &list.length, &list.hash_code, &list.zip_length,
                        &list.zip_hash_code),
            4);
  ASSERT_EQ(updater.UpdateList(list), "");
  updater.CheckResources();
  updater.Resources().UpdateResources("", ResourceComponent::UpdateResourcesCallback::Make(
                                              [](const std::string&, bool) { std::_Exit(3); }));
  while (true) {
    updater.World().Step(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class ResumeChild : public ::testing::Environment {
 public:
  // Runs before the first test. In an ordinary run the three variables are not set and nothing
  // happens. In the child they are, and _Exit makes sure that none of the tests run there, even if
  // the update could not start.
  void SetUp() override {
    const char* prefix = std::getenv("BREM_RESOURCE_CHILD_PREFIX");
    const char* folder = std::getenv("BREM_RESOURCE_CHILD_FOLDER");
    const char* figures = std::getenv("BREM_RESOURCE_CHILD_FIGURES");
    if (prefix != nullptr && folder != nullptr && figures != nullptr) {
      UpdateUntilKilled(prefix, folder, figures);
      std::_Exit(2);
    }
  }
};

// Registered while globals are initialised, so it is in place before the tests start. GoogleTest
// takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kResumeChild = ::testing::AddGlobalTestEnvironment(new ResumeChild);

TEST_F(ResourceUpdateTest, AnUpdateKilledMidwayResumesWithoutFetchingWhatItInstalled) {
  const framework_test::WebTestServer server(site_.Path());
  const Figures one = Publish(Site(), 1, kVersionOne);
  // Built before the child starts, because its folder is what the child is given. It makes no call
  // on that folder until the child is dead, so the two do not compete for the lock.
  Updater updater(server);
  const fs::path folder = updater.Folder().parent_path();
  const std::string prefix = "BREM_RESOURCE_CHILD_PREFIX=" + server.Url("/tree/one-pack/site");
  const std::string folder_variable = "BREM_RESOURCE_CHILD_FOLDER=" + folder.string();
  const std::string figures = "BREM_RESOURCE_CHILD_FIGURES=" + std::to_string(one.length) + "," +
                              std::to_string(one.hash_code) + "," + std::to_string(one.zip_length) + "," +
                              std::to_string(one.zip_hash_code);
  std::vector<std::string> environment = {prefix, folder_variable, figures};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    environment.emplace_back(*variable);
  }
  // Collected only once the list of strings is complete: a growing vector moves its strings, and
  // pointers taken earlier could then dangle. The closing null marks the end, as posix_spawn
  // expects.
  std::vector<char*> env_pointers;
  for (auto& variable : environment) {
    env_pointers.push_back(variable.data());
  }
  env_pointers.push_back(nullptr);
  const std::string self = fs::canonical("/proc/self/exe").string();
  char* arguments[] = {const_cast<char*>(self.c_str()), nullptr};
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, env_pointers.data()), 0);
  // Killed once one pack is installed and the others are in flight.
  const fs::path installed = updater.Folder() / "installed_list.dat";
  // Counts 0 when the file does not exist or cannot be decoded, so polling can start before the
  // child has written anything.
  const auto installed_count = [&] {
    try {
      const auto bytes = base::ReadFileIfPresent(installed);
      return bytes ? framework::DecodeVersionList(*bytes).resources.size() : 0u;
    } catch (const std::exception&) {
      return std::size_t{0};
    }
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (installed_count() < 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Gives the child time to get further downloads under way after its first install. The count
  // must still be exactly 1 after the kill, which the assertion below checks.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Tells the kill from an exit of the child's own, which would be code 2 when it could not start
  // the update or 3 when the update ended before the signal.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << status;
  ASSERT_EQ(installed_count(), 1u);

  // A second run with the same folder takes the lock the dead one left and
  // fetches only the packs still missing.
  EXPECT_EQ(updater.Resources().CheckVersionList(1), ResourceComponent::CheckVersionListResult::Updated);
  // Four packs are wanted and the killed process had installed one, so three remain. Three success
  // events after the update show that the installed one was not fetched again.
  EXPECT_EQ(updater.CheckResources().count, 3);
  ASSERT_EQ(updater.UpdateResources(), true);
  EXPECT_EQ(updater.Kinds("success").size(), 3u);
  EXPECT_EQ(updater.CheckResources().count, 0);
  EXPECT_EQ(updater.Asset("Old/gone.txt"), "gone");
}

TEST_F(ResourceUpdateTest, ASecondProcessOnTheSameFolderIsRefusedClearly) {
  const framework_test::WebTestServer server(site_.Path());
  Updater updater(server);
  // The manager has not created its folder yet, and the forked process only opens the lock file;
  // without the folder that open would fail.
  fs::create_directories(updater.Folder());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const std::string lock = (updater.Folder() / ".lock").string();
  const pid_t holder = fork();
  if (holder == 0) {
    // Another host process: takes the folder's lock and waits (only calls
    // that are safe after a fork).
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    // Reports 'y' only when the exclusive lock was really obtained, so a failed open or lock shows
    // up as 'n' in the parent and stops the test there.
    const char byte = flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    pause();
    _exit(0);
  }
  char byte = 0;
  // Blocks until the other process has reported, so the call below cannot run before the lock is
  // held.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_THAT(test_support::MessageOf<std::runtime_error>([&] { updater.Resources().CheckVersionList(1); }),
              HasSubstr("is in use by another host process"));
  // The kernel releases a flock lock when the last descriptor on it is closed, here by the end of
  // the process. Waiting for that end first keeps the final call from meeting the lock once more;
  // it then succeeds on the same manager that was refused before.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(updater.Resources().CheckVersionList(1), ResourceComponent::CheckVersionListResult::NeedUpdate);
}

}  // namespace

/*
 * Runs the resource component's asset loading against one set of small files, once for each of
 * three resource modes, and checks decoding, error statuses, ordering, dropping and unloading.
 * SetUp installs either a loose folder or an in-memory table as the source, Load queues a request
 * whose callbacks fill a shared Outcome, and a world step lets queued loads finish. The callbacks
 * also append to order_, which the ordering tests read. The tests after the parameterised suite
 * set up their own conditions: no source at all, a shutdown with a load waiting, and names that
 * lead out of the project folder.
 */
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/audio_clip.hpp"
#include "platform/engine/component_types.hpp"
#include "platform/engine/texture.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/loaded_assets.hpp"
#include "platform/framework/loose_asset_source.hpp"
#include "platform/framework/resource_component.hpp"
#include "tests/platform/framework/asset_files_support.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/temp_folder.hpp"

namespace framework_test {
namespace {

using namespace framework;

// A component whose template properties name a sprite and a clip.
class AssetHolder : public engine::Component {
 public:
  std::string_view TypeName() const noexcept override { return "AssetHolder"; }
  std::shared_ptr<engine::Sprite> sprite;
  std::shared_ptr<engine::AudioClip> clip;
};

// SetUp calls this before each test; the once_flag keeps the registration to one per process,
// however many tests run.
void RegisterHolder() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Other code in the same process may have described the base already. It is described here, if
    // needed, before AssetHolder names it as its base.
    if (engine::ComponentTypes::Find<engine::Component>() == nullptr) {
      engine::ComponentTypes::Describe<engine::Component>("Engine.Component");
    }
    engine::ComponentTypes::Register<AssetHolder>("Test.AssetHolder")
        .Base<engine::Component>()
        .Asset<engine::Sprite>("sprite", "Sprite",
                               [](AssetHolder& h, std::shared_ptr<engine::Sprite> v) { h.sprite = std::move(v); })
        .Asset<engine::AudioClip>(
            "clip", "AudioClip", [](AssetHolder& h, std::shared_ptr<engine::AudioClip> v) { h.clip = std::move(v); },
            engine::kNullable);
  });
}

const std::string kUi = "Assets/BundleResources/UI/";
const std::string kPrefabs = "Assets/BundleResources/Prefabs/";
const std::string kSounds = "Assets/BundleResources/Sounds/";

// The expected values in the tests come from these entries, so a change here needs one there. An
// atlas names its texture relative to its own folder: A/B.spriteatlas finds A/B.png through B.png,
// and Wide.spriteatlas, one folder up, writes A/B.png. Templates name their assets by full path.
std::map<std::string, std::string> AssetFiles() {
  return {
      {"Lua/game_lua/brem_lua/main.lua", "print('hi')\n"},
      {kUi + "button.png", PngFile(3, 2)},
      {kUi + "bad.png", [] {
         std::string png = PngFile(3, 2);
         png[20] = 9;  // the width changes under an unchanged CRC
         return png;
       }()},
      {kUi + "A/B.spriteatlas",
       R"({"format": "brem-atlas", "version": 1, "texture": "B.png", "sprites": [
            {"name": "c", "rect": [0, 0, 16, 8], "pivot": [0, 1]}, {"name": "d", "rect": [16, 0, 16, 16]}]})"},
      {kUi + "A/B.png", PngFile(32, 16)},
      {kUi + "Wide.spriteatlas",
       R"({"format": "brem-atlas", "version": 1, "texture": "A/B.png", "sprites": [{"name": "e", "rect": [0, 0, 64, 8]}]})"},
      {kUi + "Lost.spriteatlas", R"({"format": "brem-atlas", "version": 1, "texture": "gone.png", "sprites": []})"},
      {kSounds + "click.wav", WavFile(2, 8000, 16, 4 * 4000)},
      {kSounds + "wind.ogg", OggVorbisFile(1, 22050, 33075)},
      {kSounds + "theme.clip", R"({"format": "brem-clip", "version": 1, "frequency": 44100, "channels": 2, "samples": 88200})"},
      {kSounds + "bad.clip", R"({"format": "brem-clip", "version": 1, "frequency": 0, "channels": 2, "samples": 1})"},
      {kPrefabs + "Dialog.prefab",
       R"({"version": 1, "root": {"name": "Dialog", "components": [{"type": "Test.AssetHolder", "properties": {
            "sprite": {"asset": "Assets/BundleResources/UI/button.png"},
            "clip": {"asset": "Assets/BundleResources/Sounds/click.wav"}}}],
          "children": [{"template": "Assets/BundleResources/Prefabs/Row.prefab"}]}})"},
      {kPrefabs + "Row.prefab",
       R"({"version": 1, "root": {"name": "Row", "children": [{"name": "Cell"}]}})"},
      {kPrefabs + "Broken.prefab",
       R"({"version": 1, "root": {"name": "Broken", "components": [{"type": "Test.AssetHolder", "properties": {
            "sprite": {"asset": "Assets/BundleResources/UI/none.png"}}}]}})"},
      {kPrefabs + "Orphan.prefab",
       R"({"version": 1, "root": {"name": "Orphan", "children": [{"template": "Assets/BundleResources/Prefabs/None.prefab"}]}})"},
  };
}

enum class Mode { Editor, Package, Updatable };

// An untouched Outcome has an empty name, no status and a null asset. A missing status alone
// therefore does not prove success; the asset or the name has to be checked too.
struct Outcome {
  std::string asset_name;
  std::shared_ptr<engine::Object> asset;
  std::optional<LoadResourceStatus> status;  // none on success
  std::string message;
  std::any user_data;
  // The failure callback is given no duration, so this stays at -1 after a failed load.
  float duration = -1.0f;
};

// Members are destroyed in reverse order, so order_ and project_ go before framework_. The
// callbacks made by Load write to order_, so none of them may run while the framework is torn
// down.
class AssetLoading : public testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    RegisterHolder();
    resources_ = GameEntry::GetComponent<ResourceComponent>();
    // A fatal failure in SetUp keeps the test body from running, so the tests use resources_
    // without checking it again.
    ASSERT_NE(resources_, nullptr);
    switch (GetParam()) {
      case Mode::Editor:
        // The files are on disk before the source is pointed at the folder, and the asset names
        // serve as relative paths.
        for (const auto& [name, bytes] : AssetFiles()) {
          project_.Write(name, bytes);
        }
        GameEntry::GetComponent<BaseComponent>()->SetEditorResourceMode(true);
        resources_->SetAssetSource(std::make_shared<LooseAssetSource>(project_.Path()));
        break;
      case Mode::Package:
      case Mode::Updatable:
        // Both modes read the same table, so a result that differs between them comes from the
        // resource mode alone.
        resources_->SetResourceMode(GetParam() == Mode::Package ? ResourceMode::Package : ResourceMode::Updatable);
        resources_->SetAssetSource(std::make_shared<TableAssetSource>(AssetFiles()));
        break;
    }
  }

  // Queues a load whose outcome lands in the returned slot.
  std::shared_ptr<Outcome> Load(const std::string& name, AssetType type, int priority = 0, std::any user_data = {},
                                std::function<void()> then = {}) {
    // The callbacks and the caller share the slot, so it lives on even when the caller drops the
    // returned pointer before the load ends.
    auto outcome = std::make_shared<Outcome>();
    LoadAssetCallbacks callbacks;
    callbacks.success = [this, outcome, then](const std::string& asset_name,
                                              const std::shared_ptr<engine::Object>& asset, float duration,
                                              const std::any& data) {
      // The order is noted and the slot filled before the follow-up runs, so a follow-up that
      // queues or drops loads finds this outcome already recorded.
      order_.push_back(asset_name);
      *outcome = {asset_name, asset, std::nullopt, {}, data, duration};
      if (then) then();
    };
    callbacks.failure = [this, outcome, then](const std::string& asset_name, LoadResourceStatus status,
                                              const std::string& message, const std::any& data) {
      order_.push_back(asset_name);
      *outcome = {asset_name, nullptr, status, message, data};
      if (then) then();
    };
    resources_->LoadAsset(name, type, priority, std::move(callbacks), std::move(user_data));
    return outcome;
  }

  // Runs one frame and returns a copy of the slot. The copy holds a reference to the asset, so a
  // test that watches lifetimes has to let it go.
  Outcome LoadNow(const std::string& name, AssetType type) {
    auto outcome = Load(name, type);
    framework_.World().Step(0.02f);
    return *outcome;
  }

  test_support::FrameworkRoot framework_;
  test_support::TempFolder project_;
  ResourceComponent* resources_ = nullptr;
  std::vector<std::string> order_;
};

// Loads each file in a frame of its own and hands the asset to the case's check. A dynamic_cast to
// a reference throws if the loader returned another class, so a wrong class fails the test.
TEST_P(AssetLoading, EachAssetTypeDecodesItsFile) {
  struct Case {
    std::string name;
    AssetType type;
    std::function<void(const engine::Object&)> check;
  };
  // button.png and click.wav appear under more than one type: Text and Bytes hand over the raw
  // file, while the other types decode it. Clip lengths are samples over frequency, whatever the
  // channel count: 88200 / 44100 is 2 s and 33075 / 22050 is 1.5 s.
  const std::vector<Case> cases = {
      {"Lua/game_lua/brem_lua/main.lua", AssetType::Text,
       [](const engine::Object& a) { EXPECT_EQ(dynamic_cast<const TextAsset&>(a).Text(), "print('hi')\n"); }},
      {kUi + "button.png", AssetType::Bytes,
       [](const engine::Object& a) {
         const auto& bytes = dynamic_cast<const TextAsset&>(a).Bytes();
         EXPECT_EQ(std::string(bytes.begin(), bytes.end()), PngFile(3, 2));
       }},
      {kSounds + "click.wav", AssetType::Text,
       [](const engine::Object& a) { EXPECT_EQ(dynamic_cast<const TextAsset&>(a).Text(), WavFile(2, 8000, 16, 16000)); }},
      {kUi + "button.png", AssetType::Texture,
       [](const engine::Object& a) {
         const auto& texture = dynamic_cast<const engine::Texture2D&>(a);
         EXPECT_EQ(texture.Width(), 3);
         EXPECT_EQ(texture.Height(), 2);
         EXPECT_EQ(texture.GetName(), kUi + "button.png");
       }},
      {kUi + "button.png", AssetType::Sprite,
       [](const engine::Object& a) {
         const auto& sprite = dynamic_cast<const engine::Sprite&>(a);
         // A lone image becomes one sprite over the whole texture with its pivot at the centre:
         // half of 3 by 2 is 1.5 by 1.
         EXPECT_EQ(sprite.GetRect(), engine::Rect(0, 0, 3, 2));
         EXPECT_EQ(sprite.Pivot(), engine::Vector2(1.5f, 1.0f));
       }},
      {kUi + "A/B.spriteatlas", AssetType::SpriteAtlas,
       [](const engine::Object& a) {
         const auto& atlas = dynamic_cast<const engine::SpriteAtlas&>(a);
         // A failed ASSERT here returns from the lambda alone. It keeps the lines below from using
         // a null sprite, and the loop still goes on to the next case.
         ASSERT_EQ(atlas.SpriteCount(), 2);
         const auto c = atlas.GetSprite("c");
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(c->GetRect(), engine::Rect(0, 0, 16, 8));
         // Pivots are written as fractions of the rect and kept in pixels: 0 times 16 and 1 times
         // 8 give (0, 8).
         EXPECT_EQ(c->Pivot(), engine::Vector2(0, 8));
         EXPECT_EQ(c->Texture()->Width(), 32);
         // The description gives d no pivot, so it gets the centre: half of 16 by 16.
         EXPECT_EQ(atlas.GetSprite("d")->Pivot(), engine::Vector2(8, 8));
         // Sprites of one atlas refer to the same texture object, not to equal copies.
         EXPECT_EQ(atlas.GetSprite("d")->Texture(), c->Texture());
       }},
      {kSounds + "click.wav", AssetType::SoundClip,
       [](const engine::Object& a) {
         const auto& clip = dynamic_cast<const engine::AudioClip&>(a);
         EXPECT_EQ(clip.Channels(), 2);
         EXPECT_EQ(clip.Frequency(), 8000);
         // A sample frame is two channels of two bytes, so 16000 data bytes hold 4000 frames; at
         // 8000 per second they last 0.5 s.
         EXPECT_EQ(clip.Samples(), 4000);
         EXPECT_FLOAT_EQ(clip.Length(), 0.5f);
       }},
      {kSounds + "theme.clip", AssetType::SoundClip,
       [](const engine::Object& a) { EXPECT_FLOAT_EQ(dynamic_cast<const engine::AudioClip&>(a).Length(), 2.0f); }},
      {kSounds + "wind.ogg", AssetType::SoundClip,
       [](const engine::Object& a) { EXPECT_FLOAT_EQ(dynamic_cast<const engine::AudioClip&>(a).Length(), 1.5f); }},
      {kPrefabs + "Dialog.prefab", AssetType::Template,
       [this](const engine::Object& a) {
         const auto& loaded = dynamic_cast<const TemplateAsset&>(a).Template();
         EXPECT_EQ(loaded.ObjectCount(), 3u);  // Dialog, Row, Cell
         // The sprite and clip are checked on an instance, because the setters registered in
         // RegisterHolder act on a component object.
         engine::GameObject& copy = loaded.Instantiate(framework_.World());
         const auto* holder = copy.GetComponent<AssetHolder>();
         ASSERT_NE(holder, nullptr);
         ASSERT_NE(holder->sprite, nullptr);
         EXPECT_EQ(holder->sprite->Texture()->Width(), 3);
         ASSERT_NE(holder->clip, nullptr);
         EXPECT_FLOAT_EQ(holder->clip->Length(), 0.5f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " as " + std::string(AssetTypeName(c.type)));
    const Outcome outcome = LoadNow(c.name, c.type);
    ASSERT_FALSE(outcome.status.has_value()) << outcome.message;
    // The status is also empty when no callback ran, so this check is what shows that the load
    // really ended.
    ASSERT_NE(outcome.asset, nullptr);
    EXPECT_EQ(outcome.asset_name, c.name);
    EXPECT_GE(outcome.duration, 0.0f);
    c.check(*outcome.asset);
  }
}

// Messages are compared in full, so a reworded loader message has to be changed here too.
TEST_P(AssetLoading, EachFailureHasItsStatusAndMessage) {
  struct Case {
    std::string name;
    AssetType type;
    LoadResourceStatus status;
    std::string message;
  };
  // A file recognised as another kind gives TypeError. One of the right kind, or of no recognised
  // kind, that fails to decode gives AssetError, as main.lua does when read as a Sprite.
  // Wide.spriteatlas fails because its sprite reaches x = 64 in a texture 32 wide. A requested
  // file that is missing gives NotExist, but a missing file that an atlas needs gives
  // DependencyError.
  const std::vector<Case> cases = {
      {kUi + "none.png", AssetType::Texture, LoadResourceStatus::NotExist,
       "no asset is named \"Assets/BundleResources/UI/none.png\""},
      {kSounds + "click.wav", AssetType::Texture, LoadResourceStatus::TypeError,
       "the asset \"Assets/BundleResources/Sounds/click.wav\" is a WAV sound, not a Texture"},
      {kUi + "button.png", AssetType::SoundClip, LoadResourceStatus::TypeError,
       "the asset \"Assets/BundleResources/UI/button.png\" is a PNG image, not a SoundClip"},
      {kUi + "A/B.spriteatlas", AssetType::Template, LoadResourceStatus::TypeError,
       "the asset \"Assets/BundleResources/UI/A/B.spriteatlas\" is an atlas description, not a Template"},
      {kPrefabs + "Row.prefab", AssetType::Sprite, LoadResourceStatus::TypeError,
       "the asset \"Assets/BundleResources/Prefabs/Row.prefab\" is a template, not a Sprite"},
      {kUi + "bad.png", AssetType::Texture, LoadResourceStatus::AssetError,
       "the asset \"Assets/BundleResources/UI/bad.png\" is not a valid Texture: PNG: the IHDR chunk's CRC does not "
       "match"},
      {"Lua/game_lua/brem_lua/main.lua", AssetType::Sprite, LoadResourceStatus::AssetError,
       "the asset \"Lua/game_lua/brem_lua/main.lua\" is not a valid Sprite: PNG: no PNG signature"},
      {kSounds + "bad.clip", AssetType::SoundClip, LoadResourceStatus::AssetError,
       "the asset \"Assets/BundleResources/Sounds/bad.clip\" is not a valid SoundClip: clip description: "
       "\"frequency\" is 0, not 1 to 2147483647"},
      {kUi + "Wide.spriteatlas", AssetType::SpriteAtlas, LoadResourceStatus::AssetError,
       "the atlas \"Assets/BundleResources/UI/Wide.spriteatlas\": the sprite \"e\" lies outside its 32 x 16 texture"},
      {kUi + "Lost.spriteatlas", AssetType::SpriteAtlas, LoadResourceStatus::DependencyError,
       "the atlas \"Assets/BundleResources/UI/Lost.spriteatlas\" lacks its texture: no asset is named "
       "\"Assets/BundleResources/UI/gone.png\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " as " + std::string(AssetTypeName(c.type)));
    const Outcome outcome = LoadNow(c.name, c.type);
    ASSERT_TRUE(outcome.status.has_value());
    EXPECT_EQ(*outcome.status, c.status);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.asset_name, c.name);
  }
}

// The requested templates themselves exist and what they refer to does not, so the status is
// DependencyError and not NotExist.
TEST_P(AssetLoading, TemplatesWithMissingPartsAreDependencyErrors) {
  for (const std::string missing : {"UI/none.png", "Prefabs/None.prefab"}) {
    // Broken.prefab refers to the missing sprite, Orphan.prefab to the missing child template.
    const std::string name = kPrefabs + (missing.starts_with("UI") ? "Broken.prefab" : "Orphan.prefab");
    SCOPED_TRACE(name);
    const Outcome outcome = LoadNow(name, AssetType::Template);
    ASSERT_TRUE(outcome.status.has_value());
    EXPECT_EQ(*outcome.status, LoadResourceStatus::DependencyError);
    // The message has to name the template that was asked for and, in brackets, the part that
    // could not be read.
    EXPECT_NE(outcome.message.find(name), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find("(no asset is named \"Assets/BundleResources/" + missing + "\")"),
              std::string::npos)
        << outcome.message;
  }
}

// The priorities are requested as 1, 5, 5, 3 and 0, so neither the request order nor its reverse
// gives the expected sequence.
TEST_P(AssetLoading, LoadsCompleteInALaterFrameByPriorityThenRequestOrder) {
  auto low = Load(kUi + "button.png", AssetType::Texture, 1);
  auto high = Load("missing", AssetType::Text, 5);
  auto high_too = Load(kSounds + "click.wav", AssetType::SoundClip, 5);
  auto middle = Load(kUi + "button.png", AssetType::Sprite, 3);
  // Nothing has run yet: LoadAsset queues even a load that is bound to fail.
  EXPECT_EQ(resources_->PendingLoadCount(), 4u);
  EXPECT_TRUE(order_.empty());
  // A load asked for by a callback waits for the frame after.
  std::shared_ptr<Outcome> chained;
  Load(kPrefabs + "Row.prefab", AssetType::Template, 0, {},
       [&] { chained = Load(kPrefabs + "Row.prefab", AssetType::Text, 9); });
  framework_.World().Step(0.02f);
  // The two loads of priority 5 keep their request order, and the failing one takes its turn like
  // the others. Both button.png entries read the same here; the checks below show that each
  // request got its own type.
  EXPECT_EQ(order_, (std::vector<std::string>{"missing", kSounds + "click.wav", kUi + "button.png",
                                               kUi + "button.png", kPrefabs + "Row.prefab"}));
  EXPECT_EQ(middle->asset->TypeName(), "Sprite");
  EXPECT_EQ(low->asset->TypeName(), "Texture2D");
  // The chained load has priority 9, above all the others, and still waits: priority orders the
  // loads within a frame but does not bring a new one into it.
  EXPECT_EQ(resources_->PendingLoadCount(), 1u);
  ASSERT_NE(chained, nullptr);
  // The chained load is queued but has not called back, so its slot is untouched.
  EXPECT_TRUE(chained->asset_name.empty());
  framework_.World().Step(0.02f);
  EXPECT_EQ(chained->asset_name, kPrefabs + "Row.prefab");
}

TEST_P(AssetLoading, UserDataComesBackOnSuccessAndFailure) {
  // Stored as a std::string and not as a literal, because any_cast needs the exact stored type and
  // a literal would be kept as a char pointer.
  auto found = Load(kUi + "button.png", AssetType::Bytes, 0, std::string("found"));
  auto lost = Load(kUi + "none.png", AssetType::Bytes, 0, 42);
  framework_.World().Step(0.02f);
  EXPECT_EQ(std::any_cast<std::string>(found->user_data), "found");
  EXPECT_EQ(std::any_cast<int>(lost->user_data), 42);
}

// Of the three loads one calls back: the first is dropped before a frame runs, and the second
// drops the third from inside its own callback.
TEST_P(AssetLoading, DroppedLoadsNeverCallBack) {
  auto dropped = Load(kUi + "button.png", AssetType::Texture);
  resources_->DropPendingLoads();
  // A callback that drops the rest stops the frame's remaining loads too.
  Load(kUi + "button.png", AssetType::Texture, 2, {}, [this] { resources_->DropPendingLoads(); });
  // Priority 1 places this load behind the one above, which has 2, so it is still waiting when
  // that callback drops the rest.
  auto after = Load(kUi + "button.png", AssetType::Texture, 1);
  framework_.World().Step(0.02f);
  // A second frame would bring out a load that was merely put off instead of dropped.
  framework_.World().Step(0.02f);
  EXPECT_TRUE(dropped->asset_name.empty());
  EXPECT_TRUE(after->asset_name.empty());
  EXPECT_EQ(order_.size(), 1u);
  EXPECT_EQ(resources_->PendingLoadCount(), 0u);
}

// Weak pointers do not keep an asset alive, and each Outcome from LoadNow dies at the end of its
// statement, so an asset that has not expired is held by the manager.
TEST_P(AssetLoading, TheManagerHoldsTheLastAssetOfEachNameAndTypeUntilUnloaded) {
  std::weak_ptr<engine::Object> first = LoadNow(kUi + "button.png", AssetType::Texture).asset;
  std::weak_ptr<engine::Object> sprite = LoadNow(kUi + "button.png", AssetType::Sprite).asset;
  std::weak_ptr<engine::Object> again = LoadNow(kUi + "button.png", AssetType::Texture).asset;
  std::weak_ptr<engine::Object> other = LoadNow(kSounds + "click.wav", AssetType::SoundClip).asset;
  // Four loads leave three assets: button.png as Texture and as Sprite, and click.wav as
  // SoundClip.
  EXPECT_EQ(resources_->LoadedAssetCount(), 3u);
  EXPECT_TRUE(first.expired());  // replaced by the second load
  EXPECT_FALSE(again.expired());
  // Unloading goes by name alone, so it takes the texture and the sprite together.
  resources_->UnloadAsset(kUi + "button.png");
  EXPECT_TRUE(sprite.expired());
  EXPECT_TRUE(again.expired());
  EXPECT_FALSE(other.expired());
  resources_->UnloadAllAssets();
  EXPECT_TRUE(other.expired());
}

// The returned names become the last part of each test's name, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Modes, AssetLoading, testing::Values(Mode::Editor, Mode::Package, Mode::Updatable),
                         [](const testing::TestParamInfo<Mode>& mode) {
                           switch (mode.param) {
                             case Mode::Editor:
                               return "Editor";
                             case Mode::Package:
                               return "Package";
                             case Mode::Updatable:
                               return "Updatable";
                           }
                           // Reached just for a value outside the enumerators; without it the
                           // lambda could end with no result.
                           return "Unknown";
                         });

TEST(AssetLoadingSource, WithoutASourceLoadsAreNotReady) {
  // The variable hides the namespace of the same name in this scope, so the framework's types are
  // reached through the using-directive.
  test_support::FrameworkRoot framework;
  auto* resources = GameEntry::GetComponent<ResourceComponent>();
  std::optional<LoadResourceStatus> status;
  std::string message;
  LoadAssetCallbacks callbacks;
  callbacks.failure = [&](const std::string&, LoadResourceStatus s, const std::string& m, const std::any&) {
    status = s;
    message = m;
  };
  resources->LoadAsset("Assets/a.txt", AssetType::Text, 0, callbacks);
  framework.World().Step(0.02f);
  // An empty optional does not equal a status, so this also fails if the callback never ran.
  EXPECT_EQ(status, LoadResourceStatus::NotReady);
  EXPECT_EQ(message, "the resources are not ready: no asset source for \"Assets/a.txt\"");
}

TEST(AssetLoadingSource, ShutdownDropsWaitingLoads) {
  // Declared outside the block so that a callback made while the framework is being destroyed
  // would write to a live variable and still be noticed.
  bool called = false;
  {
    test_support::FrameworkRoot framework;
    auto* resources = GameEntry::GetComponent<ResourceComponent>();
    resources->SetAssetSource(std::make_shared<TableAssetSource>(AssetFiles()));
    LoadAssetCallbacks callbacks;
    callbacks.success = [&](const std::string&, const std::shared_ptr<engine::Object>&, float, const std::any&) {
      called = true;
    };
    callbacks.failure = [&](const std::string&, LoadResourceStatus, const std::string&, const std::any&) {
      called = true;
    };
    resources->LoadAsset(kUi + "button.png", AssetType::Texture, 0, callbacks);
    GameEntry::ShutdownFramework();
    // After the shutdown a new load is turned down at once: the call returns 0 and neither
    // callback may run for it.
    EXPECT_EQ(resources->LoadAsset(kUi + "button.png", AssetType::Texture, 0, callbacks), 0);
    // One more frame gives a load left in the queue the chance to call back.
    framework.World().Step(0.02f);
  }
  EXPECT_FALSE(called);
}

TEST(LooseAssetSource, NamesThatLeaveTheProjectFolderAreRefused) {
  test_support::TempFolder outside;
  outside.Write("secret.txt", "secret");
  test_support::TempFolder project;
  project.Write("Assets/ok.txt", "ok");
  // The link puts an outside folder under a name that looks like an inside one, so judging the
  // text of a name is not enough; where the path leads has to count.
  std::filesystem::create_directory_symlink(outside.Path(), project / "Assets/Linked");
  const LooseAssetSource source(project.Path());
  EXPECT_EQ(source.Read("Assets/ok.txt").status, LoadResourceStatus::Success);
  // Joining a base path with an absolute one yields the absolute path, so the third name would
  // reach an existing file if it were simply appended to the project folder.
  const std::vector<std::string> refused = {"../secret.txt", "Assets/../../secret.txt",
                                           (outside / "secret.txt").string(), "Assets/Linked/secret.txt", ""};
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    const AssetBytes read = source.Read(name);
    EXPECT_EQ(read.status, LoadResourceStatus::NotExist);
    // A refusal looks like a missing asset: the same status, no bytes, and a message.
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_FALSE(read.message.empty());
  }
  // A folder is not an asset, and it gets the same message as a name that does not exist.
  EXPECT_EQ(source.Read("Assets").message, "no asset is named \"Assets\"");
}

}  // namespace
}  // namespace framework_test

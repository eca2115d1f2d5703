/*
 * Turns an asset name and a requested type into an engine object, at once through LoadAssetNow or
 * on a later frame through AssetLoadQueue. A Loader reads the bytes, compares their sniffed kind
 * with the requested type and builds the object, calling itself for an atlas's texture or a
 * template's assets. Its cache lasts for one load, whereas the queue holds successful results
 * until Unload. Failures travel as a status and message in LoadedAsset, which the queue passes to
 * the failure callback.
 */
#include "platform/framework/asset_loading.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <utility>

#include "platform/engine/audio_clip.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/texture.hpp"
#include "platform/framework/asset_decoders.hpp"
#include "platform/framework/loaded_assets.hpp"
#include "platform/framework/log.hpp"

namespace framework {

namespace {

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The names include their article so that they fit into Decode's sentence, as in "is a PNG image,
// not a SpriteAtlas".
std::string_view KindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Png:
      return "a PNG image";
    case AssetKind::Wav:
      return "a WAV sound";
    case AssetKind::Ogg:
      return "an OGG sound";
    case AssetKind::ClipDescription:
      return "a clip description";
    case AssetKind::AtlasDescription:
      return "an atlas description";
    case AssetKind::Template:
      return "a template";
    case AssetKind::Unknown:
      break;
  }
  return "of no known kind";
}

// Text and Bytes take any content because they are never decoded. Texture and Sprite both come
// from a PNG, so the requested type, not the file, decides which object is built.
bool Accepts(AssetType type, AssetKind kind) {
  switch (type) {
    case AssetType::Text:
    case AssetType::Bytes:
      return true;
    case AssetType::Texture:
    case AssetType::Sprite:
      return kind == AssetKind::Png;
    case AssetType::SpriteAtlas:
      return kind == AssetKind::AtlasDescription;
    case AssetType::Template:
      return kind == AssetKind::Template;
    case AssetType::SoundClip:
      return kind == AssetKind::Wav || kind == AssetKind::Ogg || kind == AssetKind::ClipDescription;
  }
  return false;
}

// The asset type a template's asset kind names, if the resource manager
// provides that kind.
std::optional<AssetType> TypeOfKind(std::string_view kind) {
  // Templates use their own kind names, which differ from those of AssetTypeName: "Texture2D"
  // stands for Texture and "AudioClip" for SoundClip.
  if (kind == "Sprite") {
    return AssetType::Sprite;
  }
  if (kind == "Texture2D") {
    return AssetType::Texture;
  }
  if (kind == "SpriteAtlas") {
    return AssetType::SpriteAtlas;
  }
  if (kind == "AudioClip") {
    return AssetType::SoundClip;
  }
  return std::nullopt;
}

// The slash is kept so that a file name can be appended directly: "ui/hud.json" gives "ui/", and a
// name without a slash gives an empty folder.
std::string FolderOf(std::string_view asset_name) {
  const auto slash = asset_name.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(asset_name.substr(0, slash + 1));
}

// One load and the loads it needs (an atlas's texture, a template's assets and
// nested templates), each asset decoded once.
class Loader {
 public:
  // Only a reference is kept, so the source must outlive the loader.
  explicit Loader(const AssetSource& source) : source_(source) {}

  LoadedAsset Load(std::string_view asset_name, AssetType type) {
    // The type is part of the key because one PNG can be wanted both as a Texture and as a Sprite,
    // which are different objects.
    const auto key = std::make_pair(std::string(asset_name), type);
    if (const auto cached = loaded_.find(key); cached != loaded_.end()) {
      return cached->second;
    }
    LoadedAsset result = Decode(asset_name, type);
    // Failures are stored as well, so a broken dependency used several times in one load is tried
    // only once. Decode may add entries of its own through nested loads before this one is stored.
    loaded_.emplace(key, result);
    return result;
  }

 private:
  LoadedAsset Decode(std::string_view asset_name, AssetType type) {
    AssetBytes read = source_.Read(asset_name);
    if (read.status != LoadResourceStatus::Success) {
      return {read.status, std::move(read.message), nullptr};
    }
    std::string name(asset_name);
    // This comes before the sniffing, so a damaged image or description can still be loaded as
    // text or bytes.
    if (type == AssetType::Text || type == AssetType::Bytes) {
      return {LoadResourceStatus::Success, {}, std::make_shared<TextAsset>(std::move(name), std::move(read.bytes))};
    }
    const AssetKind kind = SniffAssetKind(read.bytes);
    // An Unknown kind is let through on purpose: the decoder then says what is wrong with the
    // content, and the result is AssetError instead of TypeError.
    if (kind != AssetKind::Unknown && !Accepts(type, kind)) {
      return {LoadResourceStatus::TypeError,
              "the asset " + Quoted(asset_name) + " is " + std::string(KindName(kind)) + ", not a " +
                  std::string(AssetTypeName(type)),
              nullptr};
    }
    // The decoders report bad content by throwing; here it becomes a result that names the asset
    // and the requested type.
    try {
      return Build(std::move(name), type, kind, read.bytes);
    } catch (const std::exception& bad) {
      return {LoadResourceStatus::AssetError,
              "the asset " + Quoted(asset_name) + " is not a valid " + std::string(AssetTypeName(type)) + ": " +
                  bad.what(),
              nullptr};
    }
  }

  LoadedAsset Build(std::string name, AssetType type, AssetKind kind, const base::Bytes& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    switch (type) {
      case AssetType::Texture: {
        const ImageSize size = ReadPngSize(bytes);
        return Done(std::make_shared<engine::Texture2D>(std::move(name), size.width, size.height));
      }
      case AssetType::Sprite: {
        const ImageSize size = ReadPngSize(bytes);
        // The name is copied for the texture because the next statement moves it into the sprite,
        // so both objects bear the asset's name.
        auto texture = std::make_shared<engine::Texture2D>(name, size.width, size.height);
        return Done(engine::Sprite::Create(std::move(name), std::move(texture)));
      }
      case AssetType::SpriteAtlas:
        return BuildAtlas(std::move(name), ReadAtlasDescription(text));
      case AssetType::Template:
        return BuildTemplate(std::move(name), text);
      case AssetType::SoundClip: {
        // An Unknown kind also reaches the last branch, where ReadClipDescription refuses it if it
        // is not a clip description.
        const ClipFormat format = kind == AssetKind::Wav   ? ReadWavFormat(bytes)
                                  : kind == AssetKind::Ogg ? ReadOggVorbisFormat(bytes)
                                                           : ReadClipDescription(text);
        return Done(std::make_shared<engine::AudioClip>(std::move(name), format.frequency, format.channels,
                                                        format.samples));
      }
      case AssetType::Text:
      case AssetType::Bytes:
        break;
    }
    return {LoadResourceStatus::TypeError, "no decoder for " + std::string(AssetTypeName(type)), nullptr};
  }

  static LoadedAsset Done(std::shared_ptr<engine::Object> asset) {
    return {LoadResourceStatus::Success, {}, std::move(asset)};
  }

  LoadedAsset BuildAtlas(std::string name, const AtlasDescription& description) {
    const std::string texture_name = FolderOf(name) + description.texture;
    // Going through Load puts the texture in this load's cache, so a template with several atlases
    // on one image shares a single texture object.
    const LoadedAsset texture = Load(texture_name, AssetType::Texture);
    if (texture.status != LoadResourceStatus::Success) {
      return {LoadResourceStatus::DependencyError,
              "the atlas " + Quoted(name) + " lacks its texture: " + texture.message, nullptr};
    }
    // The cast relies on Build, which makes a Texture2D for every successful Texture load.
    auto image = std::static_pointer_cast<engine::Texture2D>(texture.asset);
    auto atlas = std::make_shared<engine::SpriteAtlas>(name);
    for (const AtlasSpriteEntry& entry : description.sprites) {
      // An edge equal to the texture's size is allowed: a sprite 64 wide at x = 64 just fits a
      // texture 128 wide. Negative positions were already refused by the reader.
      if (entry.rect.XMax() > static_cast<float>(image->Width()) ||
          entry.rect.YMax() > static_cast<float>(image->Height())) {
        return {LoadResourceStatus::AssetError,
                "the atlas " + Quoted(name) + ": the sprite " + Quoted(entry.name) + " lies outside its " +
                    std::to_string(image->Width()) + " x " + std::to_string(image->Height()) + " texture",
                nullptr};
      }
      // The description gives the pivot as a fraction and the sprite takes it scaled by its size:
      // (0.5, 0.5) on a 64 x 32 rectangle becomes (32, 16).
      atlas->Add(std::make_shared<engine::Sprite>(entry.name, image, entry.rect,
                                                  engine::Vector2::Scale(entry.pivot, entry.rect.Size())));
    }
    return Done(std::move(atlas));
  }

  LoadedAsset BuildTemplate(std::string name, std::string_view text) {
    // The resolvers can only answer with an empty result, so the reason is kept here for the final
    // message. Only the first failure is kept.
    std::optional<std::string> dependency_failure;
    auto remember = [&dependency_failure](const std::string& message) {
      if (!dependency_failure) {
        dependency_failure = message;
      }
    };
    engine::TemplateResolvers resolvers;
    resolvers.asset = [this, &remember](std::string_view kind,
                                        std::string_view asset_name) -> std::shared_ptr<engine::Object> {
      const std::optional<AssetType> type = TypeOfKind(kind);
      // An unsupported kind is not remembered as a failed dependency, so a refusal it causes is
      // reported as AssetError.
      if (!type) {
        return nullptr;
      }
      LoadedAsset loaded = Load(asset_name, *type);
      if (loaded.status != LoadResourceStatus::Success) {
        remember(loaded.message);
      }
      return loaded.asset;
    };
    resolvers.template_text = [this, &remember](std::string_view nested) -> std::optional<std::string> {
      // Nested templates are handed over as raw text for SceneTemplate::Load to parse; they do not
      // become assets of their own.
      AssetBytes read = source_.Read(nested);
      if (read.status != LoadResourceStatus::Success) {
        remember(read.message);
        return std::nullopt;
      }
      return std::string(read.bytes.begin(), read.bytes.end());
    };
    try {
      return Done(std::make_shared<TemplateAsset>(engine::SceneTemplate::Load(name, text, resolvers)));
    } catch (const engine::TemplateError& refused) {
      // Tells a template that is itself wrong from one whose dependency failed. A remembered
      // failure matters only if the template is refused; otherwise the load succeeds.
      if (dependency_failure) {
        return {LoadResourceStatus::DependencyError, std::string(refused.what()) + " (" + *dependency_failure + ")",
                nullptr};
      }
      return {LoadResourceStatus::AssetError, refused.what(), nullptr};
    }
  }

  const AssetSource& source_;
  std::map<std::pair<std::string, AssetType>, LoadedAsset> loaded_;
};

template <class Callback, class... Args>
void CallBack(const Callback& callback, const std::string& asset_name, Args&&... args) {
  // Callbacks are optional, and calling an empty std::function would throw.
  if (!callback) {
    return;
  }
  // A throwing callback is logged and goes no further, so the other loads due in the same Run
  // still complete.
  try {
    callback(asset_name, std::forward<Args>(args)...);
  } catch (const std::exception& failed) {
    Log::Error("a callback of the load of \"{0}\" failed: {1}", asset_name, std::string(failed.what()));
  }
}

}  // namespace

std::string_view AssetTypeName(AssetType type) noexcept {
  switch (type) {
    case AssetType::Text:
      return "Text";
    case AssetType::Bytes:
      return "Bytes";
    case AssetType::Texture:
      return "Texture";
    case AssetType::Sprite:
      return "Sprite";
    case AssetType::SpriteAtlas:
      return "SpriteAtlas";
    case AssetType::Template:
      return "Template";
    case AssetType::SoundClip:
      return "SoundClip";
  }
  return "Unknown";
}

// Each call makes a new Loader, so nothing is cached from one call to the next. The catch covers
// exceptions raised outside Decode's own try block, such as one from reading the source.
LoadedAsset LoadAssetNow(const AssetSource& source, std::string_view asset_name, AssetType type) {
  try {
    return Loader(source).Load(asset_name, type);
  } catch (const std::exception& failed) {
    return {LoadResourceStatus::AssetError, "the asset " + Quoted(asset_name) + " failed to load: " + failed.what(),
            nullptr};
  }
}

int AssetLoadQueue::Add(int frame, std::shared_ptr<const AssetSource> source, std::string asset_name,
                        AssetType type, int priority, LoadAssetCallbacks callbacks, std::any user_data) {
  const int serial = next_serial_++;
  // The start time is taken here, so the duration reported on success includes the wait in the
  // queue.
  pending_.push_back(Load{serial, frame, priority, std::move(source), std::move(asset_name), type,
                          std::move(callbacks), std::move(user_data), std::chrono::steady_clock::now()});
  return serial;
}

void AssetLoadQueue::Run(int frame) {
  std::vector<Load> due;
  std::vector<Load> later;
  // A load waits for a later frame than the one it was added in: added in frame 10, it is skipped
  // by Run(10) and completed by Run(11).
  for (Load& load : pending_) {
    (load.frame < frame ? due : later).push_back(std::move(load));
  }
  // The queue is replaced before any callback runs, so a callback may call Add without disturbing
  // the loop over the due loads.
  pending_ = std::move(later);
  // Higher priorities go first, and the stable sort keeps the order of Add among equals.
  // Priorities 0, 5, 5 run as second, third, first.
  std::stable_sort(due.begin(), due.end(), [](const Load& a, const Load& b) { return a.priority > b.priority; });
  const std::uint64_t generation = generation_;
  for (const Load& load : due) {
    // A callback may call Clear, which cannot reach loads already moved out of pending_. The
    // changed generation stops the remaining ones.
    if (generation != generation_) {
      return;
    }
    Complete(load);
  }
}

void AssetLoadQueue::Clear() {
  pending_.clear();
  ++generation_;
}

// Drops the held results of every type under this name. An object stays alive while someone else
// still shares it.
void AssetLoadQueue::Unload(std::string_view asset_name) {
  std::erase_if(held_, [asset_name](const auto& entry) { return entry.first.first == asset_name; });
}

void AssetLoadQueue::Complete(const Load& load) {
  // A load queued without a source still completes, with NotReady through the failure callback, so
  // the caller gets an answer.
  LoadedAsset result = load.source
                           ? LoadAssetNow(*load.source, load.asset_name, load.type)
                           : LoadedAsset{LoadResourceStatus::NotReady,
                                         "the resources are not ready: no asset source for " +
                                             Quoted(load.asset_name),
                                         nullptr};
  if (result.status == LoadResourceStatus::Success) {
    // Stored before the callback runs, so a callback that unloads this asset finds it here. A
    // repeated load of the same name and type replaces the earlier result.
    held_[{load.asset_name, load.type}] = result.asset;
    const std::chrono::duration<float> duration = std::chrono::steady_clock::now() - load.started;
    CallBack(load.callbacks.success, load.asset_name, result.asset, duration.count(), load.user_data);
  } else {
    CallBack(load.callbacks.failure, load.asset_name, result.status, result.message, load.user_data);
  }
}

}  // namespace framework

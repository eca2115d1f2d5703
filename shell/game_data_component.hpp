#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/camera.hpp"
#include "platform/engine/object.hpp"
#include "platform/framework/framework_component.hpp"
#include "shell/build_info.hpp"

namespace Brem {

// What the boot chain needs before any resource pack is there: the build
// info, the default dictionary and the two cameras. The two text assets are
// paths below the project folder (the project file's gameData section).
class GameDataComponent final : public framework::FrameworkComponent {
 public:
  GameDataComponent() = default;
  GameDataComponent(std::filesystem::path project_folder, std::string build_info,
                    std::string default_dictionary)
      : mDataTextAsset(std::move(build_info)),
        mDefaultDictionaryTextAsset(std::move(default_dictionary)),
        project_folder_(std::move(project_folder)) {}

  std::string_view TypeName() const noexcept override { return "GameDataComponent"; }

  // Build info JSON and default dictionary XML; empty for none.
  std::string mDataTextAsset;
  std::string mDefaultDictionaryTextAsset;
  // The camera of every UI canvas, for screen to UI conversions.
  engine::Handle<engine::Camera> UICamera;

  // The game's world camera, set by scripts.
  const engine::Handle<engine::Camera>& MainCamera() const noexcept { return main_camera_; }
  void SetMainCamera(engine::Handle<engine::Camera> camera) noexcept { main_camera_ = std::move(camera); }

  // The parsed build info; none before InitGameData or after a text that did
  // not parse.
  const std::shared_ptr<BuildInfo>& GetBuildInfo() const noexcept { return mBuildInfo; }

  // A flag kept for scripts.
  bool IsClientMode = false;

  // Reads the build info, replacing what an earlier call read.
  void InitGameData();
  // Hands the default dictionary to Game.Localization's parser. Throws
  // std::logic_error without Game.Localization.
  void InitDefaultDictionary();

 private:
  engine::Handle<engine::Camera> main_camera_;
  std::shared_ptr<BuildInfo> mBuildInfo;
  std::filesystem::path project_folder_;
};

}  // namespace Brem

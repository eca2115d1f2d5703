#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/framework/framework_component.hpp"

namespace framework {

// Scenes by name, each a root object of the world holding what the scene
// brings. Unloading destroys that root (at the end of the frame); shutdown
// unloads every scene.
class SceneComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "SceneComponent"; }

  // The root of a new scene named name. Throws std::runtime_error for an empty
  // name or one already loaded.
  engine::GameObject& LoadScene(const std::string& name);
  bool SceneIsLoaded(std::string_view name) const;
  // Null when the scene is not loaded.
  engine::GameObject* GetSceneRoot(std::string_view name) const;
  // False when the scene is not loaded.
  bool UnloadScene(std::string_view name);
  std::vector<std::string> GetLoadedSceneNames() const;

 protected:
  void OnShutdown() override;

 private:
  struct Scene {
    std::string name;
    engine::Handle<engine::GameObject> root;
  };
  void Prune();

  std::vector<Scene> scenes_;
};

}  // namespace framework

/*
 * Keeps a list of scenes, each a name with a handle to its root object in the world. LoadScene
 * creates the root and adds the entry; UnloadScene and shutdown drop entries and destroy the
 * roots. The list does not own the objects: a handle can turn empty when its root is destroyed
 * elsewhere.
 */
#include "platform/framework/scene_component.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/world.hpp"

namespace framework {

void SceneComponent::Prune() {
  std::erase_if(scenes_, [](const Scene& scene) { return !scene.root; });
}

engine::GameObject& SceneComponent::LoadScene(const std::string& name) {
  if (name.empty() || SceneIsLoaded(name)) {
    throw std::runtime_error("scene name '" + name + "' is empty or already loaded");
  }
  engine::GameObject& root = GetWorld().CreateGameObject(name);
  scenes_.push_back({name, engine::MakeHandle(&root)});
  return root;
}

bool SceneComponent::SceneIsLoaded(std::string_view name) const {
  return GetSceneRoot(name) != nullptr;
}

engine::GameObject* SceneComponent::GetSceneRoot(std::string_view name) const {
  for (const auto& scene : scenes_) {
    if (scene.name == name) {
      return scene.root.Get();
    }
  }
  return nullptr;
}

bool SceneComponent::UnloadScene(std::string_view name) {
  engine::GameObject* root = GetSceneRoot(name);
  if (root == nullptr) {
    return false;
  }
  // The root was fetched first because its handle goes with the entry. Once the entry is gone the
  // name can be loaded again, even while the old root still awaits destruction.
  std::erase_if(scenes_, [&](const Scene& scene) { return scene.name == name; });
  engine::Destroy(*root);
  return true;
}

std::vector<std::string> SceneComponent::GetLoadedSceneNames() const {
  std::vector<std::string> names;
  for (const auto& scene : scenes_) {
    if (scene.root) {
      names.push_back(scene.name);
    }
  }
  return names;
}

void SceneComponent::OnShutdown() {
  Prune();
  for (const auto& scene : scenes_) {
    if (auto* root = scene.root.Get()) {
      engine::Destroy(*root);
    }
  }
  scenes_.clear();
}

}  // namespace framework

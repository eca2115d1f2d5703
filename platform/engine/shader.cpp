/*
 * Keeps one process-wide table of shaders by name, and the CPU passes of each shader by index.
 * Find, Register and Ensure take the registry's mutex, which guards the table but not the passes
 * inside a shader.
 */
#include "platform/engine/shader.hpp"

#include <map>
#include <mutex>
#include <stdexcept>

namespace engine {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
};

Registry& TheRegistry() {
  // Built on first use, so code running during static initialisation can already register shaders.
  static Registry registry;
  return registry;
}

}  // namespace

void Shader::SetPass(int index, ShaderPass pass) {
  if (pass) {
    passes_[index] = std::move(pass);
  } else {
    passes_.erase(index);
  }
}

const ShaderPass* Shader::FindPass(int index) const noexcept {
  auto found = passes_.find(index);
  // Points into the map, so it is valid until that index is removed.
  return found != passes_.end() ? &found->second : nullptr;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.shaders.find(name);
  return found != registry.shaders.end() ? found->second : nullptr;
}

std::shared_ptr<Shader> Shader::Register(std::shared_ptr<Shader> shader) {
  if (!shader) {
    throw std::invalid_argument("cannot register a null shader");
  }
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.shaders[shader->GetName()] = shader;
  return shader;
}

std::shared_ptr<Shader> Shader::Ensure(std::string name) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // The key is copied here, which leaves name free to be moved below.
  auto& slot = registry.shaders[name];
  if (!slot) {
    slot = std::make_shared<Shader>(std::move(name));
  }
  return slot;
}

}  // namespace engine

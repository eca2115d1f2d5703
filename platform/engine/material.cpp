/*
 * Swaps a null shader for the default and reads parameters by name. Each getter passes its own map
 * to one lookup helper, so an unset name gives a fallback and adds no entry. The maps are
 * separate, so one name can hold a float and a colour at once.
 */
#include "platform/engine/material.hpp"

namespace engine {

namespace {

template <class Map>
auto ValueOr(const Map& map, std::string_view name, typename Map::mapped_type fallback) {
  auto found = map.find(name);
  return found != map.end() ? found->second : fallback;
}

}  // namespace

Material::Material(std::shared_ptr<Shader> shader) {
  SetShader(std::move(shader));
  // Reads shader_, not the argument: SetShader has moved that away, and it may have been null.
  SetName(shader_->GetName());
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
  shader_ = shader ? std::move(shader) : Shader::Ensure(std::string(Shader::kUIDefault));
}

float Material::GetFloat(std::string_view name) const {
  return ValueOr(floats_, name, 0.0f);
}

Color Material::GetColor(std::string_view name) const {
  return ValueOr(colors_, name, Color::Clear());
}

Vector4 Material::GetVector(std::string_view name) const {
  return ValueOr(vectors_, name, Vector4());
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view name) const {
  return ValueOr(textures_, name, nullptr);
}

bool Material::HasProperty(std::string_view name) const {
  return floats_.contains(name) || colors_.contains(name) || vectors_.contains(name) ||
         textures_.contains(name);
}

}  // namespace engine

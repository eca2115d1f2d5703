#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/color.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/shader.hpp"
#include "platform/engine/texture.hpp"
#include "platform/engine/vector4.hpp"

namespace engine {

// A shader with named parameters. A copy has the same shader and parameters
// and changes apart from the original.
class Material : public Object {
 public:
  // A material of the shader; null takes the registry's "UI/Default".
  explicit Material(std::shared_ptr<Shader> shader);
  Material(const Material& other) = default;
  std::string_view TypeName() const noexcept override { return "Material"; }

  const std::shared_ptr<Shader>& GetShader() const noexcept { return shader_; }
  void SetShader(std::shared_ptr<Shader> shader);

  // The render queue in force: the material's own, or the shader's while it
  // sets none (-1).
  int RenderQueue() const noexcept { return render_queue_ >= 0 ? render_queue_ : shader_->RenderQueue(); }
  void SetRenderQueue(int queue) noexcept { render_queue_ = queue < 0 ? -1 : queue; }

  // Unset parameters read as 0, clear black, the zero vector or null.
  float GetFloat(std::string_view name) const;
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  Color GetColor(std::string_view name) const;
  void SetColor(const std::string& name, Color value) { colors_[name] = value; }
  Vector4 GetVector(std::string_view name) const;
  void SetVector(const std::string& name, Vector4 value) { vectors_[name] = value; }
  std::shared_ptr<Texture2D> GetTexture(std::string_view name) const;
  void SetTexture(const std::string& name, std::shared_ptr<Texture2D> texture) {
    textures_[name] = std::move(texture);
  }
  // Whether any parameter of that name is set.
  bool HasProperty(std::string_view name) const;

 private:
  std::shared_ptr<Shader> shader_;
  int render_queue_ = -1;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
};

}  // namespace engine

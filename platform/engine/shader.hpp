#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/object.hpp"

namespace engine {

class Material;
class Texture2D;

// A pass run on the CPU over pixel buffers: it reads the source and writes
// every pixel of the destination, which comes with its pixels (Graphics::Blit).
using ShaderPass = std::function<void(const Texture2D& source, Texture2D& destination, const Material& material)>;

// A shader known by name. Rendering is data here: a shader is what materials
// name and what effects check for; the registry holds every shader the host
// or its UI layer has registered.
class Shader : public Object {
 public:
  // The shader of graphics that name no material.
  static constexpr std::string_view kUIDefault = "UI/Default";
  // The queue of transparent geometry, where UI shaders draw.
  static constexpr int kTransparentQueue = 3000;

  explicit Shader(std::string name, int render_queue = kTransparentQueue)
      : Object(std::move(name)), render_queue_(render_queue) {}
  std::string_view TypeName() const noexcept override { return "Shader"; }

  // Materials of this shader draw in this queue unless they set their own.
  int RenderQueue() const noexcept { return render_queue_; }

  // CPU passes by pass index; a second pass at an index replaces the first,
  // a null one removes it.
  void SetPass(int index, ShaderPass pass);
  // The pass at the index, or null when the shader has none there.
  const ShaderPass* FindPass(int index) const noexcept;

  // The shader registered under name, or null.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Registers a shader, replacing one of the same name; returns it.
  static std::shared_ptr<Shader> Register(std::shared_ptr<Shader> shader);
  // Registers a plain shader under name unless one exists; returns the one
  // registered.
  static std::shared_ptr<Shader> Ensure(std::string name);

 private:
  int render_queue_;
  std::map<int, ShaderPass> passes_;
};

}  // namespace engine

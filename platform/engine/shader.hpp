#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/object.hpp"

namespace engine {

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

  // The shader registered under name, or null.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Registers a shader, replacing one of the same name; returns it.
  static std::shared_ptr<Shader> Register(std::shared_ptr<Shader> shader);
  // Registers a plain shader under name unless one exists; returns the one
  // registered.
  static std::shared_ptr<Shader> Ensure(std::string name);

 private:
  int render_queue_;
};

}  // namespace engine

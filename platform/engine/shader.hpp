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
  explicit Shader(std::string name) : Object(std::move(name)) {}
  std::string_view TypeName() const noexcept override { return "Shader"; }

  // The shader registered under name, or null.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Registers a shader, replacing one of the same name; returns it.
  static std::shared_ptr<Shader> Register(std::shared_ptr<Shader> shader);
  // Registers a plain shader under name unless one exists; returns the one
  // registered.
  static std::shared_ptr<Shader> Ensure(std::string name);
};

}  // namespace engine

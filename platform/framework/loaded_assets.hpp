#pragma once

#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/scene_template.hpp"

namespace framework {

// The raw bytes of an asset, read as text or as bytes.
class TextAsset : public engine::Object {
 public:
  TextAsset(std::string name, base::Bytes bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}
  std::string_view TypeName() const noexcept override { return "TextAsset"; }

  const base::Bytes& Bytes() const noexcept { return bytes_; }
  std::string_view Text() const noexcept {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

 private:
  base::Bytes bytes_;
};

// A loaded scene template, as an asset handed to callbacks and scripts.
class TemplateAsset : public engine::Object {
 public:
  explicit TemplateAsset(engine::SceneTemplate loaded) : Object(loaded.Name()), template_(std::move(loaded)) {}
  std::string_view TypeName() const noexcept override { return "TemplateAsset"; }

  const engine::SceneTemplate& Template() const noexcept { return template_; }

 private:
  engine::SceneTemplate template_;
};

}  // namespace framework

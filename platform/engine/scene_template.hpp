#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/game_object.hpp"
#include "platform/engine/object.hpp"

namespace engine {

class World;

// The template format (docs/formats.md, "Scene templates").
inline constexpr int kTemplateFormatVersion = 1;
// Scene-object levels below the root, nested templates included; also the
// depth of templates including templates.
inline constexpr int kTemplateDepthLimit = 32;
// Scene objects of one template, nested templates included.
inline constexpr std::size_t kTemplateObjectLimit = 65536;
// Bytes of JSON text read for one template, each inclusion of a nested
// template counted again, so that nesting cannot multiply the work unbounded.
inline constexpr std::size_t kTemplateTextLimit = 16 * 1024 * 1024;

// A template refused: the message names the template, the JSON path of the
// fault (and the templates that included it) and what is wrong.
class TemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a template's outside names lead. Either may be empty: then every asset
// or nested template is missing.
struct TemplateResolvers {
  // The asset of this kind ("Sprite", "Font", ...) and name, or null.
  std::function<std::shared_ptr<Object>(std::string_view kind, std::string_view name)> asset;
  // The JSON text of the template of this name, or none.
  std::function<std::optional<std::string>(std::string_view name)> template_text;
};

// A scene-object hierarchy stored as data, checked in full when loaded (types,
// properties, value kinds, references, assets, nested templates), so that
// instantiating it cannot fail on the template's account. Copies share the
// loaded data; the assets it names stay alive with it.
class SceneTemplate {
 public:
  // Throws TemplateError.
  static SceneTemplate Load(std::string name, std::string_view json, const TemplateResolvers& resolvers = {});

  const std::string& Name() const noexcept;
  std::size_t ObjectCount() const noexcept;

  // A new copy under parent (at the scene root when null), keeping the local
  // placement the template gives; the copy's root has the template root's
  // name. The copy is built inactive and its creation and enable
  // notifications run once it is complete and placed. Throws
  // std::invalid_argument for a parent outside the world; when a component
  // raises while it is set up, the partial copy is destroyed before the error
  // goes on.
  GameObject& Instantiate(World& world, Transform* parent = nullptr) const;

  struct Data;

 private:
  explicit SceneTemplate(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  std::shared_ptr<const Data> data_;
};

}  // namespace engine

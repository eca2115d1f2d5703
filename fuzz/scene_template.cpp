// Templates come in downloaded packs: any text is a template or a
// TemplateError, never a crash, and a loaded template instantiates, is drawn
// into a snapshot and is destroyed again without a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component_types.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/texture.hpp"
#include "platform/engine/ui_snapshot.hpp"
#include "platform/engine/world.hpp"
#include "platform/exports/engine_and_framework.hpp"

namespace {

// Loads the input as a scene template, instantiates it under a fresh parent object, fires the
// event listeners it bound, draws the world as SVG and destroys the parent. A component registered
// here gives templates a property of each kind to set, and the resolvers answer asset and nested
// template names from memory. Types, resolvers and world are set up once and shared by all inputs,
// so each run has to remove what it created.
enum class Side { Left, Right };

// A property of every kind, an event and a bindable method.
struct Everything final : engine::Component {
  // Filled by the "onClick" setter while a template is instantiated, and called afterwards by the
  // fuzz target.
  std::vector<std::function<void()>> listeners;
  // The raw pointers here and below keep nothing alive; the setters only store them. The picture
  // is the exception, as it shares ownership of its sprite.
  engine::GameObject* target = nullptr;
  Everything* peer = nullptr;
  std::vector<engine::GameObject*> targets;
  std::vector<engine::Object*> things;
  std::shared_ptr<engine::Sprite> picture;
  int calls = 0;
};

// Has to run once, before the first template is loaded, because templates name the component by
// the string given here.
void RegisterTypes() {
  using engine::ComponentTypes;
  using engine::GameObject;
  // The setters of plain values drop what they get: the work under test is turning template text
  // into the argument. Those for references, assets and events store theirs.
  ComponentTypes::Register<Everything>("Fuzz.Everything")
      .Base<engine::Component>()
      .Property<bool>("flag", [](Everything&, bool) {})
      .Property<int>("count", [](Everything&, int) {})
      .Property<std::uint8_t>("byte", [](Everything&, std::uint8_t) {})
      .Property<float>("ratio", [](Everything&, float) {})
      .Property<std::string>("label", [](Everything&, std::string) {})
      .Enumeration<Side>("side", {{"Left", Side::Left}, {"Right", Side::Right}}, [](Everything&, Side) {})
      .Property<engine::Vector2>("v2", [](Everything&, engine::Vector2) {})
      .Property<engine::Vector3>("v3", [](Everything&, engine::Vector3) {})
      .Property<engine::Vector4>("v4", [](Everything&, engine::Vector4) {})
      .Property<engine::Color>("color", [](Everything&, engine::Color) {})
      .Property<engine::Color32>("color32", [](Everything&, engine::Color32) {})
      .Property<engine::Rect>("rect", [](Everything&, engine::Rect) {})
      .Property<engine::Quaternion>("rotation", [](Everything&, engine::Quaternion) {})
      .Reference<GameObject>(
          "target", [](Everything& e, GameObject* v) { e.target = v; }, engine::kNullable)
      .Reference<Everything>("peer", [](Everything& e, Everything* v) { e.peer = v; })
      .ReferenceArray<GameObject>("targets", [](Everything& e, std::vector<GameObject*> v) { e.targets = v; })
      .ReferenceArray<engine::Object>("things",
                                      [](Everything& e, std::vector<engine::Object*> v) { e.things = v; })
      .Property<std::vector<std::string>>("labels", [](Everything&, std::vector<std::string>) {})
      .Asset<engine::Sprite>(
          "picture", "Sprite", [](Everything& e, std::shared_ptr<engine::Sprite> v) { e.picture = v; },
          engine::kNullable)
      .Event("onClick", [](Everything& e, std::function<void()> f) { e.listeners.push_back(std::move(f)); })
      .Method("Call", [](Everything& e) { ++e.calls; });
}

// The name's first letter decides the answer, so a mutated name still resolves often: "abc" asked
// for as "Font" gives a font, but asked for as any kind other than "Sprite" or "Font" gives null.
engine::TemplateResolvers Resolvers() {
  engine::TemplateResolvers resolvers;
  // Names starting with "a" are sprites and fonts; "s" are assets of another type.
  resolvers.asset = [](std::string_view kind, std::string_view name) -> std::shared_ptr<engine::Object> {
    if (name.starts_with("a") && kind == "Sprite") {
      auto texture = std::make_shared<engine::Texture2D>(std::string(name), 4, 4);
      // The rectangle covers the whole 4 by 4 texture, with the pivot at its centre.
      return std::make_shared<engine::Sprite>(std::string(name), texture, engine::Rect(0, 0, 4, 4),
                                              engine::Vector2(0.5f, 0.5f));
    }
    if (name.starts_with("a") && kind == "Font") {
      return std::make_shared<engine::Font>(std::string(name));
    }
    // The kind is not looked at, so a request for a "Sprite" named "s1" gets a plain Object and
    // the caller meets an asset of the wrong type.
    if (name.starts_with("s")) {
      return std::make_shared<engine::Object>(std::string(name));
    }
    return nullptr;
  };
  resolvers.template_text = [](std::string_view name) -> std::optional<std::string> {
    // A valid nested template, one level deep, that brings in the component with every property
    // left unset.
    if (name == "leaf") {
      return R"({"version": 1, "root": {"name": "Leaf", "components": [{"type": "Fuzz.Everything"}]}})";
    }
    // This template has itself as a child, so following it without a limit would never end.
    if (name == "self") {
      return R"({"version": 1, "root": {"name": "Self", "children": [{"template": "self"}]}})";
    }
    return std::nullopt;
  };
  return resolvers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A static initialiser runs once per process, so the types are not registered again on later
  // inputs.
  static const bool registered = [] {
    exports::RegisterEngineAndFramework();
    RegisterTypes();
    return true;
  }();
  static engine::World world;
  static const engine::TemplateResolvers resolvers = Resolvers();
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Declared outside the try block because the template is used after it; optional, so it can
  // start out empty.
  std::optional<engine::SceneTemplate> loaded;
  try {
    loaded = engine::SceneTemplate::Load("fuzz", text, resolvers);
  } catch (const engine::TemplateError&) {
    // Nothing has been added to the world yet, so there is nothing to destroy on this path.
    return 0;
  }
  // Holds everything the template creates, so that destroying this one object at the end clears
  // the world for the next input.
  engine::GameObject& parent = world.CreateGameObject("Parent");
  try {
    engine::GameObject& copy = loaded->Instantiate(world, &parent.GetTransform());
    for (auto* everything : copy.GetComponentsInChildren<Everything>(true)) {
      // Stands in for a click: a listener bound to "Call" runs the registered method and raises
      // the component's counter.
      for (const auto& listener : everything->listeners) {
        listener();
      }
    }
    engine::UISnapshotSvg(world);
  } catch (const std::exception&) {
    // Only a component's own setter may raise; these never do.
    __builtin_trap();
  }
  // Reached on every path that got past loading, since an exception above ends the process
  // instead.
  world.DestroyImmediate(parent);
  return 0;
}

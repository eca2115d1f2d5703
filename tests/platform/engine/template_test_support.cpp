/*
 * Makes the test component types known to the engine's type registry and supplies what a template
 * needs to load in a test. LoadTemplate registers the types first and then hands name, JSON and
 * resolvers to SceneTemplate::Load. Registration sits behind a process-wide once flag, so tests
 * can ask for it repeatedly. FolderResolvers builds the asset lookup separately, for tests whose
 * templates name assets.
 */
#include "tests/platform/engine/template_test_support.hpp"

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/engine/transform.hpp"

namespace engine_test {

using namespace engine;

void RegisterTemplateTestTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Transform may be in the registry already when this runs, and then its existing registration
    // stays as it is. Component is described in the same branch, before Transform names it as its
    // base.
    if (ComponentTypes::Find<Transform>() == nullptr) {
      ComponentTypes::Describe<Component>("Engine.Component");
      ComponentTypes::Register<Transform>("Engine.Transform")
          .Base<Component>()
          .Property<Vector3>("localPosition", &Transform::SetLocalPosition);
    }
    // Each setter takes its value in the declared type and writes one Probe field, so a test can
    // read back what the loader converted. Strings, vectors and shared pointers come by value and
    // are moved in. The exception is wrongKind: it pairs the kind Sound with the type TestSprite
    // and stores nothing, to go with the resolver that answers Sound with a TestSound.
    ComponentTypes::Register<Probe>("Test.Probe")
        .Base<Component>()
        .Property<bool>("flag", [](Probe& p, bool v) { p.flag = v; })
        .Property<int>("count", [](Probe& p, int v) { p.count = v; })
        .Property<std::uint8_t>("small", [](Probe& p, std::uint8_t v) { p.small = v; })
        .Property<float>("ratio", [](Probe& p, float v) { p.ratio = v; })
        .Property<std::string>("label", [](Probe& p, std::string v) { p.label = std::move(v); })
        .Property<std::vector<std::string>>(
            "labels", [](Probe& p, std::vector<std::string> v) { p.labels = std::move(v); })
        .Enumeration<Mood>("mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}},
                           [](Probe& p, Mood v) { p.mood = v; })
        .Property<Vector2>("v2", [](Probe& p, Vector2 v) { p.v2 = v; })
        .Property<Vector3>("v3", [](Probe& p, Vector3 v) { p.v3 = v; })
        .Property<Vector4>("v4", [](Probe& p, Vector4 v) { p.v4 = v; })
        .Property<Color>("color", [](Probe& p, Color v) { p.color = v; })
        .Property<Color32>("color32", [](Probe& p, Color32 v) { p.color32 = v; })
        .Property<Rect>("rect", [](Probe& p, Rect v) { p.rect = v; })
        .Property<Quaternion>("rotation", [](Probe& p, Quaternion v) { p.rotation = v; })
        .Reference<GameObject>("target", [](Probe& p, GameObject* v) { p.target = v; })
        .Reference<GameObject>(
            "optionalTarget", [](Probe& p, GameObject* v) { p.optional_target = v; }, kNullable)
        .Reference<Probe>("peer", [](Probe& p, Probe* v) { p.peer = v; })
        .Reference<Transform>("anchor", [](Probe& p, Transform* v) { p.anchor = v; })
        .ReferenceArray<GameObject>("targets",
                                    [](Probe& p, std::vector<GameObject*> v) { p.targets = std::move(v); })
        .ReferenceArray<Object>("things", [](Probe& p, std::vector<Object*> v) { p.things = std::move(v); })
        .Asset<TestSprite>("sprite", "Sprite",
                           [](Probe& p, std::shared_ptr<TestSprite> v) { p.sprite = std::move(v); })
        .Asset<TestSprite>(
            "optionalSprite", "Sprite",
            [](Probe& p, std::shared_ptr<TestSprite> v) { p.optional_sprite = std::move(v); }, kNullable)
        .Asset<TestSprite>("wrongKind", "Sound", [](Probe&, std::shared_ptr<TestSprite>) {});
    ComponentTypes::Register<Clicker>("Test.Clicker")
        .Base<Component>()
        .Event("onClick", [](Clicker& c, std::function<void()> f) { c.listeners.push_back(std::move(f)); });
    ComponentTypes::Register<Receiver>("Test.Receiver").Base<Component>().Method("Hit", &Receiver::Hit);
    ComponentTypes::Register<LoudReceiver>("Test.LoudReceiver")
        .Base<Receiver>()
        .Method("Shout", &LoudReceiver::Shout);
    ComponentTypes::Register<Fussy>("Test.Fussy").Base<Component>().Property<int>("value", &Fussy::SetValue);
  });
}

TemplateResolvers FolderResolvers(const std::filesystem::path& folder) {
  TemplateResolvers resolvers;
  // The folder is captured by copy, because the resolver lives on in the returned struct after the
  // argument reference is gone. With folder "art" and name "hero" it opens art/hero.sprite,
  // whatever the kind.
  resolvers.asset = [folder](std::string_view kind, std::string_view name) -> std::shared_ptr<Object> {
    const std::filesystem::path file = folder / (std::string(name) + ".sprite");
    std::ifstream in(file);
    // A file that cannot be opened gives null for either kind, so a TestSound is made only when a
    // .sprite file of that name exists.
    if (!in) {
      return nullptr;
    }
    std::stringstream content;
    content << in.rdbuf();
    if (kind == "Sound") {
      return std::make_shared<TestSound>(std::string(name));  // found, but of another type
    }
    return std::make_shared<TestSprite>(std::string(name), content.str());
  };
  return resolvers;
}

SceneTemplate LoadTemplate(const std::string& name, const std::string& json,
                           const TemplateResolvers& resolvers) {
  RegisterTemplateTestTypes();
  return SceneTemplate::Load(name, json, resolvers);
}

}  // namespace engine_test

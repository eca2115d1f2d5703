#pragma once

// Component types with a property of every kind, an event and a bindable
// method, registered under "Test.*", and an asset resolver reading a folder.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component_types.hpp"
#include "platform/engine/scene_template.hpp"

namespace engine_test {

enum class Mood { Calm = 0, Angry = 7 };

// A picture named by a file "<name>.sprite" of the asset folder; its text is
// the picture's content.
class TestSprite final : public engine::Object {
 public:
  TestSprite(std::string name, std::string text) : Object(std::move(name)), content(std::move(text)) {}
  std::string content;
};
class TestSound final : public engine::Object {
 public:
  using Object::Object;
};

struct Probe final : engine::Cloneable<Probe> {
  bool flag = false;
  int count = 0;
  std::uint8_t small = 0;
  float ratio = 0.0f;
  std::string label;
  std::vector<std::string> labels;
  Mood mood = Mood::Calm;
  engine::Vector2 v2;
  engine::Vector3 v3;
  engine::Vector4 v4;
  engine::Color color;
  engine::Color32 color32;
  engine::Rect rect;
  engine::Quaternion rotation;
  engine::GameObject* target = nullptr;
  engine::GameObject* optional_target = reinterpret_cast<engine::GameObject*>(1);  // to see null set
  Probe* peer = nullptr;
  engine::Transform* anchor = nullptr;
  std::vector<engine::GameObject*> targets;
  std::vector<engine::Object*> things;  // scene objects and components
  std::shared_ptr<TestSprite> sprite;
  std::shared_ptr<TestSprite> optional_sprite;
  // What Awake saw: whether the references were in place already.
  bool peer_set_at_awake = false;
  int awakes = 0;

 protected:
  void Awake() override {
    ++awakes;
    peer_set_at_awake = peer != nullptr;
  }
};

// A button stand-in: Click calls the listeners.
struct Clicker final : engine::Cloneable<Clicker> {
  std::vector<std::function<void()>> listeners;
  void Click() const {
    for (const auto& listener : listeners) {
      listener();
    }
  }
};

struct Receiver : engine::Component {
  int hits = 0;
  void Hit() { ++hits; }
};
struct LoudReceiver final : Receiver {
  int shouts = 0;
  void Shout() { ++shouts; }
};

// Its setter raises for a negative value, as a component's own check would.
struct Fussy final : engine::Component {
  int value = 0;
  void SetValue(int v) {
    if (v < 0) {
      throw std::invalid_argument("Fussy refuses negative values");
    }
    value = v;
  }
};

// Registers the Test.* types once.
void RegisterTemplateTestTypes();

// Assets from "<folder>/<name>.sprite"; sounds are never found.
engine::TemplateResolvers FolderResolvers(const std::filesystem::path& folder);

// Registers the test types, then loads.
engine::SceneTemplate LoadTemplate(const std::string& name, const std::string& json,
                                   const engine::TemplateResolvers& resolvers = {});

}  // namespace engine_test

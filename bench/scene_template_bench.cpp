// Making a copy of a loaded 200-object template against World::Instantiate
// cloning the same hierarchy already built (the copy the template made), in
// one run on a fed-clock world stepped without sleeping. The objects carry a
// transform placement and a component with a colour, a vector, a text and a
// reference each. Goal: the template at most 2x the clone.
//
//   scene_template_bench [COPIES]   (default 2000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component_types.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/world.hpp"
#include "platform/exports/engine_and_framework.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr int kPanels = 9;
constexpr int kItemsPerPanel = 21;  // 1 root + 9 panels + 9 * 21 items = 199, plus one title

struct Widget final : engine::Cloneable<Widget> {
  engine::Color color;
  engine::Vector2 size;
  std::string label;
  engine::GameObject* owner = nullptr;
};

void RegisterWidget() {
  engine::ComponentTypes::Register<Widget>("Bench.Widget")
      .Base<engine::Component>()
      .Property<engine::Color>("color", [](Widget& w, engine::Color v) { w.color = v; })
      .Property<engine::Vector2>("size", [](Widget& w, engine::Vector2 v) { w.size = v; })
      .Property<std::string>("label", [](Widget& w, std::string v) { w.label = std::move(v); })
      .Reference<engine::GameObject>("owner", [](Widget& w, engine::GameObject* v) { w.owner = v; });
}

std::string Node(const std::string& name, const std::string& owner, const std::string& children) {
  return R"({"name": ")" + name +
         R"(", "components": [)"
         R"({"type": "Engine.Transform", "properties": {"localPosition": [1, 2, 0], "localScale": [1, 1, 1]}},)"
         R"({"type": "Bench.Widget", "properties": {"color": [1, 0.5, 0.25, 1], "size": [100, 20],)"
         R"("label": ")" +
         name + R"(", "owner": {"ref": ")" + owner + R"("}}}], "children": [)" + children + "]}";
}

std::string TemplateText() {
  std::string panels;
  for (int p = 0; p < kPanels; ++p) {
    const std::string panel = "Panel" + std::to_string(p);
    std::string items;
    for (int i = 0; i < kItemsPerPanel; ++i) {
      items += (i == 0 ? "" : ",") + Node("Item" + std::to_string(i), panel, "");
    }
    panels += "," + Node(panel, "", items);
  }
  return R"({"version": 1, "root": )" + Node("Root", "", Node("Title", "", "") + panels) + "}";
}

template <class Make>
double MicrosecondsPerCopy(engine::World& world, int copies, Make make) {
  std::vector<engine::GameObject*> made;
  made.reserve(static_cast<std::size_t>(copies));
  const auto start = Clock::now();
  for (int i = 0; i < copies; ++i) {
    made.push_back(&make());
  }
  const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
  for (engine::GameObject* copy : made) {
    world.Destroy(*copy);
  }
  world.Step(0.0f);  // deferred destruction, outside the timing
  return elapsed.count() / copies;
}

}  // namespace

int main(int argc, char** argv) {
  const int copies = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 2000;
  exports::RegisterEngineAndFramework();
  RegisterWidget();

  engine::World world(engine::WorldOptions{engine::ClockMode::Fed});
  const engine::SceneTemplate loaded = engine::SceneTemplate::Load("bench", TemplateText());
  engine::GameObject& parent = world.CreateGameObject("Parent");
  engine::GameObject& original = loaded.Instantiate(world);
  original.SetActive(false);  // kept out of the frames, as a stored hierarchy would be

  double best_template = 1e300;
  double best_clone = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    best_template = std::min(best_template, MicrosecondsPerCopy(world, copies, [&]() -> engine::GameObject& {
                               return loaded.Instantiate(world, &parent.GetTransform());
                             }));
    best_clone = std::min(best_clone, MicrosecondsPerCopy(world, copies, [&]() -> engine::GameObject& {
                            engine::GameObject& copy = world.Instantiate(original, &parent.GetTransform());
                            copy.SetActive(true);
                            return copy;
                          }));
  }
  std::printf("objects per copy: %zu, copies per round: %d, best of %d rounds\n", loaded.ObjectCount(),
              copies, kRounds);
  std::printf("template instantiate:  %.1f us per copy\n", best_template);
  std::printf("World::Instantiate:    %.1f us per copy (baseline)\n", best_clone);
  std::printf("ratio: %.2fx (goal: at most 2x)\n", best_template / best_clone);
  return 0;
}

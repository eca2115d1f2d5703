// Copies point at their own parts: references a cloned component holds into
// the copied tree go to their counterparts in the copy, before any Awake;
// references outside it stay.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/camera.hpp"
#include "platform/engine/canvas.hpp"
#include "platform/engine/clone_map.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/slider.hpp"
#include "platform/engine/world.hpp"
#include "tests/platform/engine/ui_test_support.hpp"

namespace engine_test {
namespace {

using namespace engine;

// A probe for copying: it holds handles to arbitrary objects and notes what they resolve to at the
// moment Awake runs. Comparing the two lists shows whether the references were moved over before
// Awake or only later.
struct Linker : Cloneable<Linker> {
  std::vector<Handle<Object>> links;
  // Plain pointers, left out of the remapping on purpose of the check: they keep exactly what
  // Awake saw.
  std::vector<Object*> links_at_awake;

  void Awake() override {
    links_at_awake.clear();  // a copy of a copy brings its source's along
    for (const auto& link : links) {
      links_at_awake.push_back(link.Get());
    }
  }
  // Offers the handles to the map of copied objects. Those that point into the copied tree are
  // exchanged for their counterparts, and the rest keep their target.
  void RemapReferences(const CloneMap& copies) override { copies.RemapAll(links); }
};

class CloneReferencesTest : public UiTest {};

TEST_F(CloneReferencesTest, ReferencesIntoTheTreeFollowEveryCopyAndOthersStay) {
  GameObject& outside = world.CreateGameObject("Scene");
  auto& outside_linker = outside.AddComponent<Linker>();
  GameObject& item = world.CreateGameObject("Item");
  GameObject& body = world.CreateGameObject("Body", &item.GetTransform());
  GameObject& label = world.CreateGameObject("Label", &body.GetTransform());
  auto& child_linker = body.AddComponent<Linker>();
  auto& linker = item.AddComponent<Linker>();

  // Where each reference points, found the same way in the original and in
  // every copy; parts outside the tree are found from the outside.
  struct Case {
    std::string name;
    // Run on the original it gives the object to link to; run on a copy it gives the object the
    // copied link must have reached.
    std::function<Object*(GameObject& root)> part;
    // Whether the part belongs to the copied tree, and so must be a different object in each copy.
    bool inside;
  };
  const std::vector<Case> cases = {
      {"the root object", [](GameObject& root) -> Object* { return &root; }, true},
      {"the root transform", [](GameObject& root) -> Object* { return &root.GetTransform(); }, true},
      {"the linker itself", [](GameObject& root) -> Object* { return root.GetComponent<Linker>(); }, true},
      {"a grandchild object",
       [](GameObject& root) -> Object* { return &root.GetTransform().Find("Body/Label")->GetGameObject(); },
       true},
      {"a grandchild transform",
       [](GameObject& root) -> Object* { return root.GetTransform().Find("Body/Label"); }, true},
      {"a child's component",
       [](GameObject& root) -> Object* {
         return root.GetTransform().Find("Body")->GetGameObject().GetComponent<Linker>();
       },
       true},
      {"an object outside", [&outside](GameObject&) -> Object* { return &outside; }, false},
      {"a component outside", [&outside_linker](GameObject&) -> Object* { return &outside_linker; }, false},
  };
  // Links are added in the order of the cases, so links[i] belongs to cases[i] in all the checks
  // below.
  for (const Case& c : cases) {
    linker.links.push_back(MakeHandle(c.part(item)));
  }
  // A second linker further down, with one target inside the tree and one outside, shows that
  // remapping is not limited to components on the root.
  child_linker.links = {MakeHandle<Object>(&label), MakeHandle<Object>(&outside)};
  world.Step(0.02f);

  // The second round copies the first copy, whose links already point into itself, so they have to
  // move on again and not lead back to the first copy or the original.
  GameObject* source = &item;
  for (int generation = 1; generation <= 2; ++generation) {
    SCOPED_TRACE("copy " + std::to_string(generation));
    GameObject& copy = world.Instantiate(*source);
    const Linker& copied = *copy.GetComponent<Linker>();
    ASSERT_EQ(copied.links.size(), cases.size());
    // Also guards the clearing in Awake: without it the second copy would carry over 8 entries,
    // add 8 more and hold 16.
    ASSERT_EQ(copied.links_at_awake.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      Object* expected = cases[i].part(copy);
      ASSERT_NE(expected, nullptr);
      EXPECT_EQ(copied.links[i].Get(), expected);
      EXPECT_EQ(copied.links_at_awake[i], expected) << "remapped before Awake";
      // Keeps the check honest: an inside part must differ from the original's, or a link that was
      // never remapped would pass unnoticed, while an outside part must be the same object.
      EXPECT_EQ(expected == cases[i].part(item), !cases[i].inside);
    }
    const Linker& copied_child = *copy.GetTransform().Find("Body")->GetGameObject().GetComponent<Linker>();
    ASSERT_EQ(copied_child.links.size(), 2u);
    EXPECT_EQ(copied_child.links[0].Get(), &copy.GetTransform().Find("Body/Label")->GetGameObject());
    EXPECT_EQ(copied_child.links[1].Get(), &outside);
    source = &copy;
  }
  // The sources are untouched.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Remapping must work on the copy's handles alone; the original's still lead to its own parts.
    EXPECT_EQ(linker.links[i].Get(), cases[i].part(item)) << cases[i].name;
  }
}

TEST_F(CloneReferencesTest, ACopiedSliderMovesItsOwnFillAndHandleAndTintsItsOwnGraphic) {
  Canvas& canvas = MakeCanvas("Canvas");
  RectTransform& root = Box("Slider", canvas.GetTransform(), {0, 0}, {200, 20});
  RectTransform& fill = Box("Fill", root, {0, 0}, {0, 0});
  RectTransform& knob = Box("Knob", root, {0, 0}, {20, 20});
  auto& knob_image = knob.GetGameObject().AddComponent<Image>();
  auto& slider = root.GetGameObject().AddComponent<Slider>();
  slider.SetFillRect(&fill);
  slider.SetHandleRect(&knob);
  slider.SetTargetGraphic(&knob_image);
  // Puts the original at a quarter, so that any later change to its anchors can be told from the
  // copy's.
  slider.SetValue(0.25f);

  GameObject& copy = world.Instantiate(root.GetGameObject(), &canvas.GetTransform());
  auto& copied = *copy.GetComponent<Slider>();
  // Find returns a plain Transform, while the anchors belong to RectTransform, hence the cast. It
  // gives null if the part is missing or of another kind, which the assertions catch before use.
  auto* copied_fill = dynamic_cast<RectTransform*>(copy.GetTransform().Find("Fill"));
  auto* copied_knob = dynamic_cast<RectTransform*>(copy.GetTransform().Find("Knob"));
  ASSERT_NE(copied_fill, nullptr);
  ASSERT_NE(copied_knob, nullptr);
  EXPECT_EQ(copied.FillRect(), copied_fill);
  EXPECT_EQ(copied.HandleRect(), copied_knob);
  EXPECT_EQ(copied.TargetGraphic(), copied_knob->GetGameObject().GetComponent<Image>());

  // Moves the copy only. Its fill and knob must go to x = 1 while the original's stay at 0.25;
  // with references left on the source, it would be the original that moved.
  copied.SetValue(1.0f);
  ExpectNear(copied_fill->AnchorMax(), {1, 1});
  ExpectNear(copied_knob->AnchorMin(), {1, 0});
  ExpectNear(fill.AnchorMax(), {0.25f, 1});
  ExpectNear(knob.AnchorMin(), {0.25f, 0});
}

TEST_F(CloneReferencesTest, ACopiedCanvasKeepsAnOutsideCameraAndTakesItsOwnInsideOne) {
  Camera& scene_camera = MakeCamera("Main");
  // The scene camera lies outside the panel that gets copied, so the copy has to share it.
  Canvas& canvas = MakeCanvas("Panel", RenderMode::ScreenSpaceCamera, &scene_camera);
  auto& nested = MakeRect("Inner", &canvas.GetTransform()).GetGameObject().AddComponent<Canvas>();
  // This camera is a child of the panel and is copied with it, so the nested canvas in the copy
  // must switch to the new camera.
  Camera& own_camera = world.CreateGameObject("Eye", &canvas.GetTransform()).AddComponent<Camera>();
  nested.SetWorldCamera(&own_camera);

  GameObject& copy = world.Instantiate(canvas.GetGameObject());
  EXPECT_EQ(copy.GetComponent<Canvas>()->WorldCamera(), &scene_camera);
  const Canvas& copied_nested = *copy.GetTransform().Find("Inner")->GetGameObject().GetComponent<Canvas>();
  EXPECT_EQ(copied_nested.WorldCamera(),
            copy.GetTransform().Find("Eye")->GetGameObject().GetComponent<Camera>());
  EXPECT_EQ(nested.WorldCamera(), &own_camera);
}

}  // namespace
}  // namespace engine_test

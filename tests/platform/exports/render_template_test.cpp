// Templates holding the rendering types: line renderers, particle systems
// (module members, lifetime ranges, shape meshes) and particle renderers.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/line_renderer.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/engine/particle_system.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/scroll_view.hpp"
#include "platform/engine/transform.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {

using namespace engine;

// Two JSON templates are loaded, instantiated into the host's world and read back through typed
// component getters. The first goes through dotted property names, enum values given by name, and
// asset references that a resolver callback turns into objects. The second needs no assets: its
// list and grid refer by path to child objects, which then serve as the patterns for the items the
// views show.
constexpr const char* kEffect = R"({
  "version": 1,
  "root": {"name": "Effect", "components": [
      {"type": "Engine.LineRenderer", "properties": {"positionCount": 4, "useWorldSpace": false,
                                                      "startWidth": 0.25, "endColor": [1, 0, 0, 1],
                                                      "sharedMaterial": {"asset": "Glow"}}},
      {"type": "Engine.ParticleSystem", "properties": {
          "main.duration": 2, "main.loop": false, "main.startDelay": 0.5,
          "main.startLifetime.constantMin": 1, "main.startLifetime.constantMax": 3,
          "main.playOnAwake": false, "emission.enabled": false, "emission.rateOverTime": 30,
          "shape.shapeType": "Mesh", "shape.mesh": {"asset": "Ring"}}},
      {"type": "Engine.ParticleSystemRenderer", "enabled": false,
       "properties": {"sortingOrder": 7, "sharedMaterial": {"asset": "Glow"}}}]}
})";

TEST(RenderTemplateTest, TemplatesHoldLineRenderersParticleSystemsAndTheirRenderers) {
  ExportsHost host;
  auto glow = std::make_shared<Material>(Shader::Ensure("Glow"));
  auto ring = std::make_shared<Mesh>("Ring");
  TemplateResolvers resolvers;
  // Each asset reference reaches this callback as a kind and a name. Both are matched, so "Glow"
  // asked for as anything but a Material gives null, and the pointer comparisons below would fail.
  resolvers.asset = [&](std::string_view kind, std::string_view name) -> std::shared_ptr<Object> {
    if (kind == "Material" && name == "Glow") {
      return glow;
    }
    if (kind == "Mesh" && name == "Ring") {
      return ring;
    }
    return nullptr;
  };
  const SceneTemplate effect = SceneTemplate::Load("effect", kEffect, resolvers);
  GameObject& copy = effect.Instantiate(host.World());

  const LineRenderer& line = *copy.GetComponent<LineRenderer>();
  EXPECT_EQ(line.PositionCount(), 4);
  EXPECT_FALSE(line.UseWorldSpace());
  EXPECT_FLOAT_EQ(line.StartWidth(), 0.25f);
  EXPECT_EQ(line.EndColor(), Color::Red());
  // This compares pointers: the component has to share the very material the resolver returned,
  // not an equal copy.
  EXPECT_EQ(line.SharedMaterial(), glow);

  const ParticleSystem& system = *copy.GetComponent<ParticleSystem>();
  EXPECT_FLOAT_EQ(system.Main().duration, 2.0f);
  EXPECT_FALSE(system.Main().loop);
  EXPECT_FLOAT_EQ(system.Main().start_delay, 0.5f);
  // The template sets constantMin and constantMax but no mode, so TwoConstants has to follow from
  // writing those two values.
  EXPECT_EQ(system.Main().start_lifetime.mode, CurveMode::TwoConstants);
  EXPECT_FLOAT_EQ(system.Main().start_lifetime.constant_min, 1.0f);
  EXPECT_FLOAT_EQ(system.Main().start_lifetime.constant_max, 3.0f);
  EXPECT_FALSE(system.IsPlaying()) << "not played on awake";
  EXPECT_FALSE(system.Emission().enabled);
  EXPECT_FLOAT_EQ(system.Emission().rate_over_time, 30.0f);
  EXPECT_EQ(system.Shape().shape_type, ParticleShapeType::Mesh);
  EXPECT_EQ(system.Shape().mesh, ring);

  const ParticleSystemRenderer& renderer = *copy.GetComponent<ParticleSystemRenderer>();
  // The "enabled" key stands beside "properties" in the JSON, as a setting of the component itself
  // and not of its type.
  EXPECT_FALSE(renderer.IsEnabled());
  EXPECT_EQ(renderer.SortingOrder(), 7);
  EXPECT_EQ(renderer.SharedMaterial(), glow);
}

// Item templates are children of the view that uses them, and their refs are paths from the
// template's root: "List/Row", not "Row".
constexpr const char* kViews = R"({
  "version": 1,
  "root": {"name": "Views", "children": [
      {"name": "List", "components": [{"type": "Engine.ListView", "properties": {
          "viewportLength": 120, "itemLength": 50, "itemTemplates": [{"ref": "List/Row"}]}}],
       "children": [{"name": "Row"}]},
      {"name": "Grid", "components": [{"type": "Engine.GridView", "properties": {
          "viewportLength": 10, "columnCount": 2, "cellSize": [10, 10], "itemTemplates": [{"ref": "Grid/Cell"}]}}],
       "children": [{"name": "Cell"}]}]}
})";

TEST(RenderTemplateTest, ListAndGridViewsNameTheirItemTemplatesInATemplate) {
  ExportsHost host;
  const SceneTemplate views = SceneTemplate::Load("views", kViews, TemplateResolvers{});
  GameObject& copy = views.Instantiate(host.World());
  auto& list = *copy.GetTransform().Find("List")->GetGameObject().GetComponent<ListView>();
  auto& grid = *copy.GetTransform().Find("Grid")->GetGameObject().GetComponent<GridView>();
  // The callbacks ask for an item by the name of the child object, so "Row" and "Cell" must match
  // the names in kViews.
  list.Initialize(10, [](ListView& view, int) { return view.NewItem("Row"); });
  grid.Initialize(5, [](GridView& view, int, int, int) { return view.NewItem("Cell"); });
  // With rows 50 long, rows 0, 1 and 2 start at 0, 50 and 100, inside the viewport of 120. Row 3
  // would start at 150, so the other seven of the ten get no item.
  ASSERT_EQ(list.ShownItems().size(), 3u) << "rows 0..2 in 120 pixels";
  EXPECT_EQ(list.ShownItem(2)->TemplateName(), "Row");
  // A viewport 10 long holds one row of cells 10 high, and with columnCount 2 that is two of the
  // five items.
  ASSERT_EQ(grid.ShownItems().size(), 2u) << "one row of two cells";
  // Columns count from zero, so the second cell of the first row is in column 1.
  EXPECT_EQ(grid.ShownItem(1)->Column(), 1);
  EXPECT_FALSE(copy.GetTransform().Find("List/Row")->GetGameObject().ActiveSelf()) << "a template stays hidden";
}

}  // namespace
}  // namespace exports_test

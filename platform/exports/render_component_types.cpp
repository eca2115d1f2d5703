// The rendering types in the registry of component types: what templates set
// on line renderers, particle systems and their renderers, and scroll views. Members of a
// particle system's modules are named "<module>.<member>".

#include <memory>
#include <string>

#include "platform/engine/component_types.hpp"
#include "platform/engine/line_renderer.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/engine/particle_system.hpp"
#include "platform/engine/scroll_view.hpp"
#include "platform/exports/groups.hpp"

namespace exports {

namespace {

using namespace engine;

template <class Module, class V>
auto ModuleSetter(Module& (ParticleSystem::*module)(), V Module::*member) {
  return [module, member](ParticleSystem& system, V value) { (system.*module)().*member = std::move(value); };
}

// A lifetime bound turns the curve into a range, keeping the other bound.
auto LifetimeBound(bool upper) {
  return [upper](ParticleSystem& system, float value) {
    MinMaxCurve& curve = system.Main().start_lifetime;
    if (curve.mode != CurveMode::TwoConstants) {
      curve = MinMaxCurve::Range(curve.constant, curve.constant);
    }
    (upper ? curve.constant_max : curve.constant_min) = value;
  };
}

void RegisterLineRenderer() {
  ComponentTypes::Register<LineRenderer>("Engine.LineRenderer")
      .Base<Component>()
      .Property<int>("positionCount", &LineRenderer::SetPositionCount)
      .Property<bool>("useWorldSpace", &LineRenderer::SetUseWorldSpace)
      .Property<float>("startWidth", &LineRenderer::SetStartWidth)
      .Property<float>("endWidth", &LineRenderer::SetEndWidth)
      .Property<float>("widthMultiplier", &LineRenderer::SetWidthMultiplier)
      .Property<Color>("startColor", &LineRenderer::SetStartColor)
      .Property<Color>("endColor", &LineRenderer::SetEndColor)
      .Property<int>("sortingOrder", &LineRenderer::SetSortingOrder)
      .Asset<Material>("sharedMaterial", "Material", &LineRenderer::SetSharedMaterial, kNullable);
}

void RegisterParticleTypes() {
  const auto main = [](auto member) { return ModuleSetter(&ParticleSystem::Main, member); };
  const auto emission = [](auto member) { return ModuleSetter(&ParticleSystem::Emission, member); };
  const auto shape = [](auto member) { return ModuleSetter(&ParticleSystem::Shape, member); };
  const auto constant = [](MinMaxCurve ParticleMainModule::*member) {
    return [member](ParticleSystem& system, float value) { system.Main().*member = MinMaxCurve::Constant(value); };
  };
  ComponentTypes::Register<ParticleSystem>("Engine.ParticleSystem")
      .Base<Component>()
      .Property<float>("main.duration", main(&ParticleMainModule::duration))
      .Property<bool>("main.loop", main(&ParticleMainModule::loop))
      .Property<float>("main.startDelay", main(&ParticleMainModule::start_delay))
      .Property<float>("main.startLifetime", constant(&ParticleMainModule::start_lifetime))
      .Property<float>("main.startLifetime.constantMin", LifetimeBound(false))
      .Property<float>("main.startLifetime.constantMax", LifetimeBound(true))
      .Property<float>("main.startSpeed", constant(&ParticleMainModule::start_speed))
      .Property<float>("main.startSize", constant(&ParticleMainModule::start_size))
      .Property<Color>("main.startColor", main(&ParticleMainModule::start_color))
      .Property<int>("main.maxParticles", main(&ParticleMainModule::max_particles))
      .Property<bool>("main.playOnAwake", main(&ParticleMainModule::play_on_awake))
      .Property<bool>("emission.enabled", emission(&ParticleEmissionModule::enabled))
      .Property<float>("emission.rateOverTime", emission(&ParticleEmissionModule::rate_over_time))
      .Property<bool>("shape.enabled", shape(&ParticleShapeModule::enabled))
      .Enumeration<ParticleShapeType>("shape.shapeType",
                                      {{"Sphere", ParticleShapeType::Sphere},
                                       {"Hemisphere", ParticleShapeType::Hemisphere},
                                       {"Cone", ParticleShapeType::Cone},
                                       {"Box", ParticleShapeType::Box},
                                       {"Mesh", ParticleShapeType::Mesh},
                                       {"Circle", ParticleShapeType::Circle},
                                       {"Edge", ParticleShapeType::Edge},
                                       {"Rectangle", ParticleShapeType::Rectangle}},
                                      shape(&ParticleShapeModule::shape_type))
      .Asset<Mesh>("shape.mesh", "Mesh", shape(&ParticleShapeModule::mesh), kNullable)
      .Property<float>("shape.radius", shape(&ParticleShapeModule::radius))
      .Method("Play", [](ParticleSystem& system) { system.Play(); })
      .Method("Pause", &ParticleSystem::Pause)
      .Method("Stop", [](ParticleSystem& system) { system.Stop(); })
      .Method("Clear", &ParticleSystem::Clear);
  ComponentTypes::Register<ParticleSystemRenderer>("Engine.ParticleSystemRenderer")
      .Base<Component>()
      .Property<int>("sortingOrder", &ParticleSystemRenderer::SetSortingOrder)
      .Property<std::string>("sortingLayerName", &ParticleSystemRenderer::SetSortingLayerName)
      .Asset<Material>("sharedMaterial", "Material", &ParticleSystemRenderer::SetSharedMaterial, kNullable);
}

void RegisterScrollViewTypes() {
  ComponentTypes::Register<ScrollItem>("Engine.ScrollItem").Base<Component>();
  ComponentTypes::Describe<ScrollView>("Engine.ScrollView")
      .Base<Component>()
      .Property<float>("viewportLength", &ScrollView::SetViewportLength)
      .ReferenceArray<GameObject>("itemTemplates", &ScrollView::SetItemTemplates);
  ComponentTypes::Register<ListView>("Engine.ListView")
      .Base<ScrollView>()
      .Property<float>("itemLength", &ListView::SetItemLength)
      .Property<float>("spacing", &ListView::SetSpacing);
  ComponentTypes::Register<GridView>("Engine.GridView")
      .Base<ScrollView>()
      .Property<int>("columnCount", &GridView::SetColumnCount)
      .Property<Vector2>("cellSize", [](GridView& grid, Vector2 size) { grid.SetCellSize(size.x, size.y); })
      .Property<float>("spacing", &GridView::SetSpacing);
}

}  // namespace

void RegisterRenderComponentTypes() {
  RegisterLineRenderer();
  RegisterParticleTypes();
  RegisterScrollViewTypes();
}

}  // namespace exports

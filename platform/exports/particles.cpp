// Engine.ParticleSystem with its main, emission and shape modules,
// Engine.MinMaxCurve, Engine.ParticleSystemCurveMode,
// Engine.ParticleSystemShapeType and Engine.ParticleSystemRenderer. A module
// a script reads is a view of its system: setting a member sets the system's.

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/particle_system.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::CurveMode;
using engine::MinMaxCurve;
using engine::ParticleShapeType;
using engine::ParticleSystem;
using engine::ParticleSystemRenderer;

// A module of a system, reached through a handle: a script may keep the view
// after the system is gone, and then it raises an error.
template <class Tag>
struct ModuleView {
  engine::Handle<ParticleSystem> system;
  ParticleSystem& System() const {
    ParticleSystem* live = system.Get();
    if (live == nullptr) {
      throw std::logic_error("the particle system of this module is gone");
    }
    return *live;
  }
};
struct MainTag {};
struct EmissionTag {};
struct ShapeTag {};
using MainView = ModuleView<MainTag>;
using EmissionView = ModuleView<EmissionTag>;
using ShapeView = ModuleView<ShapeTag>;

// A property of a module member, read and written through the view.
template <class View, class Module, class V>
auto Getter(Module& (ParticleSystem::*module)(), V Module::*member) {
  return [module, member](const View& view) { return (view.System().*module)().*member; };
}
template <class View, class Module, class V>
auto Setter(Module& (ParticleSystem::*module)(), V Module::*member) {
  return [module, member](const View& view, V value) { (view.System().*module)().*member = std::move(value); };
}

void RegisterCurves() {
  scripting::Enum<CurveMode>("Engine.ParticleSystemCurveMode")
      .Value("Constant", CurveMode::Constant)
      .Value("TwoConstants", CurveMode::TwoConstants);
  scripting::Class<MinMaxCurve>("Engine.MinMaxCurve", scripting::kValueType)
      .Constructor([](float constant) { return MinMaxCurve::Constant(constant); })
      .Constructor([](float min, float max) { return MinMaxCurve::Range(min, max); })
      .Field("mode", &MinMaxCurve::mode)
      .Field("constant", &MinMaxCurve::constant)
      .Field("constantMin", &MinMaxCurve::constant_min)
      .Field("constantMax", &MinMaxCurve::constant_max)
      .Method("Evaluate", &MinMaxCurve::Evaluate);
}

void RegisterModules() {
  using engine::ParticleEmissionModule;
  using engine::ParticleMainModule;
  using engine::ParticleShapeModule;
  const auto main = [](auto member) {
    return std::pair(Getter<MainView>(&ParticleSystem::Main, member), Setter<MainView>(&ParticleSystem::Main, member));
  };
  auto [duration_get, duration_set] = main(&ParticleMainModule::duration);
  auto [loop_get, loop_set] = main(&ParticleMainModule::loop);
  auto [delay_get, delay_set] = main(&ParticleMainModule::start_delay);
  auto [lifetime_get, lifetime_set] = main(&ParticleMainModule::start_lifetime);
  auto [speed_get, speed_set] = main(&ParticleMainModule::start_speed);
  auto [size_get, size_set] = main(&ParticleMainModule::start_size);
  auto [color_get, color_set] = main(&ParticleMainModule::start_color);
  auto [max_get, max_set] = main(&ParticleMainModule::max_particles);
  auto [awake_get, awake_set] = main(&ParticleMainModule::play_on_awake);
  scripting::Class<MainView>("Engine.ParticleSystemMainModule", scripting::kValueType)
      .Property("duration", duration_get, duration_set)
      .Property("loop", loop_get, loop_set)
      .Property("startDelay", delay_get, delay_set)
      .Property("startLifetime", lifetime_get, lifetime_set)
      .Property("startSpeed", speed_get, speed_set)
      .Property("startSize", size_get, size_set)
      .Property("startColor", color_get, color_set)
      .Property("maxParticles", max_get, max_set)
      .Property("playOnAwake", awake_get, awake_set);

  scripting::Class<EmissionView>("Engine.ParticleSystemEmissionModule", scripting::kValueType)
      .Property("enabled", Getter<EmissionView>(&ParticleSystem::Emission, &ParticleEmissionModule::enabled),
                Setter<EmissionView>(&ParticleSystem::Emission, &ParticleEmissionModule::enabled))
      .Property("rateOverTime",
                Getter<EmissionView>(&ParticleSystem::Emission, &ParticleEmissionModule::rate_over_time),
                Setter<EmissionView>(&ParticleSystem::Emission, &ParticleEmissionModule::rate_over_time));

  scripting::Enum<ParticleShapeType>("Engine.ParticleSystemShapeType")
      .Value("Sphere", ParticleShapeType::Sphere)
      .Value("Hemisphere", ParticleShapeType::Hemisphere)
      .Value("Cone", ParticleShapeType::Cone)
      .Value("Box", ParticleShapeType::Box)
      .Value("Mesh", ParticleShapeType::Mesh)
      .Value("Circle", ParticleShapeType::Circle)
      .Value("Edge", ParticleShapeType::Edge)
      .Value("Rectangle", ParticleShapeType::Rectangle);
  scripting::Class<ShapeView>("Engine.ParticleSystemShapeModule", scripting::kValueType)
      .Property("enabled", Getter<ShapeView>(&ParticleSystem::Shape, &ParticleShapeModule::enabled),
                Setter<ShapeView>(&ParticleSystem::Shape, &ParticleShapeModule::enabled))
      .Property("shapeType", Getter<ShapeView>(&ParticleSystem::Shape, &ParticleShapeModule::shape_type),
                Setter<ShapeView>(&ParticleSystem::Shape, &ParticleShapeModule::shape_type))
      .Property("mesh", Getter<ShapeView>(&ParticleSystem::Shape, &ParticleShapeModule::mesh),
                Setter<ShapeView>(&ParticleSystem::Shape, &ParticleShapeModule::mesh))
      .Property("radius", Getter<ShapeView>(&ParticleSystem::Shape, &ParticleShapeModule::radius),
                Setter<ShapeView>(&ParticleSystem::Shape, &ParticleShapeModule::radius));
}

// What Stop does to the particles left.
enum class StopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

void RegisterSystems() {
  scripting::Enum<StopBehavior>("Engine.ParticleSystemStopBehavior")
      .Value("StopEmittingAndClear", StopBehavior::StopEmittingAndClear)
      .Value("StopEmitting", StopBehavior::StopEmitting);
  const auto view = [](auto tag) {
    return [](ParticleSystem& self) { return ModuleView<decltype(tag)>{engine::MakeHandle(&self)}; };
  };
  ComponentClass<ParticleSystem>("Engine.ParticleSystem")
      .Base<engine::Component>()
      .Property("main", view(MainTag{}))
      .Property("emission", view(EmissionTag{}))
      .Property("shape", view(ShapeTag{}))
      .Property("isPlaying", &ParticleSystem::IsPlaying)
      .Property("isPaused", &ParticleSystem::IsPaused)
      .Property("isStopped", &ParticleSystem::IsStopped)
      .Property("isEmitting", &ParticleSystem::IsEmitting)
      .Property("time", &ParticleSystem::Time)
      .Property("particleCount", &ParticleSystem::ParticleCount)
      .Method("Play", [](ParticleSystem& self, bool /*with_children*/) { self.Play(); }, scripting::Defaults(true))
      .Method("Pause", [](ParticleSystem& self, bool /*with_children*/) { self.Pause(); }, scripting::Defaults(true))
      .Method(
          "Stop",
          [](ParticleSystem& self, bool /*with_children*/, StopBehavior behavior) {
            self.Stop(behavior == StopBehavior::StopEmittingAndClear);
          },
          scripting::Defaults(true, StopBehavior::StopEmitting))
      .Method("Clear", [](ParticleSystem& self, bool /*with_children*/) { self.Clear(); }, scripting::Defaults(true))
      .Method("IsAlive", [](const ParticleSystem& self, bool /*with_children*/) { return self.IsAlive(); },
              scripting::Defaults(true));
  ComponentClass<ParticleSystemRenderer>("Engine.ParticleSystemRenderer")
      .Base<engine::Component>()
      .Property("sortingOrder", &ParticleSystemRenderer::SortingOrder, &ParticleSystemRenderer::SetSortingOrder)
      .Property("sortingLayerName", &ParticleSystemRenderer::SortingLayerName,
                [](ParticleSystemRenderer& self, std::string name) { self.SetSortingLayerName(std::move(name)); })
      .Property("sharedMaterial", &ParticleSystemRenderer::SharedMaterial,
                &ParticleSystemRenderer::SetSharedMaterial)
      .Property("material", &ParticleSystemRenderer::SharedMaterial, &ParticleSystemRenderer::SetSharedMaterial);
}

}  // namespace

void RegisterParticles() {
  RegisterCurves();
  RegisterModules();
  RegisterSystems();
}

}  // namespace exports

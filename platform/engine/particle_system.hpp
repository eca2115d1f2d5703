#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/color.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/mesh.hpp"

namespace engine {

enum class CurveMode { Constant = 0, TwoConstants = 3 };

// A value that is one constant, or drawn between two bounds per particle.
struct MinMaxCurve {
  CurveMode mode = CurveMode::Constant;
  float constant = 0.0f;
  float constant_min = 0.0f;
  float constant_max = 0.0f;

  static MinMaxCurve Constant(float value) noexcept { return {CurveMode::Constant, value, value, value}; }
  static MinMaxCurve Range(float min, float max) noexcept { return {CurveMode::TwoConstants, max, min, max}; }
  // The constant, or a value between the bounds.
  float Evaluate() const;
  // The largest value the curve gives.
  float Largest() const noexcept;
};

struct ParticleMainModule {
  float duration = 5.0f;
  bool loop = true;
  float start_delay = 0.0f;
  MinMaxCurve start_lifetime = MinMaxCurve::Constant(5.0f);
  MinMaxCurve start_speed = MinMaxCurve::Constant(5.0f);
  MinMaxCurve start_size = MinMaxCurve::Constant(1.0f);
  Color start_color = Color::White();
  int max_particles = 1000;
  bool play_on_awake = true;
};

struct ParticleEmissionModule {
  bool enabled = true;
  float rate_over_time = 10.0f;  // particles per second
};

enum class ParticleShapeType { Sphere = 0, Hemisphere = 2, Cone = 4, Box = 5, Mesh = 6, Circle = 10, Edge = 12,
                               Rectangle = 18 };

struct ParticleShapeModule {
  bool enabled = true;
  ParticleShapeType shape_type = ParticleShapeType::Cone;
  std::shared_ptr<Mesh> mesh;
  float radius = 1.0f;
};

// Particles as timing data (docs/engine.md, "Particle systems"): the system's
// time runs in the Update phase by the frame's scaled delta while it plays;
// particles are emitted at the emission rate from the start delay until the
// duration has passed (forever while looping) and each lives its start
// lifetime.
class ParticleSystem : public Cloneable<ParticleSystem> {
 public:
  // The most particles alive whatever the particle limit says: each is kept,
  // so a script's limit and rate must not take the host's memory.
  static constexpr int kMostParticles = 100'000;

  ParticleSystem() = default;
  // A clone has the settings, stopped and without particles.
  ParticleSystem(const ParticleSystem& other);
  std::string_view TypeName() const noexcept override { return "ParticleSystem"; }

  ParticleMainModule& Main() noexcept { return main_; }
  const ParticleMainModule& Main() const noexcept { return main_; }
  ParticleEmissionModule& Emission() noexcept { return emission_; }
  const ParticleEmissionModule& Emission() const noexcept { return emission_; }
  ParticleShapeModule& Shape() noexcept { return shape_; }
  const ParticleShapeModule& Shape() const noexcept { return shape_; }

  // From stopped: starts at time 0; from paused: goes on.
  void Play();
  // Holds time and particles as they are.
  void Pause();
  // Ends emission; the particles there live out their lifetimes (aging in the
  // Update phase) unless cleared.
  void Stop(bool clear = false);
  void Clear() noexcept { particles_.clear(); }

  bool IsPlaying() const noexcept { return state_ == State::Playing; }
  bool IsPaused() const noexcept { return state_ == State::Paused; }
  // Not playing or paused, and no particle left.
  bool IsStopped() const noexcept { return state_ == State::Stopped && particles_.empty(); }
  // Playing, between the start delay and the end of the duration (no end
  // while looping), with emission on.
  bool IsEmitting() const noexcept;
  // Playing, paused or with particles left.
  bool IsAlive() const noexcept { return state_ != State::Stopped || !particles_.empty(); }
  // Seconds played since the last Play from stopped.
  float Time() const noexcept { return time_; }
  int ParticleCount() const noexcept { return static_cast<int>(particles_.size()); }
  // The lifetimes of the live particles, oldest first.
  std::vector<float> ParticleLifetimes() const;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  enum class State { Stopped, Playing, Paused };
  struct Particle {
    double age;
    float lifetime;
  };
  void Advance(float seconds);
  // Emits the particles due by the time.
  void Emit(double to_time);
  // The end of emission on the system's time; infinite while looping.
  double EmissionEnd() const noexcept;

  ParticleMainModule main_;
  ParticleEmissionModule emission_;
  ParticleShapeModule shape_;
  State state_ = State::Stopped;
  float time_ = 0.0f;
  double elapsed_ = 0.0;        // the time, exactly
  std::int64_t emitted_ = 0;    // emission slots used since Play from stopped
  std::vector<Particle> particles_;
};

// Draws a particle system's particles.
class ParticleSystemRenderer : public Cloneable<ParticleSystemRenderer> {
 public:
  ParticleSystemRenderer() = default;
  ParticleSystemRenderer(const ParticleSystemRenderer& other) = default;
  std::string_view TypeName() const noexcept override { return "ParticleSystemRenderer"; }

  int SortingOrder() const noexcept { return sorting_order_; }
  void SetSortingOrder(int order) noexcept { sorting_order_ = order; }
  const std::string& SortingLayerName() const noexcept { return sorting_layer_name_; }
  void SetSortingLayerName(std::string name) { sorting_layer_name_ = std::move(name); }
  // Shared: every renderer of the material changes with it.
  const std::shared_ptr<Material>& SharedMaterial() const noexcept { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

 private:
  int sorting_order_ = 0;
  std::string sorting_layer_name_{"Default"};
  std::shared_ptr<Material> material_;
};

}  // namespace engine

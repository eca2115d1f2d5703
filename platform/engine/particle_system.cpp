/*
 * Runs a particle system as a clock plus a list of ages and lifetimes. Update passes the frame's
 * delta to Advance, which ages and removes particles and, while playing, moves the clock on and
 * calls Emit. Emission is counted in numbered slots at fixed times, so the particles due depend on
 * the elapsed time and not on how frames divide it. emitted_ remembers the slots already used and
 * goes back to zero when Play starts from stopped.
 */
#include "platform/engine/particle_system.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/random.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace {

// Emission slots counted in doubles stay far from the int64 range.
constexpr double kMostSlots = 1e15;

}  // namespace

// Each call may draw a new value, so Emit evaluates the lifetime once per particle and stores it.
float MinMaxCurve::Evaluate() const {
  return mode == CurveMode::TwoConstants ? Random::Default().Range(constant_min, constant_max) : constant;
}

float MinMaxCurve::Largest() const noexcept {
  return mode == CurveMode::TwoConstants ? std::max(constant_min, constant_max) : constant;
}

// State, clock, slot count and particles are left to their member initialisers. The shape's mesh
// pointer is copied, so both systems share one mesh.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Cloneable(other), main_(other.main_), emission_(other.emission_), shape_(other.shape_) {}

void ParticleSystem::OnEnable() {
  if (main_.play_on_awake && state_ == State::Stopped) {
    Play();
  }
}

void ParticleSystem::Play() {
  if (state_ == State::Stopped) {
    time_ = 0.0f;
    elapsed_ = 0.0;
    emitted_ = 0;
  }
  state_ = State::Playing;
}

void ParticleSystem::Pause() {
  if (state_ == State::Playing) {
    state_ = State::Paused;
  }
}

void ParticleSystem::Stop(bool clear) {
  state_ = State::Stopped;
  if (clear) {
    Clear();
  }
}

double ParticleSystem::EmissionEnd() const noexcept {
  return main_.loop ? std::numeric_limits<double>::infinity()
                    : static_cast<double>(main_.start_delay) + std::max(0.0f, main_.duration);
}

bool ParticleSystem::IsEmitting() const noexcept {
  return state_ == State::Playing && emission_.enabled && elapsed_ >= main_.start_delay &&
         elapsed_ < EmissionEnd();
}

std::vector<float> ParticleSystem::ParticleLifetimes() const {
  std::vector<float> lifetimes;
  for (const Particle& particle : particles_) {
    lifetimes.push_back(particle.lifetime);
  }
  return lifetimes;
}

void ParticleSystem::Update() {
  // A stopped system still advances, so that its remaining particles can age and expire.
  if (state_ != State::Paused) {
    Advance(GetWorld().GetTime().delta_time);
  }
}

void ParticleSystem::Advance(float seconds) {
  for (Particle& particle : particles_) {
    particle.age += seconds;
  }
  // Runs before Emit, so expired particles free their room in the same frame and new ones, which
  // get their age from their slot, are not aged twice.
  std::erase_if(particles_, [](const Particle& particle) { return particle.age >= particle.lifetime; });
  if (state_ != State::Playing) {
    return;
  }
  elapsed_ += seconds;
  time_ = static_cast<float>(elapsed_);
  Emit(elapsed_);
  if (!main_.loop && elapsed_ >= EmissionEnd() && particles_.empty()) {
    state_ = State::Stopped;
  }
}

void ParticleSystem::Emit(double to_time) {
  double rate = emission_.rate_over_time;
  double delay = main_.start_delay;
  // Written so a delay that is not a number emits nothing (and casts nothing).
  if (!(rate > 0.0) || !std::isfinite(rate) || !(to_time >= delay)) {
    return;
  }
  // Slot k is due at delay + k / rate, before the end of emission.
  double end = EmissionEnd();
  // Slot 0 is due at the delay itself, hence the + 1. With rate 10 and no delay, time 0.25 gives
  // floor(2.5) + 1 = 3 slots, at 0, 0.1 and 0.2. Past an end of 5 it gives ceil(50) = 50, the last
  // at 4.9, as a slot exactly at the end is excluded.
  double due = to_time < end ? std::floor((to_time - delay) * rate) + 1.0 : std::ceil((end - delay) * rate);
  // Clamped before the cast, since converting a double outside the int64 range is undefined.
  auto due_slots = static_cast<std::int64_t>(std::clamp(due, 0.0, kMostSlots));
  if (!emission_.enabled) {
    emitted_ = std::max(emitted_, due_slots);  // slots passed while off are not made up
    return;
  }
  int limit = std::min(main_.max_particles, kMostParticles);
  int room = std::max(0, limit - ParticleCount());
  // Only the newest slots can still be alive or fit.
  std::int64_t first = std::max(emitted_, due_slots - static_cast<std::int64_t>(room));
  for (std::int64_t slot = first; slot < due_slots && ParticleCount() < limit; ++slot) {
    // A slot may have come due between frames, so its particle starts with the time already
    // passed. One that has outlived its lifetime is skipped, yet its slot counts as used.
    double age = to_time - (delay + static_cast<double>(slot) / rate);
    float lifetime = main_.start_lifetime.Evaluate();
    if (age < lifetime) {
      particles_.push_back({age, lifetime});
    }
  }
  // Slots that found no room are used up too, not emitted later. The max keeps the count from
  // falling when a lowered rate makes fewer slots due.
  emitted_ = std::max(emitted_, due_slots);
}

}  // namespace engine

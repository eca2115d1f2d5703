// Particle systems as timing data: emission between the start delay and the
// end of the duration, lifetimes, play, pause and stop.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/particle_system.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"

namespace engine_test {
namespace {

using namespace engine;

// Steps of 1/8 s; particles every 1/4 s from 0.5 s, for one second, living 0.3 s.
class ParticleTest : public ::testing::Test {
 protected:
  // An eighth has an exact binary form, so the summed times carry no rounding error and land
  // precisely on the start delay and the emission slots.
  static constexpr float kStep = 0.125f;

  // A system added to an active object starts playing at once, so it is stopped and cleared before
  // its timing is set. Each test then calls Play itself and counts time from zero.
  ParticleTest() : system(world.CreateGameObject("Sparks").AddComponent<ParticleSystem>()) {
    system.Stop(true);
    ParticleMainModule& main = system.Main();
    main.loop = false;
    main.duration = 1.0f;
    main.start_delay = 0.5f;
    main.start_lifetime = MinMaxCurve::Constant(0.3f);
    system.Emission().rate_over_time = 4.0f;
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) {
      world.Step(kStep);
    }
  }

  // Members are built in this order and destroyed in reverse: the settings guard outlives the
  // world, and the world exists before the system that refers into it.
  test_support::ScopedProcessSettings settings;
  World world;
  ParticleSystem& system;
};

// Slots fall at 0.5, 0.75, 1.0 and 1.25. The duration counts from the end of the delay, so
// emission ends at 1.5 and that slot yields nothing. The particle from 1.25 is 0.25 old then and
// gone at 1.625, which is when the system stops by itself.
TEST_F(ParticleTest, ParticlesAreAliveBetweenTheStartDelayAndTheirLifetime) {
  system.Play();
  struct Case {
    int steps;  // in all, from Play
    int particles;
    bool emitting;
    bool playing;
  };
  const Case cases[] = {
      {3, 0, false, true},   // 0.375: before the start delay
      {4, 1, true, true},    // 0.5: the first particle
      {6, 2, true, true},    // 0.75: the second, the first 0.25 old
      {7, 1, true, true},    // 0.875: the first has lived its 0.3 s
      {8, 2, true, true},    // 1.0
      {12, 1, false, true},  // 1.5: the duration is over, the last particle lives on
      {13, 0, false, false}, // 1.625: nothing left: the system has stopped
  };
  int done = 0;
  for (const Case& c : cases) {
    // The table holds totals since Play, so only the difference to the previous row is stepped.
    Steps(c.steps - done);
    done = c.steps;
    // Time includes the start delay, since it is already 0.375 in the first row.
    EXPECT_FLOAT_EQ(system.Time(), c.steps * kStep);
    EXPECT_EQ(system.ParticleCount(), c.particles) << "at " << system.Time();
    EXPECT_EQ(system.IsEmitting(), c.emitting) << "at " << system.Time();
    EXPECT_EQ(system.IsPlaying(), c.playing) << "at " << system.Time();
  }
  EXPECT_TRUE(system.IsStopped());
}

TEST_F(ParticleTest, PauseHoldsTimeAndParticlesAndPlayGoesOn) {
  system.Play();
  Steps(4);
  system.Pause();
  EXPECT_TRUE(system.IsPaused());
  EXPECT_FALSE(system.IsPlaying());
  // Ten steps are 1.25 s, far more than the 0.3 s lifetime, so a particle that went on ageing
  // during the pause would be gone.
  Steps(10);
  EXPECT_FLOAT_EQ(system.Time(), 0.5f);
  EXPECT_EQ(system.ParticleCount(), 1);
  // Play after Pause resumes at 0.5; only Play from the stopped state starts again at zero.
  system.Play();
  Steps(1);
  EXPECT_FLOAT_EQ(system.Time(), 0.625f);
}

TEST_F(ParticleTest, StopEndsEmissionAndParticlesLiveOutUnlessCleared) {
  // Looping keeps the end of the duration from ending emission, so Stop alone must be the cause.
  system.Main().loop = true;
  system.Play();
  Steps(6);  // 0.75: two particles, 0.25 and 0 old
  system.Stop();
  EXPECT_FALSE(system.IsPlaying());
  EXPECT_FALSE(system.IsEmitting());
  EXPECT_TRUE(system.IsAlive());
  // Stopping has a middle state: neither playing nor stopped while particles remain.
  EXPECT_FALSE(system.IsStopped()) << "particles are left";
  // At 0.875 the first particle is 0.375 old and gone, the second is 0.125 old.
  Steps(1);
  EXPECT_EQ(system.ParticleCount(), 1) << "no new particle at 1.0";
  Steps(2);
  EXPECT_EQ(system.ParticleCount(), 0);
  EXPECT_TRUE(system.IsStopped());

  system.Play();
  EXPECT_FLOAT_EQ(system.Time(), 0.0f) << "Play from stopped starts over";
  Steps(6);
  // The same point in time as before, with two particles, but true removes them at once and skips
  // the middle state.
  system.Stop(true);
  EXPECT_EQ(system.ParticleCount(), 0);
  EXPECT_TRUE(system.IsStopped());
}

TEST_F(ParticleTest, EmissionOffEmitsNothingAndMakesNothingUpWhenOn) {
  system.Main().loop = true;
  system.Emission().enabled = false;
  system.Play();
  // Time reaches 1.0, so the slots at 0.5, 0.75 and 1.0 pass with emission off.
  Steps(8);
  EXPECT_EQ(system.ParticleCount(), 0);
  EXPECT_FALSE(system.IsEmitting());
  system.Emission().enabled = true;
  Steps(1);
  EXPECT_EQ(system.ParticleCount(), 0) << "1.125: the slots passed while off are not made up";
  // 1.25 is the next regular slot, so switching emission back on does not shift the rhythm.
  Steps(1);
  EXPECT_EQ(system.ParticleCount(), 1);
}

TEST_F(ParticleTest, AStartDelayThatIsNotANumberEmitsNothing) {
  system.Main().loop = true;
  // Every ordered comparison with NaN is false, so the time is neither before nor past such a
  // delay. The outcome fixed here is a system that plays but emits nothing.
  system.Main().start_delay = std::nanf("");  // a script's 0/0
  system.Play();
  Steps(8);
  EXPECT_EQ(system.ParticleCount(), 0);
  EXPECT_FALSE(system.IsEmitting());
  EXPECT_TRUE(system.IsPlaying());
}

TEST_F(ParticleTest, ARangeOfLifetimesKeepsItsBoundsAndEachParticleIsWithinThem) {
  system.Main().loop = true;
  system.Main().start_lifetime = MinMaxCurve::Range(2.0f, 4.0f);
  system.Emission().rate_over_time = 40.0f;
  const MinMaxCurve& lifetime = system.Main().start_lifetime;
  EXPECT_EQ(lifetime.mode, CurveMode::TwoConstants);
  EXPECT_FLOAT_EQ(lifetime.constant_min, 2.0f);
  EXPECT_FLOAT_EQ(lifetime.constant_max, 4.0f);
  EXPECT_FLOAT_EQ(lifetime.Largest(), 4.0f);
  system.Play();
  Steps(12);
  // Makes sure the loop below has enough lifetimes to look at. With 40 particles a second from 0.5
  // to 1.5 and none living less than 2 s, there is room for many more than 10.
  ASSERT_GT(system.ParticleCount(), 10);
  for (float each : system.ParticleLifetimes()) {
    EXPECT_GE(each, 2.0f);
    EXPECT_LE(each, 4.0f);
  }
}

TEST_F(ParticleTest, TheParticleCountStaysWithinTheMaximum) {
  system.Main().loop = true;
  system.Main().start_lifetime = MinMaxCurve::Constant(100.0f);
  system.Main().max_particles = 5;
  // One step of 0.125 s makes 125 million particles due, so the count must be cut off rather than
  // worked through. The long lifetime keeps any from dying during the test.
  system.Emission().rate_over_time = 1e9f;
  system.Play();
  Steps(6);
  EXPECT_EQ(system.ParticleCount(), 5);
  Steps(1);
  EXPECT_EQ(system.ParticleCount(), 5);

  system.Main().max_particles = 2'000'000'000;  // a script's limit: bounded by the host's
  Steps(1);
  // The limit set in the main module applies only up to kMostParticles, and one step is enough to
  // fill the system to that bound.
  EXPECT_EQ(system.ParticleCount(), ParticleSystem::kMostParticles);
}

TEST(ParticlePlayOnAwakeTest, ASystemPlaysWhenEnabledUnlessToldNotTo) {
  test_support::ScopedProcessSettings settings;
  World world;
  EXPECT_TRUE(world.CreateGameObject("A").AddComponent<ParticleSystem>().IsPlaying());
  GameObject& object = world.CreateGameObject("B");
  // While the object is inactive the new component does not start, which leaves time to clear
  // play_on_awake. On an active object it would already be playing, as the first check shows.
  object.SetActive(false);
  auto& quiet = object.AddComponent<ParticleSystem>();
  quiet.Main().play_on_awake = false;
  object.SetActive(true);
  EXPECT_FALSE(quiet.IsPlaying());
  EXPECT_TRUE(quiet.IsStopped());
}

}  // namespace
}  // namespace engine_test

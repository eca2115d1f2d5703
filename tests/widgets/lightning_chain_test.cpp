// The lightning chain: the template and line sizes for any vertex count,
// the side axes, coincident end points, an even chain without noise, a
// repeatable seed, end points that follow a moving object, and the noise.

#include "widgets/lightning_chain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/particle_system.hpp"
#include "platform/engine/world.hpp"
#include "tests/platform/engine/ui_test_support.hpp"
#include "widgets/lightning_noise.hpp"

namespace brem_test {
namespace {

using Brem::LightningChain;
using engine::Vector3;
using engine_test::ExpectNear;

// Builds chains in a bare world, with no canvas or camera. Most tests call Draw with a time of
// their own, which makes the shape repeatable; the one about moving objects steps the world
// instead. Results are read in two places: the line renderer, which holds world positions, and the
// line mesh, which holds positions local to the object.
class LightningChainTest : public testing::Test {
 protected:
  // The line renderer is added before the chain that draws into it. Both end points are relative
  // to the object, so moving the object moves the whole chain.
  LightningChain& Chain(const char* name, Vector3 emitter, Vector3 receiver) {
    engine::GameObject& object = world.CreateGameObject(name);
    object.AddComponent<engine::LineRenderer>();
    auto& chain = object.AddComponent<LightningChain>();
    chain._emitterPosition = emitter;
    chain._receiverPosition = receiver;
    return chain;
  }
  static const std::vector<Vector3>& Line(const LightningChain& chain) {
    return chain.GetGameObject().GetComponent<engine::LineRenderer>()->GetPositions();
  }

  // Declared before the world, so the settings are in place when the world is built and are
  // restored only after it is gone.
  test_support::ScopedProcessSettings settings;
  engine::World world;
};

TEST_F(LightningChainTest, AnyVertexCountGivesALineAsLongAsTheTemplate) {
  struct Case {
    int count;
    std::size_t vertices;
  };
  // A line needs two ends, so counts of 0 and 1 are raised to 2, and larger counts are used as
  // they are.
  for (const Case& c : std::vector<Case>{{0, 2}, {1, 2}, {2, 2}, {20, 20}}) {
    SCOPED_TRACE(c.count);
    auto& chain = Chain("Chain", {0, 0, 0}, {4, 0, 0});
    chain.SetLineVertexCount(c.count);
    chain.Draw(0.5f);
    EXPECT_EQ(chain.Template().size(), c.vertices);
    EXPECT_EQ(Line(chain).size(), c.vertices);
    EXPECT_EQ(chain.GetLineMesh()->VertexCount(), static_cast<int>(c.vertices));
    // The last template vertex is the same for every count, so the chain reaches its receiver
    // however finely it is divided.
    ExpectNear(chain.Template().back(), {1, 1, 0});
    if (c.vertices == 2) {
      EXPECT_EQ(chain.GetLineMesh()->GetIndices(0), (std::vector<int>{0, 1}));
    }
  }
}

TEST_F(LightningChainTest, ALaterCountRebuildsTheTemplate) {
  auto& chain = Chain("Chain", {0, 0, 0}, {4, 0, 0});
  // Draws once with the default count first, so that the later counts have an existing template to
  // replace.
  chain.Draw(0.1f);
  chain.SetLineVertexCount(1);
  chain.Draw(0.2f);
  EXPECT_EQ(chain.Template().size(), 2u);
  EXPECT_EQ(Line(chain).size(), 2u);
  chain.SetLineVertexCount(5);
  chain.Draw(0.3f);
  EXPECT_EQ(Line(chain).size(), 5u);
  // The indices are pairs, one per segment: five vertices give four segments and eight indices.
  // Indices left over from a longer line would point past the vertices.
  EXPECT_EQ(chain.GetLineMesh()->GetIndices(0), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4}));
}

TEST_F(LightningChainTest, SideAxesComeFromXForAVerticalChainAndFromYOtherwise) {
  struct Case {
    Vector3 receiver;
    Vector3 axis1;
  };
  // Crossing the direction with a fixed axis gives a side axis, but it would be zero if the two
  // were parallel. The vertical chain therefore crosses with x, which gives (0, 0, -1), and the
  // other crosses with y, which gives (0, 0, 1).
  const std::vector<Case> cases = {
      {{0, 5, 0}, Vector3::Cross({0, 1, 0}, {1, 0, 0})},
      {{5, 0, 0}, Vector3::Cross({1, 0, 0}, {0, 1, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.receiver);
    auto& chain = Chain("Chain", {0, 0, 0}, c.receiver);
    // Computes the distance and the axes without drawing, so no line is needed here.
    chain.RefreshData();
    EXPECT_FLOAT_EQ(chain._Distance, 5.0f);
    ExpectNear(chain._Axis0, c.receiver / 5.0f);
    ExpectNear(chain._Axis1, c.axis1);
    ExpectNear(chain._Axis2, Vector3::Cross(chain._Axis0, c.axis1));
  }
}

TEST_F(LightningChainTest, CoincidentEndPointsPutEveryVertexOnTheEmitter) {
  // The distance is zero, so there is no direction to normalise. The axes must come out as zero
  // vectors; a division by the length would spread NaN into every vertex.
  auto& chain = Chain("Chain", {1, 2, 3}, {1, 2, 3});
  chain.GetGameObject().GetTransform().SetPosition({10, 0, 0});
  chain.Draw(1.7f);
  ExpectNear(chain._Axis0, {});
  ExpectNear(chain._Axis1, {});
  ExpectNear(chain._Axis2, {});
  for (const Vector3& position : Line(chain)) {
    // World position: the object's (10, 0, 0) plus the end point (1, 2, 3). The mesh below keeps
    // the local (1, 2, 3).
    ExpectNear(position, {11, 2, 3});
  }
  for (const Vector3& local : chain.GetLineMesh()->Vertices()) {
    ExpectNear(local, {1, 2, 3});
  }
}

TEST_F(LightningChainTest, AFullBoltWithoutNoiseIsAnEvenChain) {
  auto& chain = Chain("Chain", {0, 0, 0}, {9, 0, 0});
  // Ten vertices make nine segments over nine units, so vertex i lies exactly at x = i.
  chain.SetLineVertexCount(10);
  chain.SetnoiseAmplitude(0.0f);
  chain.SetlengthRandomness(0.0f);
  // With noise and length randomness at zero the time has no influence left, so all three draws
  // must agree.
  for (float time : {0.0f, 0.37f, 5.2f}) {
    chain.Draw(time);
    const auto& line = Line(chain);
    ASSERT_EQ(line.size(), 10u);
    for (std::size_t i = 0; i < line.size(); ++i) {
      ExpectNear(line[i], {static_cast<float>(i), 0, 0});
    }
  }
}

TEST_F(LightningChainTest, TheSameSeedRepeatsAndAnotherDiffers) {
  auto& first = Chain("First", {0, 0, 0}, {6, 0, 0});
  auto& again = Chain("Again", {0, 0, 0}, {6, 0, 0});
  auto& other = Chain("Other", {0, 0, 0}, {6, 0, 0});
  for (auto* chain : {&first, &again}) {
    // The chains share end points and draw time, so the seed is all that can make their lines
    // differ.
    chain->SetRandomSeed(7);
  }
  other.SetRandomSeed(8);
  for (auto* chain : {&first, &again, &other}) {
    chain->Draw(2.25f);
  }
  EXPECT_EQ(Line(first), Line(again));
  EXPECT_NE(Line(first), Line(other));
}

TEST_F(LightningChainTest, EndPointsFollowAMovingObjectEveryFrame) {
  auto& chain = Chain("Chain", {0, 0, 0}, {2, 0, 0});
  // Even with a throttle of 0.25, a single step of 0.1 is enough for the end points to follow.
  chain.Setthrottle(0.25f);
  EXPECT_EQ(chain.throttle(), 0.25f);
  world.Step(0.1f);
  ExpectNear(chain._Point1, {2, 0, 0});
  chain.GetGameObject().GetTransform().SetPosition({0, 3, 0});
  world.Step(0.1f);
  EXPECT_TRUE(chain.LightingDirty());
  // The new object position plus each local end point: (0, 3, 0) + (0, 0, 0) here, and + (2, 0, 0)
  // for the receiver.
  ExpectNear(chain._Point0, {0, 3, 0});
  ExpectNear(chain._Point1, {2, 3, 0});
}

TEST_F(LightningChainTest, ParticleSystemsEmitFromTheLineMesh) {
  auto& chain = Chain("Chain", {0, 0, 0}, {2, 0, 0});
  engine::GameObject& sparks = world.CreateGameObject("Sparks", &chain.GetGameObject().GetTransform());
  // The particle system sits on a child and is added after the chain, and one Draw must still find
  // it.
  auto& particles = sparks.AddComponent<engine::ParticleSystem>();
  chain.Draw(0.0f);
  EXPECT_EQ(particles.Shape().shape_type, engine::ParticleShapeType::Mesh);
  // Compares the mesh object itself, not its contents, so later changes to the line reach the
  // particles without a copy.
  EXPECT_EQ(particles.Shape().mesh, chain.GetLineMesh());
}

TEST(LightningNoise, RandomAndNoiseFunctions) {
  using namespace Brem::lightning;
  EXPECT_FLOAT_EQ(Frac(2.75f), 0.75f);
  // Frac cuts towards zero and keeps the sign; taking the floor instead would give 0.75.
  EXPECT_FLOAT_EQ(Frac(-1.25f), -0.25f);
  EXPECT_FLOAT_EQ(NRand01(0.0f, 0.0f), 0.0f);
  // The same random value stretched from 0 to 1 onto -1 to 1, so 0 becomes -1.
  EXPECT_FLOAT_EQ(NRand11(0.0f, 0.0f), -1.0f);
  // The inputs are weighted before the sine: 1 * 12.9898 + 2 * 78.233, and the second product is
  // 156.466.
  EXPECT_FLOAT_EQ(NRand01(1.0f, 2.0f), Frac(std::sin(12.9898f + 156.466f) * 43758.547f));
  float lowest = 0.0f;
  float highest = 0.0f;
  for (int x = -40; x <= 40; ++x) {
    for (int y = -40; y <= 40; ++y) {
      const float n = SNoise({x * 0.137f, y * 0.291f});
      lowest = std::fmin(lowest, n);
      highest = std::fmax(highest, n);
    }
  }
  // The first two checks bound the noise, with 0.01 to spare. The next two make sure it really
  // swings, since a constant zero would pass the bounds.
  EXPECT_GE(lowest, -1.01f);
  EXPECT_LE(highest, 1.01f);
  EXPECT_LT(lowest, -0.5f);
  EXPECT_GT(highest, 0.5f);
  // The noise is zero on the lattice's corners and continuous between.
  EXPECT_NEAR(SNoise({0, 0}), 0.0f, 1e-6f);
  // A shift of 0.0001 may change the noise by no more than 0.001, so a jump between the two points
  // would show.
  EXPECT_NEAR(SNoise({0.3f, 0.2f}), SNoise({0.3001f, 0.2f}), 1e-3f);
}

}  // namespace
}  // namespace brem_test

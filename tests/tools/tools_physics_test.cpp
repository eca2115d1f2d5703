// The 2D physics queries of Tools in the current world (each argument read
// the way the scripts' calls mean it), particle effect scaling and render
// settings, collider centres and skeletal-animation events.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/particle_system.hpp"
#include "platform/engine/physics3d.hpp"
#include "platform/engine/report.hpp"
#include "platform/engine/shader.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

using Brem::Tools;
using engine::Vector2;
using engine::Vector3;

// Each test gets its own world, filled through the two helpers. The settings member comes before
// the world, so it is built first and destroyed last.
class ToolsPhysicsTest : public ::testing::Test {
 protected:
  engine::GameObject& Make(const std::string& name, engine::GameObject* parent = nullptr) {
    return world.CreateGameObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
  }
  // A 2 x 2 box centred at (x, 0).
  engine::BoxCollider2D& Box(float x) {
    // The cast drops the fraction, so boxes at 0.01 and 0.02 are both named Box0. Tests must hold
    // on to the returned reference instead of finding a box by name.
    auto& box = Make("Box" + std::to_string(static_cast<int>(x))).AddComponent<engine::BoxCollider2D>();
    box.SetSize({2, 2});
    box.GetTransform().SetPosition({x, 0, 0});
    return box;
  }

  test_support::ScopedProcessSettings settings;
  engine::World world;
};

TEST_F(ToolsPhysicsTest, PhysicsQueriesReadTheirArgumentsAsTheScriptsMeanThem) {
  // The near box covers x from 4 to 6 and the far one 19 to 21. Only the far box is on layer 2, so
  // the mask 1 << 2 looks past the near one.
  auto& near = Box(5);
  auto& far = Box(20);
  far.GetGameObject().SetLayer(2);

  // (dx, dy) is the end point: a delta of (6, 0) from (3, 0) would reach the box.
  std::vector<float> heard;
  const auto note = [&heard](const engine::RaycastHit2D& hit) { heard.push_back(hit.point.x); };
  // The near surface is at x = 4: an end at 3.9 stops short of it and one at 4.5 crosses it.
  EXPECT_FALSE(Tools::Physics2DLinecast(3, 0, 3.9f, 0, -1, note));
  EXPECT_TRUE(Tools::Physics2DLinecast(3, 0, 4.5f, 0, -1, note));
  // A null callback is allowed and the hit is still reported by the result, so the list below
  // holds only the hit of the previous call.
  EXPECT_TRUE(Tools::Physics2DLinecast(3, 0, 30, 0, 1 << 2, nullptr));
  EXPECT_EQ(heard, std::vector<float>{4.0f});

  // The ray's x and y, however far; its z is ignored.
  const engine::Ray ray{{0, 0, -50}, Vector3(1, 0, 1).Normalized()};
  EXPECT_EQ(Tools::Physics2DRaycast(ray, 1 << 2).Collider(), &far);
  EXPECT_EQ(Tools::Physics2DRaycast({{0, 0, 0}, {1, 0, 0}}).Collider(), &near);

  // The "half extents" are the full size: a box of 2 x 2 stops 1 short of the surface.
  const auto swept = Tools::Physics2DBoxCast({0, 0}, {2, 2}, {1, 0}, 100, -1);
  EXPECT_EQ(swept.Collider(), &near);
  EXPECT_FLOAT_EQ(swept.distance, 3.0f);
  EXPECT_EQ(Tools::Physics2DBoxCast({0, 0}, {2, 2}, {1, 0}, 2.9f, -1).Collider(), nullptr);

  // A full width of 1 centred at 3.5 ends at 4 and touches, while centred at 3.4 it ends at 3.9
  // and misses. Read as half extents, the second box would reach 4.4 and hit. The z of 99 has no
  // effect.
  EXPECT_EQ(Tools::Physics2DOverlapBox({3.5f, 0, 99}, {1, 1, 0}, -1), &near);
  EXPECT_EQ(Tools::Physics2DOverlapBox({3.4f, 0, 0}, {1, 1, 0}, -1), nullptr);
}

TEST_F(ToolsPhysicsTest, OverlapBoxAllFillsTheSharedHundredSlots) {
  // The left edges run from -1 to 0.19 and the query covers -0.5 to 0.5, so all 120 boxes overlap
  // it and the answer is cut at 100.
  for (int i = 0; i < 120; ++i) {
    Box(0.01f * static_cast<float>(i));
  }
  std::shared_ptr<std::vector<engine::Handle<engine::Collider2D>>> out;
  EXPECT_EQ(Tools::Physics2DOverlapBoxAll({0, 0, 0}, {1, 1, 1}, -1, out), 100);
  // This compares pointers: the caller receives the shared list itself, not a copy, so a later
  // query overwrites the results of an earlier one.
  EXPECT_EQ(out, Tools::sCollider2Ds);
  ASSERT_EQ(out->size(), 100u);
  engine::Collider2D* last = (*out)[99].Get();
  ASSERT_NE(last, nullptr);

  // A smaller answer leaves the later slots as they were; a destroyed collider reads as none.
  EXPECT_EQ(Tools::Physics2DOverlapBoxAll({-1.5f, 0, 0}, {1, 1, 1}, -1, out), 1);
  EXPECT_EQ((*out)[99].Get(), last);
  world.DestroyImmediate(last->GetGameObject());
  EXPECT_EQ((*out)[99].Get(), nullptr);

  // Scripts see the slots as a list they can empty or extend: the next query
  // still has its 100 slots, no more.
  out->clear();
  EXPECT_EQ(Tools::Physics2DOverlapBoxAll({0, 0, 0}, {1, 1, 1}, -1, out), 100);
  out->resize(150);
  EXPECT_EQ(Tools::Physics2DOverlapBoxAll({0, 0, 0}, {1, 1, 1}, -1, out), 100);
  EXPECT_EQ(out->size(), 100u);
}

TEST_F(ToolsPhysicsTest, ParticleScalingTakesEachSystemOrTheObject) {
  auto& plain = Make("Plain");
  plain.GetTransform().SetLocalScale({2, 3, 4});
  // With no particle system in the hierarchy the factor replaces the object's own scale, so (2, 3,
  // 4) becomes 0.5 on each axis.
  Tools::ScaleParticleSystem(plain, 0.5f);
  EXPECT_EQ(plain.GetTransform().LocalScale(), Vector3(0.5f, 0.5f, 0.5f));

  auto& effect = Make("Effect");
  auto& spark = Make("Spark", &effect);
  auto& smoke = Make("Smoke", &spark);
  spark.AddComponent<engine::ParticleSystem>();
  smoke.AddComponent<engine::ParticleSystem>();
  smoke.GetTransform().SetLocalScale({2, 2, 2});
  smoke.SetActive(false);  // inactive systems count too
  Tools::ScaleParticleSystem(effect, 3.0f);
  // Once systems exist, the object itself is left alone and each system's local scale is
  // multiplied: 1 becomes 3 and 2 becomes 6. Since Smoke sits under Spark, its overall scale
  // compounds to 18.
  EXPECT_EQ(effect.GetTransform().LocalScale(), Vector3::One());
  EXPECT_EQ(spark.GetTransform().LocalScale(), Vector3(3, 3, 3));
  EXPECT_EQ(smoke.GetTransform().LocalScale(), Vector3(6, 6, 6));
}

TEST_F(ToolsPhysicsTest, ParticleRenderSettingsReachTheWholeHierarchy) {
  auto& effect = Make("Effect");
  auto& group = Make("Group", &effect);
  auto& deep = Make("Deep", &group);
  auto material = std::make_shared<engine::Material>(engine::Shader::Ensure("Particles"));
  auto& renderer = deep.AddComponent<engine::ParticleSystemRenderer>();
  renderer.SetSharedMaterial(material);
  // A child without a renderer has to be passed over without trouble.
  Make("Plain", &effect);

  EXPECT_FALSE(
      Tools::SetParticleSystemRenderSortOrder(effect.GetTransform(), 12));  // only a grandchild has one
  EXPECT_EQ(renderer.SortingOrder(), 12);
  Tools::SetParticleSystemRenderQueue(effect.GetTransform());
  EXPECT_EQ(material->RenderQueue(), 3900);
  // The sort order reached the renderer in the first call too. The result turns true only now that
  // a direct child has a renderer of its own.
  group.AddComponent<engine::ParticleSystemRenderer>();
  EXPECT_TRUE(Tools::SetParticleSystemRenderSortOrder(effect.GetTransform(), 5));
}

// With the objects at z = 10 and the argument 4, each enabled centre becomes (4 - 10) - z: 3 goes
// to -9 and -1 goes to -5. Applying it again gives -6 + 9 = 3, the starting value. x and y stay as
// they were, and a disabled collider is skipped.
TEST_F(ToolsPhysicsTest, ColliderCentresMirrorTheirDepthAndComeBackWhenRepeated) {
  auto& root = Make("Root");
  root.GetTransform().SetPosition({0, 0, 10});
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.SetCenter({1, 2, 3});
  auto& child = Make("Child", &root);
  auto& sphere = child.AddComponent<engine::SphereCollider>();
  sphere.SetCenter({0, 0, -1});
  auto& off = root.AddComponent<engine::SphereCollider>();
  off.SetEnabled(false);

  Tools::AdjustCollidersCenterZ(root, 4);
  EXPECT_EQ(box.Center(), Vector3(1, 2, -9));
  EXPECT_EQ(sphere.Center(), Vector3(0, 0, -5));
  EXPECT_EQ(off.Center(), Vector3::Zero());
  Tools::AdjustCollidersCenterZ(root, 4);
  EXPECT_EQ(box.Center(), Vector3(1, 2, 3));
  EXPECT_EQ(sphere.Center(), Vector3(0, 0, -1));
}

TEST(ToolsSkeletonTest, AnimationStateEventsAreAddedAndRemovedByName) {
  engine::AnimationState state(std::make_shared<engine::SkeletonData>(
      "hero", std::map<std::string, float, std::less<>>{{"idle", 1}, {"run", 1}}));
  std::vector<std::string> heard;
  const engine::TrackEntryDelegate note(
      [&heard](std::shared_ptr<engine::TrackEntry> entry) { heard.push_back(entry->AnimationName); }, &heard);
  // All six events share one callback that records only the animation name, so the checks below
  // rely on how many entries arrive and whose they are.
  for (const char* name : {"Start", "Interrupt", "End", "Dispose", "Complete", "Begin"}) {
    Tools::SetAnimationStateEvent(state, name, note, true);
  }
  state.SetAnimation(0, "idle", false);
  // The animation lasts 1 second and does not loop, so this single update completes it.
  state.Update(1.0f);
  EXPECT_EQ(heard, (std::vector<std::string>{"idle", "idle"}));  // Start, Complete
  // Without these removals, setting "run" would also record the end of "idle" and the start of
  // "run". The same delegate object is passed as when it was added.
  Tools::SetAnimationStateEvent(state, "Start", note, false);
  Tools::SetAnimationStateEvent(state, "End", note, false);
  heard.clear();
  state.SetAnimation(0, "run", false);
  EXPECT_EQ(heard, (std::vector<std::string>{"idle", "idle"}));  // Interrupt, Dispose
}

TEST(ToolsSkeletonTest, ANoneCallbackAddsNothing) {
  std::vector<std::string> reports;
  engine::SetReporter(
      [&reports](engine::Severity, std::string_view message) { reports.emplace_back(message); });
  engine::AnimationState state(
      std::make_shared<engine::SkeletonData>("hero", std::map<std::string, float, std::less<>>{{"idle", 1}}));
  Tools::SetAnimationStateEvent(state, "Start", engine::TrackEntryDelegate(), true);
  state.SetAnimation(0, "idle", false);
  // The reporter refers to a local vector, so it has to be removed before that vector goes out of
  // scope.
  engine::SetReporter(nullptr);
  EXPECT_EQ(reports, std::vector<std::string>{});
}

}  // namespace
}  // namespace brem_test

// Colliders, animators and skeletons in templates and in scripts.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/engine/animator.hpp"
#include "platform/engine/physics2d.hpp"
#include "platform/engine/physics3d.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/skeleton_animation.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {

using namespace engine;

// Checks physics and animation components from two directions. The first test loads this JSON
// template, instantiates it in the host's world and reads the components back from C++ and then
// from Lua. The template refers to its controller and skeleton by name, so a resolver has to
// supply the objects during loading. A single world step before the script runs produces the times
// it reads. The second test starts from an empty object and builds everything in Lua.
constexpr const char* kCrate = R"({
  "version": 1,
  "root": {"name": "Crate", "components": [
      {"type": "Engine.BoxCollider2D", "properties": {"size": [2, 3], "offset": [0, 1], "isTrigger": true}},
      {"type": "Engine.SphereCollider", "properties": {"center": [0, 0, 2], "radius": 4}},
      {"type": "Engine.Animator", "properties": {"speed": 2, "runtimeAnimatorController": {"asset": "Crate"}}},
      {"type": "Engine.SkeletonAnimation", "properties": {"skeletonDataAsset": {"asset": "Crate"},
                                                           "AnimationName": "spin", "loop": true}}]}
})";

TEST(MotionTest, TemplatesHoldCollidersAnimatorsAndSkeletons) {
  ExportsHost host;
  // One layer, Base, with one state, Closed. The script later looks for the state both by the hash
  // of its short name and as "Base.Closed".
  auto controller = std::make_shared<RuntimeAnimatorController>(
      "Crate", std::vector<AnimatorControllerLayer>{{"Base", {{"Closed"}}, "", {}}},
      std::vector<AnimatorControllerParameter>{});
  // The key has to match the AnimationName in the template.
  auto skeleton =
      std::make_shared<SkeletonData>("Crate", std::map<std::string, float, std::less<>>{{"spin", 1}});
  TemplateResolvers resolvers;
  // Picks the asset by kind alone and ignores the name, which is enough with one asset of each
  // kind. It captures the two pointers by reference, so it may only be called while this test's
  // locals exist.
  resolvers.asset = [&](std::string_view kind, std::string_view) -> std::shared_ptr<Object> {
    if (kind == "RuntimeAnimatorController") {
      return controller;
    }
    return kind == "SkeletonData" ? skeleton : nullptr;
  };
  // The script finds the object as "Crate", the root's name in the JSON, not by the "crate" given
  // to Load.
  GameObject& crate = SceneTemplate::Load("crate", kCrate, resolvers).Instantiate(host.World());
  const auto& box = *crate.GetComponent<BoxCollider2D>();
  EXPECT_EQ(box.Size(), Vector2(2, 3));
  EXPECT_EQ(box.Offset(), Vector2(0, 1));
  EXPECT_TRUE(box.IsTrigger());
  EXPECT_EQ(crate.GetComponent<SphereCollider>()->Center(), Vector3(0, 0, 2));
  // Compares pointers: the animator must hold the very controller the resolver returned, not a
  // copy.
  EXPECT_EQ(crate.GetComponent<Animator>()->Controller(), controller);
  EXPECT_FLOAT_EQ(crate.GetComponent<Animator>()->Speed(), 2.0f);
  // The animator runs at speed 2, so a step of 0.25 brings its normalized time to 0.25 * 2 = 0.5.
  // The skeleton's track doesn't share that speed and reads 0.25.
  host.World().Step(0.25f);
  EXPECT_EQ(crate.GetComponent<SkeletonAnimation>()->GetAnimationState().GetCurrent(0)->AnimationName,
            "spin");

  // Asks for the base type Collider2D and still reads size, so the lookup must match derived types
  // and return the box with its own properties.
  scripting::LuaResults results = host.Run(R"(
    local crate = Engine.GameObject.Find("Crate")
    local animator = crate:GetComponent(Engine.Animator)
    local info = animator:GetCurrentAnimatorStateInfo(0)
    local collider = crate:GetComponent(Engine.Collider2D)
    local entry = crate:GetComponent(Engine.SkeletonAnimation).AnimationState:GetCurrent(0)
    return info.shortNameHash == Engine.Animator.StringToHash("Closed"), info:IsName("Base.Closed"),
           info.normalizedTime, collider.size.y, entry.AnimationName, entry.TrackTime
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_TRUE(results[1].ToBoolean());
  EXPECT_FLOAT_EQ(results[2].As<float>(), 0.5f);
  EXPECT_FLOAT_EQ(results[3].As<float>(), 3.0f);
  EXPECT_EQ(results[4].As<std::string>(), "spin");
  EXPECT_FLOAT_EQ(results[5].As<float>(), 0.25f);
}

// No step runs between the writes and the reads: a position set on the body has to show in the
// transform at once. The last result needs a lookup by base type to compare equal to the circle
// first returned by AddComponent.
TEST(MotionTest, ScriptsSetBodiesAndColliders) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local object = Engine.GameObject("Ball")
    local body = object:AddComponent(Engine.Rigidbody)
    body.position = Engine.Vector3(1, 2, 3)
    local circle = object:AddComponent(Engine.CircleCollider2D)
    circle.radius = 2
    return object.transform.position.z, circle.radius, object:GetComponent(Engine.Collider2D) == circle
  )");
  EXPECT_FLOAT_EQ(results[0].As<float>(), 3.0f);
  EXPECT_FLOAT_EQ(results[1].As<float>(), 2.0f);
  EXPECT_TRUE(results[2].ToBoolean());
}

}  // namespace
}  // namespace exports_test

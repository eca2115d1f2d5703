// Every widget reaches templates through the component-type registry and
// scripts through the binding.

#include "widgets/lua_exports.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/component_types.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/shader.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"
#include "tests/support/script_host.hpp"
#include "widgets/blur_shader.hpp"
#include "widgets/lightning_chain.hpp"
#include "widgets/outline_script.hpp"

namespace brem_test {
namespace {

TEST(WidgetsExports, ComponentsAreRegisteredAndShadersExist) {
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  for (const char* name : {"Brem.GuideMask", "Brem.OutlineScript", "Brem.LightningChain", "Brem.BlurEffect",
                           "Brem.ReplaceMaterial", "Brem.SpriteAtlasLoader"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(engine::ComponentTypes::Find(name), nullptr);
    EXPECT_TRUE(host.Eval<bool>(std::string("return ") + name + " ~= nil"));
  }
  EXPECT_NE(engine::Shader::Find(Brem::OutlineScript::kShaderName), nullptr);
  EXPECT_NE(engine::Shader::Find(Brem::kBlurShaderName), nullptr);
}

TEST(WidgetsExports, ScriptsSetTheLightningProperties) {
  test_support::ScopedProcessSettings settings;
  engine::World world;
  auto& chain = world.CreateGameObject("Bolt").AddComponent<Brem::LightningChain>();
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  host.Env().SetGlobal("bolt", &chain);
  EXPECT_EQ(host.Eval<int>(R"lua(
    bolt.LineVertexCount = 1
    bolt.RandomSeed = 3
    bolt._receiverPosition = Engine.Vector3(0, 4, 0)
    bolt:RefreshData()
    return bolt.LineVertexCount + bolt.RandomSeed)lua"),
            4);
  EXPECT_FLOAT_EQ(chain._Distance, 4.0f);
  // The derived values reach scripts, read-only.
  EXPECT_FLOAT_EQ(host.Eval<float>("return bolt._Distance + bolt._Axis0.y + bolt._Point1.y + bolt._Seed"), 12.0f);
  EXPECT_FALSE(host.Eval<bool>("return (pcall(function() bolt._Distance = 1 end))"));
  EXPECT_FLOAT_EQ(chain._Distance, 4.0f);
  // A count past the line's limit is a script error and leaves the count as it was.
  EXPECT_FALSE(host.Eval<bool>("return (pcall(function() bolt.LineVertexCount = 2147483647 end))"));
  EXPECT_EQ(chain.LineVertexCount(), 1);
  chain.Draw(0.5f);
  EXPECT_EQ(chain.Template().size(), 2u);
}

TEST(WidgetsExports, ScriptsReadAndWriteTheWaitFields) {
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  EXPECT_EQ(host.Eval<int>(R"lua(
    local done = Brem.WaitForAnimationDone(nil, 7, 2)
    local state = Brem.WaitForAnimatorState(nil, 5)
    state.layer = 3
    assert(done.animator == nil and not done.animationStarted and done.lastTime == 0)
    return done.layer + done.stateNameHash + state.stateHash + state.layer)lua"),
            17);
}

}  // namespace
}  // namespace brem_test

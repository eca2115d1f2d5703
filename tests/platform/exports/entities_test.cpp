// The entity manager from Lua: shows by a registered logic type, the members
// scripts reach on an entity, attach, hide and the show events.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/engine/component_types.hpp"
#include "platform/framework/entity_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/loose_asset_source.hpp"
#include "platform/framework/resource_component.hpp"
#include "tests/platform/exports/exports_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace exports_test {
namespace {

// A concrete logic type for ShowEntity to create, with no behaviour of its own. TypeName differs
// from the registered name, and scripts get the registered one, Test.ScriptedEntity, from
// EntityLogicTypeName.
class ScriptedEntity final : public framework::EntityLogic {
 public:
  std::string_view TypeName() const noexcept override { return "ScriptedEntity"; }
};

TEST(EntityExportsTest, ScriptsShowEntitiesAndReachTheirMembers) {
  ExportsHost host;
  static std::once_flag once;
  // The registry is static and outlives the host, so a repeated run of this test in one process
  // must not register the type again.
  std::call_once(once, [] {
    engine::ComponentTypes::Register<ScriptedEntity>("Test.ScriptedEntity").Base<framework::EntityLogic>();
  });
  test_support::TempFolder project;
  // Hero has a child named Hand for the sword to be attached to. Gone.prefab is never written, so
  // showing it fails.
  project.Write("Entities/Hero.prefab",
                R"({"version": 1, "root": {"name": "Hero", "children": [{"name": "Hand"}]}})");
  project.Write("Entities/Sword.prefab", R"({"version": 1, "root": {"name": "Sword"}})");
  framework::GameEntry::GetComponent<framework::ResourceComponent>()->SetAssetSource(
      std::make_shared<framework::LooseAssetSource>(project.Path()));
  // The handlers are subscribed before the first show, so no outcome can slip past them. The first
  // show passes 0 only to reach the user data after it; the second leaves both out, and its user
  // data arrives as nil. The globals entities and seen serve the later chunks.
  host.Run(R"(
    entities = Framework.GameEntry.GetComponent(Framework.EntityComponent)
    local events = Framework.GameEntry.GetComponent(Framework.EventComponent)
    seen = {}
    events:Subscribe(Framework.ShowEntitySuccessEventArgs.EventId, function(_, e)
      seen[#seen + 1] = "shown " .. e.EntityId .. " " .. e.Entity.Name .. " " .. tostring(e.UserData)
    end)
    events:Subscribe(Framework.ShowEntityFailureEventArgs.EventId, function(_, e)
      seen[#seen + 1] = "failed " .. e.EntityId .. " " .. e.EntityAssetName
    end)
    entities:AddEntityGroup("Actors", 2, 5)
    entities:ShowEntity(-1, "Test.ScriptedEntity", "Entities/Hero.prefab", "Actors", 0, "hi")
    entities:ShowEntity(-2, "Test.ScriptedEntity", "Entities/Sword.prefab", "Actors")
    entities:ShowEntity(-3, "Test.ScriptedEntity", "Entities/Gone.prefab", "Actors")
    return entities:IsLoadingEntity(-1)
  )");
  // Shows finish over frames and not inside ShowEntity; the handlers have run by the end of the
  // second step.
  host.World().Step(0.1f);
  host.World().Step(0.1f);
  // The outcomes arrive in the order of the calls, and a missing asset is reported by an event,
  // not by a Lua error.
  EXPECT_EQ(host.Run("return table.concat(seen, ' | ')").As<std::string>(0),
            "shown -1 Hero hi | shown -2 Sword nil | failed -3 Entities/Gone.prefab");
  // Attaching by name makes the transform of Hand the sword's parent, while its parent entity is
  // the hero, -1. Clearing Visible does not hide the entity in the manager's sense: the hero stays
  // available and is still counted.
  scripting::LuaResults members = host.Run(R"(
    local hero = entities:GetEntity(-1)
    entities:AttachEntity(-2, -1, "Hand")
    local sword = entities:GetEntity(-2)
    hero.Visible = false
    return hero.Id, hero.Name, hero.Available, hero.Visible, hero.CachedGameObject.name,
           sword.CachedTransform.parent.gameObject.name, entities:GetParentEntity(-2).Id,
           entities:GetEntityCount("Actors"), hero.EntityLogicTypeName
  )");
  EXPECT_EQ(members.As<int>(0), -1);
  EXPECT_EQ(members.As<std::string>(1), "Hero");
  EXPECT_TRUE(members[2].ToBoolean());
  EXPECT_FALSE(members[3].ToBoolean());
  EXPECT_EQ(members.As<std::string>(4), "Hero");
  EXPECT_EQ(members.As<std::string>(5), "Hand");
  EXPECT_EQ(members.As<int>(6), -1);
  // The two shown entities count; the failed -3 does not.
  EXPECT_EQ(members.As<int>(7), 2);
  EXPECT_EQ(members.As<std::string>(8), "Test.ScriptedEntity");
  // Unlike a missing asset, these mistakes raise at the call itself. Each call has a single wrong
  // argument, so the message must name that one.
  EXPECT_NE(
      host.ErrorOf(R"(entities:ShowEntity(-4, "Test.ScriptedEntity", "Entities/Hero.prefab", "Nowhere"))")
          .find("entity group 'Nowhere' does not exist"),
      std::string::npos);
  EXPECT_NE(host.ErrorOf(R"(entities:ShowEntity(-4, "Test.Nothing", "Entities/Hero.prefab", "Actors"))")
                .find("component type 'Test.Nothing' is not registered"),
            std::string::npos);
  EXPECT_NE(host.ErrorOf(R"(entities:AttachEntity(-2, -1, "Foot"))")
                .find("entity -1 has no child transform 'Foot'"),
            std::string::npos);
  // Lua evaluates the list from left to right, so the HasEntity calls see the state after the
  // first HideEntity. The second HideEntity finds no entity -1 and returns false instead of
  // raising.
  scripting::LuaResults hidden = host.Run(R"(
    return entities:HideEntity(-1), entities:HasEntity(-1), entities:HasEntity(-2), entities:HideEntity(-1)
  )");
  EXPECT_TRUE(hidden[0].ToBoolean());
  EXPECT_FALSE(hidden[1].ToBoolean());
  EXPECT_FALSE(hidden[2].ToBoolean());  // attached to Hero: hidden with it
  EXPECT_FALSE(hidden[3].ToBoolean());
}

}  // namespace
}  // namespace exports_test

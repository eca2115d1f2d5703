/*
 * Funnels two families of ShowEntity overloads into Show, which takes the next id and passes the
 * request to the entity manager. The script forms go through ShowScript, which insists on a table
 * and supplies the Lua logic type. The forms with a chosen logic type turn the asset name into a
 * prefab path first. Overloads differ only in which of group and priority they fill in with
 * defaults.
 */
#include "lua_host/entity_extension.hpp"

#include <limits>
#include <stdexcept>
#include <utility>

#include "lua_host/asset_utility.hpp"
#include "lua_host/lua_entity_logic.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/scripting/lua_error.hpp"

namespace Brem {

std::int32_t EntityExtension::s_SerialId = 0;

int EntityExtension::Show(const framework::EntityLogicType& logic, std::string asset,
                          const std::string& group, std::int32_t priority, std::any userdata,
                          std::int32_t* id_before_show) {
  // Looked up before the counter moves, so a call made without a manager uses up no id.
  auto* entities = framework::GameEntry::GetComponent<framework::EntityComponent>();
  if (entities == nullptr) {
    throw std::logic_error("EntityExtension.ShowEntity: there is no entity manager");
  }
  // Ids run downward, so the last one is -2147483648. Decrementing past it would be signed
  // overflow, which is undefined, hence the refusal here.
  if (s_SerialId == std::numeric_limits<std::int32_t>::min()) {
    throw std::overflow_error("EntityExtension.ShowEntity: the serial ids are used up");
  }
  // Decrements first: from the initial 0 the first show gets -1 and the second -2, so 0 is never
  // handed out.
  const std::int32_t id = --s_SerialId;
  // The id stays written even if the manager then throws, so a filled-in value does not prove that
  // the show succeeded.
  if (id_before_show != nullptr) {
    *id_before_show = id;
  }
  entities->ShowEntity(id, logic, std::move(asset), group, priority, std::move(userdata));
  return id;
}

int EntityExtension::ShowScript(const std::string& assetpath, const std::string& group, std::int32_t priority,
                                const scripting::LuaValue& userdata) {
  if (!userdata.IsTable()) {
    throw scripting::LuaError(
        "EntityExtension.ShowEntity: the user data of a script entity must be its Lua table");
  }
  // Built once, at the first script show that passes the table check, and shared by all later
  // ones.
  static const framework::EntityLogicType logic =
      framework::EntityLogicType::Of<LuaEntityLogic>(std::string(LuaEntityLogic::kLogicName));
  // The any holds a scripting::LuaValue, so the receiver must cast to exactly that type.
  return Show(logic, assetpath, group, priority, std::any(userdata), nullptr);
}

int EntityExtension::ShowEntity(const std::string& assetpath, const scripting::LuaValue& userdata) {
  return ShowScript(assetpath, DefaultGroup, LuaPriority, userdata);
}

int EntityExtension::ShowEntity(const std::string& assetpath, const std::string& entityGroup,
                                const scripting::LuaValue& userdata) {
  return ShowScript(assetpath, entityGroup, LuaPriority, userdata);
}

// The type of the second argument picks the overload: a string is the group, an integer the
// priority.
int EntityExtension::ShowEntity(const std::string& assetpath, std::int32_t priority,
                                const scripting::LuaValue& userdata) {
  return ShowScript(assetpath, DefaultGroup, priority, userdata);
}

int EntityExtension::ShowEntity(const std::string& assetpath, const std::string& entityGroup,
                                std::int32_t priority, const scripting::LuaValue& userdata) {
  return ShowScript(assetpath, entityGroup, priority, userdata);
}

int EntityExtension::ShowEntity(const framework::EntityLogicType& logic, const std::string& assetName,
                                std::any userdata, std::int32_t* id_before_show) {
  return Show(logic, AssetUtility::GetPrefabPath(assetName), DefaultGroup, 0, std::move(userdata),
              id_before_show);
}

int EntityExtension::ShowEntity(const framework::EntityLogicType& logic, const std::string& assetName,
                                const std::string& entityGroup, std::any userdata,
                                std::int32_t* id_before_show) {
  return Show(logic, AssetUtility::GetPrefabPath(assetName), entityGroup, 0, std::move(userdata),
              id_before_show);
}

int EntityExtension::ShowEntity(const framework::EntityLogicType& logic, const std::string& assetName,
                                std::int32_t priority, std::any userdata, std::int32_t* id_before_show) {
  return Show(logic, AssetUtility::GetPrefabPath(assetName), DefaultGroup, priority, std::move(userdata),
              id_before_show);
}

int EntityExtension::ShowEntity(const framework::EntityLogicType& logic, const std::string& assetName,
                                const std::string& entityGroup, std::int32_t priority, std::any userdata,
                                std::int32_t* id_before_show) {
  return Show(logic, AssetUtility::GetPrefabPath(assetName), entityGroup, priority, std::move(userdata),
              id_before_show);
}

}  // namespace Brem

#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "platform/framework/entity_component.hpp"
#include "platform/scripting/lua_value.hpp"

namespace Brem {

// Shows entities with ids from one shared counter: -1, -2, -3, ... for the
// life of the process, apart from ids other code gives the manager. Every
// form takes its id before asking the manager, so a failed show still uses
// one. Main thread only.
class EntityExtension {
 public:
  static constexpr const char* DefaultGroup = "LuaEntity";
  static constexpr std::int32_t LuaPriority = 100;
  static std::int32_t s_SerialId;

  // Script entities (LuaEntityLogic): ASSETPATH is a full asset path and
  // USERDATA the script's table; anything else throws scripting::LuaError
  // before an id is taken.
  static int ShowEntity(const std::string& assetpath, const scripting::LuaValue& userdata);
  static int ShowEntity(const std::string& assetpath, const std::string& entityGroup,
                        const scripting::LuaValue& userdata);
  static int ShowEntity(const std::string& assetpath, std::int32_t priority,
                        const scripting::LuaValue& userdata);
  static int ShowEntity(const std::string& assetpath, const std::string& entityGroup, std::int32_t priority,
                        const scripting::LuaValue& userdata);

  // A chosen logic type: ASSETNAME goes through AssetUtility.GetPrefabPath,
  // the default priority is 0. ID_BEFORE_SHOW, when given, receives the id
  // before the manager is asked (a pooled show completes inside the request).
  static int ShowEntity(const framework::EntityLogicType& logic, const std::string& assetName,
                        std::any userdata, std::int32_t* id_before_show = nullptr);
  static int ShowEntity(const framework::EntityLogicType& logic, const std::string& assetName,
                        const std::string& entityGroup, std::any userdata,
                        std::int32_t* id_before_show = nullptr);
  static int ShowEntity(const framework::EntityLogicType& logic, const std::string& assetName,
                        std::int32_t priority, std::any userdata, std::int32_t* id_before_show = nullptr);
  static int ShowEntity(const framework::EntityLogicType& logic, const std::string& assetName,
                        const std::string& entityGroup, std::int32_t priority, std::any userdata,
                        std::int32_t* id_before_show = nullptr);

 private:
  static int Show(const framework::EntityLogicType& logic, std::string asset, const std::string& group,
                  std::int32_t priority, std::any userdata, std::int32_t* id_before_show);
  static int ShowScript(const std::string& assetpath, const std::string& group, std::int32_t priority,
                        const scripting::LuaValue& userdata);
};

}  // namespace Brem

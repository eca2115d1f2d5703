#pragma once

#include <any>
#include <string_view>

#include "platform/framework/entity_logic.hpp"
#include "platform/scripting/lua_value.hpp"

namespace Brem {

// The logic of a script entity: forwards the notifications to methods of the
// script's table (its user data), called with the table first. "OnShow" runs
// before the framework's show, "OnRecycle" before its recycling, every other
// method after the framework's handling. The methods are read at each show
// and kept until the next one (a hide keeps them, so "OnRecycle" is the one
// read at the last show). A script error is logged and the notification's
// own work still completes.
class LuaEntityLogic final : public framework::EntityLogic {
 public:
  std::string_view TypeName() const noexcept override { return "LuaEntityLogic"; }
  static constexpr std::string_view kLogicName = "Brem.LuaEntityLogic";

  scripting::LuaTable mMeta;
  scripting::LuaValue mLuaOnRecycle;
  scripting::LuaValue mLuaOnShow;
  scripting::LuaValue mLuaAfterShow;
  scripting::LuaValue mLuaOnHide;
  scripting::LuaValue mLuaOnAttached;
  scripting::LuaValue mLuaOnDetached;
  scripting::LuaValue mLuaOnAttachTo;
  scripting::LuaValue mLuaOnDetachFrom;
  scripting::LuaValue mLuaOnUpdate;

 protected:
  void OnShow(const std::any& user_data) override;
  void OnHide(bool is_shutdown, const std::any& user_data) override;
  void OnAttached(framework::EntityLogic& child, engine::Transform& parent_transform,
                  const std::any& user_data) override;
  void OnDetached(framework::EntityLogic& child, const std::any& user_data) override;
  void OnAttachTo(framework::EntityLogic& parent, engine::Transform& parent_transform,
                  const std::any& user_data) override;
  void OnDetachFrom(framework::EntityLogic& parent, const std::any& user_data) override;
  void OnUpdate(float elapse_seconds, float real_elapse_seconds) override;
  void OnRecycle() override;

 private:
  template <class... A>
  void Call(const scripting::LuaValue& method, std::string_view name, A&&... args);
};

}  // namespace Brem

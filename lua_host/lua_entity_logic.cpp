/*
 * Runs the methods of a script's table when the framework notifies an entity. OnShow takes the
 * table from the user data, stores this instance in it and caches its methods; the other handlers
 * call out of that cache through Call, which does nothing without a table or when the method is
 * not a function. The handlers therefore depend on the last OnShow, as nothing else here fills the
 * cache.
 */
#include "lua_host/lua_entity_logic.hpp"

#include <exception>
#include <utility>

#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

template <class... A>
void LuaEntityLogic::Call(const scripting::LuaValue& method, std::string_view name, A&&... args) {
  if (!method.IsFunction() || !mMeta) {
    return;
  }
  // Copies: the method may show this instance again and refresh the cache.
  const scripting::LuaValue function = method;
  const scripting::LuaValue table = mMeta.Value();
  try {
    function.Call(table, std::forward<A>(args)...);
  } catch (const std::exception& error) {
    framework::Log::Error(
        framework::Format("Script entity '{0}' {1} failed: {2}", EntityAssetName(), name, error.what()));
  }
}

void LuaEntityLogic::OnShow(const std::any& user_data) {
  // The pointer form of any_cast gives null for another type instead of throwing, so empty or
  // foreign user data leads to an empty table.
  const auto* value = std::any_cast<scripting::LuaValue>(&user_data);
  mMeta = value != nullptr && value->IsTable() ? scripting::LuaTable(*value) : scripting::LuaTable();
  if (mMeta) {
    // Set before the first call, so the script's OnShow can already reach this instance through
    // "_c".
    mMeta.Set("_c", this);
  }
  // Without a table each read gives a default LuaValue, which overwrites the methods cached by an
  // earlier show.
  const auto read = [this](std::string_view name) { return mMeta ? mMeta.Get(name) : scripting::LuaValue(); };
  mLuaOnRecycle = read("OnRecycle");
  mLuaOnShow = read("OnShow");
  mLuaAfterShow = read("AfterShow");
  mLuaOnHide = read("OnHide");
  mLuaOnAttached = read("OnAttached");
  mLuaOnDetached = read("OnDetached");
  mLuaOnAttachTo = read("OnAttachTo");
  mLuaOnDetachFrom = read("OnDetachFrom");
  mLuaOnUpdate = read("OnUpdate");
  // The script's OnShow gets this instance as an argument after the table; the other methods get
  // the table alone.
  Call(mLuaOnShow, "OnShow", this);
  EntityLogic::OnShow(user_data);
  Call(mLuaAfterShow, "AfterShow");
}

void LuaEntityLogic::OnHide(bool is_shutdown, const std::any& user_data) {
  EntityLogic::OnHide(is_shutdown, user_data);
  Call(mLuaOnHide, "OnHide");
}

void LuaEntityLogic::OnAttached(framework::EntityLogic& child, engine::Transform& parent_transform,
                                const std::any& user_data) {
  EntityLogic::OnAttached(child, parent_transform, user_data);
  Call(mLuaOnAttached, "OnAttached");
}

void LuaEntityLogic::OnDetached(framework::EntityLogic& child, const std::any& user_data) {
  EntityLogic::OnDetached(child, user_data);
  Call(mLuaOnDetached, "OnDetached");
}

void LuaEntityLogic::OnAttachTo(framework::EntityLogic& parent, engine::Transform& parent_transform,
                                const std::any& user_data) {
  EntityLogic::OnAttachTo(parent, parent_transform, user_data);
  Call(mLuaOnAttachTo, "OnAttachTo");
}

void LuaEntityLogic::OnDetachFrom(framework::EntityLogic& parent, const std::any& user_data) {
  EntityLogic::OnDetachFrom(parent, user_data);
  Call(mLuaOnDetachFrom, "OnDetachFrom");
}

// Neither elapsed time is passed on to the script's method.
void LuaEntityLogic::OnUpdate(float elapse_seconds, float real_elapse_seconds) {
  EntityLogic::OnUpdate(elapse_seconds, real_elapse_seconds);
  Call(mLuaOnUpdate, "OnUpdate");
}

void LuaEntityLogic::OnRecycle() {
  Call(mLuaOnRecycle, "OnRecycle");
  EntityLogic::OnRecycle();
}

}  // namespace Brem

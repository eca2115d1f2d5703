/*
 * Describes the form logic and the group helper twice, under the same names: to the scripting
 * layer, with the members scripts can use, and to the engine's component types, with what form
 * templates can bind. The strings are the names that scripts and templates go by, so changing one
 * breaks its users even though the C++ still compiles. BindComponents and ArrayUINames appear in
 * both descriptions: a template fills them and scripts then reach them on the form.
 */
#include "lua_host/ui_form_exports.hpp"

#include <string>
#include <utility>
#include <vector>

#include "lua_host/lua_ui_form_logic.hpp"
#include "platform/engine/component_types.hpp"
#include "platform/scripting/class_builder.hpp"

namespace Brem {

void RegisterUIFormExports() {
  // The mLuaTable property goes through two lambdas because the form holds a LuaTable while
  // scripts exchange plain values: the getter hands out the value inside, and the setter wraps the
  // new one. The defaults let scripts leave out the last argument, so GetComponent then gets a
  // null transform and Close gets false.
  scripting::Class<LuaUIFormLogic>("Brem.LuaUIFormLogic")
      .Base<framework::UIFormLogic>()
      .StaticField("HideLayer", &LuaUIFormLogic::HideLayer)
      .StaticField("ShowLayer", &LuaUIFormLogic::ShowLayer)
      .Constant("DepthFactor", LuaUIFormLogic::DepthFactor)
      .Constant("FadeTime", LuaUIFormLogic::FadeTime)
      .StaticProperty("s_MainFont", &LuaUIFormLogic::MainFont)
      .Static("SetMainFont", &LuaUIFormLogic::SetMainFont)
      .Property("Canvas", &LuaUIFormLogic::Canvas)
      .Property("Depth", &LuaUIFormLogic::Depth)
      .Property("UIName", &LuaUIFormLogic::UIName)
      .Property("UIPath", &LuaUIFormLogic::UIPath)
      .Property("LastOnOpenArgs", &LuaUIFormLogic::LastOnOpenArgs)
      .Property("OriginalDepth", &LuaUIFormLogic::OriginalDepth)
      .Property("mLuaTable", [](const LuaUIFormLogic& form) { return form.mLuaTable.Value(); },
                [](LuaUIFormLogic& form, scripting::LuaValue table) { form.mLuaTable = scripting::LuaTable(table); })
      .Field("BindComponents", &LuaUIFormLogic::BindComponents)
      .Field("ArrayUINames", &LuaUIFormLogic::ArrayUINames)
      .Method("GetComponent", &LuaUIFormLogic::GetComponent,
              scripting::Defaults(static_cast<engine::Transform*>(nullptr)))
      .Method("ClearLuaTableCache", &LuaUIFormLogic::ClearLuaTableCache)
      .Method("Close", &LuaUIFormLogic::Close, scripting::Defaults(false))
      .Method("PlayUISound", &LuaUIFormLogic::PlayUISound)
      .Method("SetVisible", &LuaUIFormLogic::SetVisible)
      .Method("IsVisible", &LuaUIFormLogic::IsVisible)
      .Method("FadeIn", &LuaUIFormLogic::FadeIn)
      .Method("ChangeChildrenanvasSortingOrder", &LuaUIFormLogic::ChangeChildrenanvasSortingOrder);
  // Scripts reach m_Depth directly as a field, but m_CachedCanvas through the CachedCanvas
  // accessor, although both are exposed under member-style names.
  scripting::Class<LuaGuiGroupHelper>("Brem.LuaGuiGroupHelper")
      .Base<framework::UIGroupHelper>()
      .Constant("DepthFactor", LuaGuiGroupHelper::DepthFactor)
      .Field("m_Depth", &LuaGuiGroupHelper::m_Depth)
      .Property("m_CachedCanvas", &LuaGuiGroupHelper::CachedCanvas)
      .Method("SetDepth", &LuaGuiGroupHelper::SetDepth);
  // Form templates name the form logic and what it binds.
  engine::ComponentTypes::Register<LuaUIFormLogic>("Brem.LuaUIFormLogic")
      .Base<framework::UIFormLogic>()
      .ReferenceArray<engine::Object>("BindComponents",
                                      [](LuaUIFormLogic& form, std::vector<engine::Object*> objects) {
                                        // Clearing first makes the binding replace the list, so
                                        // applying it again does not append a second set.
                                        form.BindComponents.clear();
                                        // Each object gets one handle in the order given, with
                                        // none skipped, so positions in BindComponents match those
                                        // in the template's list.
                                        for (engine::Object* object : objects) {
                                          form.BindComponents.push_back(engine::MakeHandle(object));
                                        }
                                      })
      .Property<std::vector<std::string>>(
          "ArrayUINames",
          [](LuaUIFormLogic& form, std::vector<std::string> names) { form.ArrayUINames = std::move(names); });
  // The group helper is described with its base alone and, unlike the form logic, has no members
  // for a template to bind.
  engine::ComponentTypes::Describe<LuaGuiGroupHelper>("Brem.LuaGuiGroupHelper").Base<framework::UIGroupHelper>();
}

}  // namespace Brem

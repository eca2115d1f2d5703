#pragma once

#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/canvas.hpp"
#include "platform/engine/event_system.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/texture.hpp"
#include "platform/framework/ui_component.hpp"
#include "platform/framework/ui_form_logic.hpp"
#include "platform/scripting/lua_value.hpp"
#include "platform/scripting/type_info.hpp"

namespace Brem {

// The form logic of every script-driven form: its behaviour is the Lua class
// at "UIClass.<form name>", one instance per form object (or the class itself
// when it has no "New"), called with the instance first. It owns the form's
// drawing order (group depth x 10000 + depth in group x 100 + the authored
// number), its fades and its soft hide. A script error in a form method is
// logged and the notification's own work still completes.
class LuaUIFormLogic final : public framework::UIFormLogic {
 public:
  std::string_view TypeName() const noexcept override { return "LuaUIFormLogic"; }

  // -1 until resolved, each on its own, at an open.
  static int HideLayer;
  static int ShowLayer;
  static constexpr int DepthFactor = 100;
  static constexpr float FadeTime = 0.3f;

  std::vector<engine::Handle<engine::Object>> BindComponents;
  std::vector<std::string> ArrayUINames;
  // The form's Lua instance; none until found.
  scripting::LuaTable mLuaTable;

  engine::Canvas* Canvas() const noexcept { return m_CachedCanvas.Get(); }
  // The canvas's sorting number now; 0 before the first open.
  int Depth() const noexcept;
  const std::string& UIName() const { return Name(); }
  std::string UIPath() const;
  const std::any& LastOnOpenArgs() const noexcept { return last_on_open_args_; }
  int OriginalDepth() const noexcept { return original_depth_; }

  engine::Object* GetComponent(const scripting::TypeInfo* type, const std::string& url, engine::Transform* trans);
  // Forgets the instance and its methods, has "luahotload" reload the form's
  // script and finds the instance again.
  void ClearLuaTableCache();
  void Close(bool ignoreFade = false);
  // An interface sound through SoundExtension.PlayUISfx; its serial id is not
  // handed back.
  void PlayUISound(const std::string& sfx, int priority);
  // Null or destroyed: the error "Main font is invalid." and the font stays.
  static void SetMainFont(engine::Font* font);
  static engine::Font* MainFont() noexcept { return s_MainFont.Get(); }
  // Soft show or hide: the canvas and the hit test switched, the object and
  // its descendants moved to ShowLayer or HideLayer; the form stays open.
  void SetVisible(bool visible);
  bool IsVisible() const noexcept;
  void FadeIn(bool fade);
  // Adds DELTA to the sorting number of every canvas of the form, its own and
  // inactive ones included; 0 touches none.
  void ChangeChildrenanvasSortingOrder(int delta);

 protected:
  void OnOpen(const std::any& user_data) override;
  void OnClose(bool is_shutdown, const std::any& user_data) override;
  void OnPause() override;
  void OnResume() override;
  void OnCover() override;
  void OnReveal() override;
  void OnRefocus(const std::any& user_data) override;
  void OnUpdate(float elapse_seconds, float real_elapse_seconds) override;
  void OnDepthChanged(int ui_group_depth, int depth_in_ui_group) override;

 private:
  bool CheckInitScriptV2();
  template <class... A>
  void callLuaFunc(std::string_view name, A&&... args);
  // The method with USER_DATA appended when there is some.
  template <class... A>
  void callLuaFuncWith(std::string_view name, const std::any& user_data, A&&... args);
  // Alpha 0 and every sequence of the form stopped; true when a fade-out
  // close was among them, which the caller then finishes at once (a form is
  // never left open and invisible). The form's resume or refocus method is
  // then not called: it has had its close.
  bool Hide();
  void StretchOverParent();
  void CollectCanvases(engine::GameObject& object);

  static engine::Handle<engine::Font> s_MainFont;
  engine::Handle<engine::Canvas> m_CachedCanvas;
  engine::Handle<engine::GraphicRaycaster> mGraphicRaycaster;
  engine::Handle<engine::CanvasGroup> m_CanvasGroup;
  engine::Handle<engine::RectTransform> m_RectTransform;
  std::vector<engine::Canvas*> m_CachedCanvasContainer;
  std::any last_on_open_args_;
  int original_depth_ = 0;
  // A Close with its fade is under way.
  bool closing_ = false;
};

// A UI group's canvas: sorting number depth x 10000, over its parent.
class LuaGuiGroupHelper final : public framework::UIGroupHelper {
 public:
  std::string_view TypeName() const noexcept override { return "LuaGuiGroupHelper"; }
  static constexpr int DepthFactor = 10000;

  void SetDepth(int depth) override;
  int m_Depth = 0;
  engine::Canvas* CachedCanvas() const noexcept { return m_CachedCanvas.Get(); }

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Canvas& Prepare();
  void ApplyDepth();

  engine::Handle<engine::Canvas> m_CachedCanvas;
};

// Makes new UI groups' helpers LuaGuiGroupHelper and gives form instances
// without a form logic a LuaUIFormLogic.
void InstallLuaUIForms(framework::UIComponent& ui);

}  // namespace Brem

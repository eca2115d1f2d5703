/*
 * Drives script-defined UI forms: each framework notification does its native work on canvas,
 * alpha and depth and calls a matching method on the form's Lua instance, which is found or
 * created on first need. Opening attaches the components and records the canvas's sorting number,
 * depth changes are computed from that number, and closing shifts the canvases back to it. Fades
 * run as routines on the form's object, and a flag remembers a fading close so that an
 * interruption can still finish it. The group helper supplies the coarse depth on which the forms'
 * finer steps build.
 */
#include "lua_host/lua_ui_form_logic.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

#include "lua_host/child_lookup.hpp"
#include "lua_host/lua_component.hpp"
#include "lua_host/sound_extension.hpp"
#include "lua_host/ui_extension.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/layers.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

int LuaUIFormLogic::HideLayer = -1;
int LuaUIFormLogic::ShowLayer = -1;
engine::Handle<engine::Font> LuaUIFormLogic::s_MainFont;

namespace {

// Reuses a component already on the object, so opening the same form object again does not add a
// second canvas or raycaster.
template <class T>
T& Ensure(engine::GameObject& object) {
  if (T* found = object.GetComponent<T>()) {
    return *found;
  }
  return object.AddComponent<T>();
}

// The sum is formed in 64 bits and pinned to the int range, so extreme depths stop at the limit
// instead of wrapping to the other end of the drawing order.
int ClampedSum(std::int64_t a, std::int64_t b) {
  return static_cast<int>(std::clamp<std::int64_t>(a + b, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
}

}  // namespace

int LuaUIFormLogic::Depth() const noexcept {
  const engine::Canvas* canvas = m_CachedCanvas.Get();
  return canvas != nullptr ? canvas->SortingOrder() : 0;
}

// The name fills both the folder and the file: a form named "Shop" gives "game_lua/UI/Shop/Shop".
std::string LuaUIFormLogic::UIPath() const { return framework::Format("game_lua/UI/{0}/{0}", Name()); }

// Returns at once when an instance is held. A failed lookup stores nothing, so the next call to a
// form method tries again, and a class that gets loaded later is still picked up.
bool LuaUIFormLogic::CheckInitScriptV2() {
  if (mLuaTable) {
    return true;
  }
  auto* lua = framework::GameEntry::GetComponent<LuaComponent>();
  const auto& env = lua != nullptr ? lua->Env() : nullptr;
  scripting::LuaValue klass;
  if (env != nullptr && !env->IsDisposed()) {
    klass = env->GetPath(framework::Format("UIClass.{0}", Name()));
  }
  if (!klass.IsTable()) {
    framework::Log::Warning(framework::Format("Import UI Lua Script failed: {0}", Name()));
    return false;
  }
  const scripting::LuaValue create = scripting::LuaTable(klass).Get("New");
  // Without a New function the class table itself serves as the instance, so forms of the same
  // name then share one table and its Controller field.
  scripting::LuaValue instance = klass;
  if (create.IsFunction()) {
    instance = create.Call(this)[0];
    if (!instance.IsTable()) {
      framework::Log::Warning(framework::Format("UIClass.{0}.New returned no table; the form has no instance", Name()));
      return false;
    }
  }
  scripting::LuaTable table(instance);
  // Controller is set before the table is stored, so every method called through callLuaFunc can
  // already reach this form; New itself runs earlier and gets the form as its argument instead.
  table.Set("Controller", this);
  mLuaTable = std::move(table);
  return true;
}

// Looking up the instance happens inside the try as well, so an error raised by New is logged like
// one in the method, and the notification that made the call carries on.
template <class... A>
void LuaUIFormLogic::callLuaFunc(std::string_view name, A&&... args) {
  try {
    if (CheckInitScriptV2()) {
      mLuaTable.CallMethod(name, std::forward<A>(args)...);
    }
  } catch (const std::exception& error) {
    framework::Log::Error(framework::Format("UI form '{0}' {1} failed: {2}", Name(), name, error.what()));
  }
}

// User data always goes last: CClose receives is_shutdown and then the data, or is_shutdown alone
// when the data is empty.
template <class... A>
void LuaUIFormLogic::callLuaFuncWith(std::string_view name, const std::any& user_data, A&&... args) {
  if (user_data.has_value()) {
    callLuaFunc(name, std::forward<A>(args)..., user_data);
  } else {
    callLuaFunc(name, std::forward<A>(args)...);
  }
}

engine::Object* LuaUIFormLogic::GetComponent(const scripting::TypeInfo* type, const std::string& url,
                                             engine::Transform* trans) {
  // A null trans starts the search at the form's own transform.
  return FindChildComponent(trans != nullptr ? *trans : GetTransform(), type, url);
}

// The order matters: the old instance is dropped first, because CheckInitScriptV2 keeps any
// instance it finds, and the lookup comes after the reload so that it reads the class the reload
// left in UIClass.
void LuaUIFormLogic::ClearLuaTableCache() {
  if (mLuaTable) {
    mLuaTable.ClearMethodCache();
  }
  mLuaTable = scripting::LuaTable();
  if (auto* lua = framework::GameEntry::GetComponent<LuaComponent>()) {
    lua->HotReLoad(UIPath());
  }
  CheckInitScriptV2();
}

void LuaUIFormLogic::Close(bool ignoreFade) {
  engine::GameObject& object = GetGameObject();
  // Stops a running fade-in or an earlier fading close, so two routines never pull the alpha in
  // different directions.
  object.StopAllRoutines();
  closing_ = !ignoreFade;
  if (ignoreFade) {
    UIExtension::CloseUIForm(*this);
    return;
  }
  // The form travels as a handle parameter, which the coroutine frame keeps, rather than as a
  // captured this. It is tested again after the wait because the form may be destroyed during the
  // fade. Without a canvas group the close follows with no fade.
  object.StartRoutine([](engine::Handle<LuaUIFormLogic> self) -> engine::Routine {
    if (engine::CanvasGroup* group = self ? self->m_CanvasGroup.Get() : nullptr) {
      co_await UIExtension::FadeToAlpha(*group, 0.0f, FadeTime, nullptr);
    }
    if (self) {
      UIExtension::CloseUIForm(*self.Get());
    }
  }(engine::MakeHandle(this)));
}

void LuaUIFormLogic::PlayUISound(const std::string& sfx, int priority) {
  SoundExtension::PlayUISfx(sfx, priority, 1.0f, std::any());
}

void LuaUIFormLogic::SetMainFont(engine::Font* font) {
  if (font == nullptr || font->IsDestroyed()) {
    framework::Log::Error("Main font is invalid.");
    return;
  }
  s_MainFont = engine::MakeHandle(font);
}

void LuaUIFormLogic::SetVisible(bool visible) {
  if (engine::Canvas* canvas = m_CachedCanvas.Get()) {
    canvas->SetEnabled(visible);
  }
  if (engine::GraphicRaycaster* raycaster = mGraphicRaycaster.Get()) {
    raycaster->SetEnabled(visible);
  }
  // Before any open a layer may not be resolved yet: the object stays where it is.
  if (const int layer = visible ? ShowLayer : HideLayer; layer >= 0 && layer < engine::Layers::kCount) {
    framework::SetLayerRecursively(GetGameObject(), layer);
  }
}

// Looks at the canvas switch only: a form that Hide made transparent still counts as visible and
// keeps receiving CUpdate.
bool LuaUIFormLogic::IsVisible() const noexcept {
  const engine::Canvas* canvas = m_CachedCanvas.Get();
  return canvas != nullptr && canvas->IsEnabled();
}

// OnOpenFadeDone is called only after a real fade; with fade false the alpha jumps to 1 and the
// script hears nothing.
void LuaUIFormLogic::FadeIn(bool fade) {
  engine::CanvasGroup* group = m_CanvasGroup.Get();
  if (group == nullptr) {
    return;
  }
  if (!fade) {
    group->SetAlpha(1.0f);
    return;
  }
  GetGameObject().StartRoutine(UIExtension::FadeToAlpha(
      *group, 1.0f, FadeTime, engine::Callback<void()>::Make([self = engine::MakeHandle(this)] {
        if (self) {
          self->callLuaFunc("OnOpenFadeDone");
        }
      })));
}

// Walks the whole subtree, nested canvases included, and skips components already destroyed.
void LuaUIFormLogic::CollectCanvases(engine::GameObject& object) {
  for (const auto& component : object.Components()) {
    if (auto* canvas = dynamic_cast<engine::Canvas*>(component.get()); canvas != nullptr && !canvas->IsDestroyed()) {
      m_CachedCanvasContainer.push_back(canvas);
    }
  }
  engine::Transform& transform = object.GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i) {
    CollectCanvases(transform.GetChild(i).GetGameObject());
  }
}

// One shift for every canvas keeps their order relative to each other. The list holds raw
// pointers, so it is rebuilt for each call and emptied afterwards rather than kept while children
// may come and go.
void LuaUIFormLogic::ChangeChildrenanvasSortingOrder(int delta) {
  if (delta == 0) {
    return;
  }
  m_CachedCanvasContainer.clear();
  CollectCanvases(GetGameObject());
  for (engine::Canvas* canvas : m_CachedCanvasContainer) {
    canvas->SetSortingOrder(ClampedSum(canvas->SortingOrder(), delta));
  }
  m_CachedCanvasContainer.clear();
}

void LuaUIFormLogic::StretchOverParent() {
  if (engine::RectTransform* rect = m_RectTransform.Get()) {
    rect->Stretch();
  }
}

bool LuaUIFormLogic::Hide() {
  if (engine::CanvasGroup* group = m_CanvasGroup.Get()) {
    group->SetAlpha(0.0f);
  }
  GetGameObject().StopAllRoutines();
  // Reading the flag also clears it, so an interrupted close is reported to one caller only.
  return std::exchange(closing_, false);
}

void LuaUIFormLogic::OnOpen(const std::any& user_data) {
  UIFormLogic::OnOpen(user_data);
  // Each on its own: a script may have set one of them already.
  if (HideLayer < 0) {
    HideLayer = engine::Layers::NameToLayer("Hide");
  }
  if (ShowLayer < 0) {
    ShowLayer = engine::Layers::NameToLayer("UI");
  }
  engine::GameObject& object = GetGameObject();
  if (dynamic_cast<engine::RectTransform*>(&object.GetTransform()) == nullptr) {
    object.AddComponent<engine::RectTransform>();
  }
  auto& canvas = Ensure<engine::Canvas>(object);
  canvas.SetOverrideSorting(true);
  m_CachedCanvas = engine::MakeHandle(&canvas);
  // Taken before this open's depth is applied. OnDepthChanged adds it to the new depth and OnClose
  // returns to it, so a reused form does not pile up old depths.
  original_depth_ = canvas.SortingOrder();
  m_CanvasGroup = engine::MakeHandle(&Ensure<engine::CanvasGroup>(object));
  m_RectTransform = engine::MakeHandle(dynamic_cast<engine::RectTransform*>(&object.GetTransform()));
  StretchOverParent();
  mGraphicRaycaster = engine::MakeHandle(&Ensure<engine::GraphicRaycaster>(object));
  callLuaFuncWith("CInit", user_data);
  last_on_open_args_ = user_data;
  // Sets alpha to 0 after CInit and before CPreOpen, so the form stays transparent until something
  // such as FadeIn raises it.
  Hide();
  StretchOverParent();
  callLuaFuncWith("CPreOpen", user_data);
}

void LuaUIFormLogic::OnClose(bool is_shutdown, const std::any& user_data) {
  UIFormLogic::OnClose(is_shutdown, user_data);
  closing_ = false;
  callLuaFuncWith("CClose", user_data, is_shutdown);
  // Undoes a soft hide, so the canvas and hit test are enabled again if the object is reused.
  SetVisible(true);
  // The shift is original minus current: with 5 authored and 20305 now it is -20300, which also
  // takes a child canvas from 20307 back to 7.
  ChangeChildrenanvasSortingOrder(ClampedSum(original_depth_, -static_cast<std::int64_t>(Depth())));
}

void LuaUIFormLogic::OnPause() { callLuaFunc("CPause"); }

void LuaUIFormLogic::OnResume() {
  // A fading close cut short by this hide is completed here, and CResume is skipped.
  if (Hide()) {
    UIExtension::CloseUIForm(*this);
    return;
  }
  callLuaFunc("CResume");
}

void LuaUIFormLogic::OnCover() { callLuaFunc("CCover"); }

void LuaUIFormLogic::OnReveal() { callLuaFunc("CReveal"); }

void LuaUIFormLogic::OnRefocus(const std::any& user_data) {
  last_on_open_args_ = user_data;
  if (Hide()) {
    UIExtension::CloseUIForm(*this);
    return;
  }
  callLuaFuncWith("CRefocus", user_data);
}

void LuaUIFormLogic::OnUpdate(float /*elapse_seconds*/, float /*real_elapse_seconds*/) {
  if (IsVisible()) {
    callLuaFunc("CUpdate");
  }
}

void LuaUIFormLogic::OnDepthChanged(int ui_group_depth, int depth_in_ui_group) {
  const int current = Depth();
  UIFormLogic::OnDepthChanged(ui_group_depth, depth_in_ui_group);
  // The target minus the current number. Group depth 2, depth in group 3 and an authored 5 give
  // 20000 + 300 + 5 = 20305; from a current 5 the shift is 20300.
  const std::int64_t delta = static_cast<std::int64_t>(ui_group_depth) * LuaGuiGroupHelper::DepthFactor +
                             static_cast<std::int64_t>(depth_in_ui_group) * DepthFactor + original_depth_ - current;
  ChangeChildrenanvasSortingOrder(ClampedSum(delta, 0));
  callLuaFunc("CDepthChanged");
}

// Does its setup once, on whichever comes first of Awake, SetDepth or Start, so SetDepth works
// even before Awake. World z is flattened to 0 in the same step.
engine::Canvas& LuaGuiGroupHelper::Prepare() {
  engine::GameObject& object = GetGameObject();
  if (!m_CachedCanvas) {
    m_CachedCanvas = engine::MakeHandle(&Ensure<engine::Canvas>(object));
    Ensure<engine::GraphicRaycaster>(object);
    engine::Vector3 position = object.GetTransform().Position();
    position.z = 0.0f;
    object.GetTransform().SetPosition(position);
  }
  return *m_CachedCanvas.Get();
}

void LuaGuiGroupHelper::ApplyDepth() {
  engine::Canvas& canvas = Prepare();
  canvas.SetOverrideSorting(true);
  canvas.SetSortingOrder(ClampedSum(static_cast<std::int64_t>(m_Depth) * DepthFactor, 0));
}

void LuaGuiGroupHelper::SetDepth(int depth) {
  UIGroupHelper::SetDepth(depth);
  m_Depth = depth;
  ApplyDepth();
}

void LuaGuiGroupHelper::Awake() { Prepare(); }

// Applies the stored depth again, which covers a value assigned straight to m_Depth since the last
// SetDepth.
void LuaGuiGroupHelper::Start() {
  ApplyDepth();
  if (auto* rect = dynamic_cast<engine::RectTransform*>(&GetTransform())) {
    rect->Stretch();
  }
}

void InstallLuaUIForms(framework::UIComponent& ui) {
  ui.SetUIGroupHelperFactory(
      [](engine::GameObject& object) -> framework::UIGroupHelper& { return object.AddComponent<LuaGuiGroupHelper>(); });
  ui.SetUIFormLogicFactory(
      [](engine::GameObject& object) -> framework::UIFormLogic& { return object.AddComponent<LuaUIFormLogic>(); });
}

}  // namespace Brem

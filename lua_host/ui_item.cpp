#include "lua_host/ui_item.hpp"

#include <utility>

#include "platform/engine/clone_map.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/routine_scheduler.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/log.hpp"
#include "platform/scripting/lua_error.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {
std::function<UIItem::Cameras()>& CameraLookup() {
  static std::function<UIItem::Cameras()> lookup;
  return lookup;
}
}  // namespace

void UIItem::SetCameraLookup(std::function<Cameras()> lookup) { CameraLookup() = std::move(lookup); }

void UIItem::Call(const scripting::LuaValue& method) const {
  if (method.IsFunction()) {
    method.Call(mMeta.Value());
  }
}

void UIItem::RemapReferences(const engine::CloneMap& copies) {
  copies.Remap(RectTransform);
  copies.Remap(parent_);
}

void UIItem::Init(const scripting::LuaValue& userdata) {
  auto& object = GetGameObject();
  const std::uint64_t show = ++show_count_;
  object.SetActive(true);
  // Every sequence on the element, not only "OnCo": a reused element must not
  // carry on a tween its previous table started.
  GetWorld().Routines().StopAll(object);
  if (!userdata.IsTable()) {
    throw scripting::LuaError("UIItem.Init: the user data is not a Lua table");
  }
  mMeta = scripting::LuaTable(userdata);
  mMeta.Set("this", this);
  mLuaOnInit = mMeta.Get("OnInit");
  mLuaOnReset = mMeta.Get("OnReset");
  mLuaOnRefresh = mMeta.Get("OnRefresh");
  mLuaOnCo = mMeta.Get("OnCo");
  RectTransform = engine::MakeHandle(dynamic_cast<engine::RectTransform*>(&object.GetTransform()));
  parent_ = engine::MakeHandle(dynamic_cast<engine::RectTransform*>(object.GetTransform().Parent()));
  // A callback that gave the element back may have shown it again with
  // another table; that show has done the rest.
  Call(mLuaOnInit);
  if (show_count_ != show) {
    return;
  }
  Finished = false;
  Refresh();
  if (show_count_ == show && mLuaOnCo.IsFunction()) {
    StartRoutine(StepOnCo());
  }
}

engine::Routine UIItem::StepOnCo() {
  for (;;) {
    Call(mLuaOnCo);
    if (Finished) {
      co_return;
    }
    co_await engine::NextFrame();
  }
}

bool UIItem::Refresh() {
  if (!mMeta) {
    return true;
  }
  Call(mLuaOnRefresh);
  return Finished;
}

void UIItem::Reset() {
  Call(mLuaOnReset);
  if (mLuaOnCo.IsFunction()) {
    StopAllRoutines();
  }
  if (auto* object = FindGameObject()) {
    object->SetActive(false);
  }
  mMeta = {};
  mLuaOnInit = mLuaOnReset = mLuaOnRefresh = mLuaOnCo = {};
  Finished = false;
}

bool UIItem::SetScreenPointByWorld(float x, float y, float z, float& ox, float& oy) {
  ox = oy = 0.0f;
  engine::RectTransform* parent = parent_.Get();
  if (parent == nullptr) {
    framework::Log::Error("UIItem.SetScreenPointByWorld: the element has no parent rectangle");
    return false;
  }
  const Cameras cameras = CameraLookup() ? CameraLookup()() : Cameras{};
  float px = 0.0f;
  float py = 0.0f;
  if (!Tools::WorldToUILocalPoint(x, y, z, cameras.world, cameras.ui, *parent, px, py)) {
    return false;
  }
  GetTransform().SetLocalPosition({px, py, 0.0f});
  ox = px;
  oy = py;
  return true;
}

bool UIItem::ScreenScreenTowards(float speed, float x, float y, float z) {
  return Tools::ScreenScreenTowards(GetTransform(), speed, x, y, z, 0.001f);
}

UIItemObject::UIItemObject(engine::Handle<UIItem> target) : ObjectBase("UIItem", std::move(target)) {}

std::unique_ptr<UIItemObject> UIItemObject::Create(UIItem& target) {
  return std::make_unique<UIItemObject>(engine::MakeHandle(&target));
}

UIItem* UIItemObject::Item() const noexcept {
  const auto* held = std::any_cast<engine::Handle<UIItem>>(&Target());
  return held != nullptr ? held->Get() : nullptr;
}

void UIItemObject::Release(bool /*is_shutdown*/) {
  if (UIItem* item = Item()) {
    if (auto* object = item->FindGameObject()) {
      engine::Destroy(*object);
    }
  }
}

}  // namespace Brem

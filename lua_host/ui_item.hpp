#pragma once

#include <any>
#include <cstdint>
#include <functional>

#include "platform/engine/camera.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/routine.hpp"
#include "platform/framework/object_pool.hpp"
#include "platform/scripting/lua_value.hpp"

namespace Brem {

// The link between a pooled interface element and its script table. The
// table's "OnInit", "OnReset", "OnRefresh" and "OnCo" are called with the
// table alone; absent ones are skipped.
class UIItem final : public engine::Cloneable<UIItem> {
 public:
  std::string_view TypeName() const noexcept override { return "UIItem"; }

  bool Finished = false;
  engine::Handle<engine::RectTransform> RectTransform;
  engine::RectTransform* Parent() const noexcept { return parent_.Get(); }

  scripting::LuaTable mMeta;
  scripting::LuaValue mLuaOnInit;
  scripting::LuaValue mLuaOnReset;
  scripting::LuaValue mLuaOnRefresh;
  scripting::LuaValue mLuaOnCo;

  // Throws scripting::LuaError when USERDATA is not a Lua table.
  void Init(const scripting::LuaValue& userdata);
  // True when finished or bound to no table.
  bool Refresh();
  void Reset();
  // False with (0, 0), the element left in place, when the point cannot be
  // projected or the element has no parent rectangle.
  bool SetScreenPointByWorld(float x, float y, float z, float& ox, float& oy);
  bool ScreenScreenTowards(float speed, float x, float y, float z);

  // The main and the UI camera, installed by the program.
  struct Cameras {
    engine::Camera* world = nullptr;
    engine::Camera* ui = nullptr;
  };
  static void SetCameraLookup(std::function<Cameras()> lookup);

  // Counts the Init calls, so a walk can tell a reused element from the one it listed.
  std::uint64_t ShowCount() const noexcept { return show_count_; }

 protected:
  void RemapReferences(const engine::CloneMap& copies) override;

 private:
  void Call(const scripting::LuaValue& method) const;
  engine::Routine StepOnCo();

  engine::Handle<engine::RectTransform> parent_;
  std::uint64_t show_count_ = 0;
};

// The pool's wrapper of an element; releasing it destroys the element's
// scene object.
class UIItemObject final : public framework::ObjectBase {
 public:
  explicit UIItemObject(engine::Handle<UIItem> target);
  static std::unique_ptr<UIItemObject> Create(UIItem& target);
  // The element, null once its scene object is gone.
  UIItem* Item() const noexcept;

 protected:
  void Release(bool is_shutdown) override;
};

}  // namespace Brem

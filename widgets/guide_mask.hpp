#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/engine/callback.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/world.hpp"

namespace Brem {

// A tutorial's dimming overlay: covers its rectangle in its colour except for
// a hole over mTargetArea, which Play places over a target. Touches inside
// mTargetArea pass through; everywhere else the mask catches them.
class GuideMask : public engine::MaskableGraphic {
 public:
  using Action = engine::Callback<void()>;

  std::string_view TypeName() const noexcept override { return "GuideMask"; }

  // Places mTargetArea and mButton over TARGET (through the UI camera) and
  // opens the mask; ACTION is only kept. Closes instead when mTargetArea is
  // missing, there is no UI camera, or the target cannot be projected.
  void Play(engine::RectTransform& target, Action action);
  void Close();
  // True (caught) exactly outside mTargetArea.
  bool IsRaycastLocationValid(engine::Vector2 screen_point, const engine::Camera* event_camera) override;
  // Follows mTarget's bounds; rebuilds the mesh when they moved.
  void RefreshView();

  engine::Handle<engine::RectTransform> mTargetArea;
  engine::Handle<engine::RectTransform> mButton;
  engine::Handle<engine::RectTransform> mTarget;
  engine::Vector2 mTargetMin;
  engine::Vector2 mTargetMax;
  Action mAction;
  engine::Vector2 _maskRectLeftTop;
  engine::Vector2 _maskRectLeftBottom;
  engine::Vector2 _maskRectRightTop;
  engine::Vector2 _maskRectRightBottom;
  engine::Vector2 _targetRectLeftTop;
  engine::Vector2 _targetRectRightBottom;

 protected:
  void OnPopulateMesh(engine::VertexHelper& geometry) override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void StopRefreshing() noexcept;

  std::optional<engine::HookId> refresh_hook_;
};

}  // namespace Brem

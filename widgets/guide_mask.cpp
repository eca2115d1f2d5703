#include "widgets/guide_mask.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/game_object.hpp"
#include "platform/engine/rect_transform_utility.hpp"
#include "platform/framework/log.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {

using engine::Vector2;
using engine::Vector3;

// Rounds half to even, as the mask's vertex colours are pinned to.
std::uint8_t ChannelByte(float channel) {
  const float clamped = std::clamp(channel, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(std::nearbyint(clamped * 255.0f));
}

engine::Color32 EvenRounded(engine::Color color) {
  return {ChannelByte(color.r), ChannelByte(color.g), ChannelByte(color.b), ChannelByte(color.a)};
}

bool Moved(Vector2 from, Vector2 to) { return (to - from).SqrMagnitude() >= 1e-10f; }

}  // namespace

void GuideMask::Play(engine::RectTransform& target, Action action) {
  mAction = std::move(action);
  GetGameObject().SetActive(true);
  engine::RectTransform* area = mTargetArea.Get();
  engine::RectTransform* mask = GetRectTransform();
  if (area == nullptr || mask == nullptr) {
    Close();
    return;
  }
  const engine::Camera* camera = Tools::UICamera();
  if (camera == nullptr) {
    framework::Log::Error("GuideMask.Play: no UI camera");
    Close();
    return;
  }
  const Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(camera, target.Position());
  const auto local = engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*mask, screen, camera);
  if (!local) {
    Close();
    return;
  }
  const engine::Rect bounds = target.GetRect();
  const Vector2 size{bounds.width, bounds.height};
  for (engine::RectTransform* placed : {area, mButton.Get()}) {
    if (placed != nullptr) {
      placed->SetPivot(target.Pivot());
      placed->SetAnchoredPosition(*local);
      placed->SetSizeDelta(size);
    }
  }
  area->ForceUpdateRectTransforms();
  mTarget = mTargetArea;
  area->ForceUpdateRectTransforms();
  RefreshView();
}

void GuideMask::Close() {
  mTarget = nullptr;
  mAction = nullptr;
  GetGameObject().SetActive(false);
}

bool GuideMask::IsRaycastLocationValid(Vector2 screen_point, const engine::Camera* event_camera) {
  const engine::RectTransform* area = mTargetArea.Get();
  return area == nullptr ||
         !engine::RectTransformUtility::RectangleContainsScreenPoint(*area, screen_point, event_camera);
}

void GuideMask::RefreshView() {
  Vector2 low;
  Vector2 high;
  const engine::RectTransform* target = mTarget.Get();
  if (target != nullptr && target->GetGameObject().ActiveSelf()) {
    const engine::Transform& mask = GetGameObject().GetTransform();
    bool first = true;
    for (const Vector3& corner : target->GetWorldCorners()) {
      const Vector3 local = mask.InverseTransformPoint(corner);
      const Vector2 point{local.x, local.y};
      low = first ? point : Vector2::Min(low, point);
      high = first ? point : Vector2::Max(high, point);
      first = false;
    }
  }
  if (Moved(mTargetMin, low) || Moved(mTargetMax, high)) {
    mTargetMin = low;
    mTargetMax = high;
    SetAllDirty();
  }
}

void GuideMask::OnPopulateMesh(engine::VertexHelper& geometry) {
  geometry.Clear();
  const engine::Rect rect = GetPixelAdjustedRect();
  const float w = rect.width / 2.0f;
  const float h = rect.height / 2.0f;
  _maskRectLeftTop = {-w, h};
  _maskRectLeftBottom = {-w, -h};
  _maskRectRightTop = {w, h};
  _maskRectRightBottom = {w, -h};
  _targetRectLeftTop = {mTargetMin.x, mTargetMax.y};
  _targetRectRightBottom = {mTargetMax.x, mTargetMin.y};
  const engine::Color32 color = EvenRounded(GetColor() * TintColor());
  const Vector2 corners[] = {_maskRectLeftBottom, mTargetMin,      _targetRectRightBottom, _maskRectRightBottom,
                             mTargetMax,          _maskRectRightTop, _targetRectLeftTop,   _maskRectLeftTop};
  for (const Vector2& corner : corners) {
    geometry.AddVert({corner.x, corner.y, 0.0f}, color, {});
  }
  static constexpr int kBands[8][3] = {{0, 1, 2}, {2, 3, 0}, {3, 2, 4}, {4, 5, 3},
                                       {6, 7, 5}, {5, 4, 6}, {7, 6, 1}, {1, 0, 7}};
  for (const auto& triangle : kBands) {
    geometry.AddTriangle(triangle[0], triangle[1], triangle[2]);
  }
}

void GuideMask::OnEnable() {
  MaskableGraphic::OnEnable();
  if (!refresh_hook_) {
    refresh_hook_ = GetWorld().AddHook(engine::FramePhase::EndOfFrame, [this] { RefreshView(); });
  }
}

void GuideMask::OnDisable() {
  StopRefreshing();
}

void GuideMask::Start() {
  if (!mTargetArea) {
    framework::Log::Error("Target Area is null");
  }
  if (!mAction) {
    Close();
  }
}

void GuideMask::OnDestroy() {
  mAction = nullptr;
  StopRefreshing();
}

void GuideMask::StopRefreshing() noexcept {
  if (refresh_hook_) {
    GetWorld().RemoveHook(*refresh_hook_);
    refresh_hook_.reset();
  }
}

}  // namespace Brem

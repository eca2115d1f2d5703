/*
 * Hit-tests screen points against rectangles that may be rotated or scaled. A screen point becomes
 * a ray, the ray is cut with the rectangle's plane, and the hit is taken into local space, where
 * containment is a plain comparison with GetRect. Each stage passes an empty result on to the
 * next.
 */
#include "platform/engine/rect_transform_utility.hpp"

#include <cmath>

namespace engine {

namespace {

// How far in front of the screen a ray without a camera starts.
constexpr float kScreenRayStart = 100.0f;

}  // namespace

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, Vector2 screen_point) {
  if (camera != nullptr) {
    return camera->ScreenPointToRay(Vector3(screen_point));
  }
  return {Vector3(screen_point, -kScreenRayStart), Vector3::Forward()};
}

std::optional<Vector3> RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                                                Vector2 screen_point,
                                                                                const Camera* camera) {
  Ray ray = ScreenPointToRay(camera, screen_point);
  Vector3 normal = rect.Rotation() * Vector3::Back();
  // The sign of the normal does not matter, since it appears in both dot products of the division;
  // a rectangle is therefore hit from behind too.
  float along = Vector3::Dot(ray.direction, normal);
  if (std::fabs(along) < 1e-6f) {
    return std::nullopt;
  }
  float distance = Vector3::Dot(rect.Position() - ray.origin, normal) / along;
  // The finite check is needed besides the sign test, because a NaN distance compares false with
  // zero and would pass as a hit.
  if (!std::isfinite(distance) || distance < 0.0f) {
    return std::nullopt;
  }
  return ray.GetPoint(distance);
}

std::optional<Vector2> RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                                Vector2 screen_point,
                                                                                const Camera* camera) {
  std::optional<Vector3> world = ScreenPointToWorldPointInRectangle(rect, screen_point, camera);
  if (!world) {
    return std::nullopt;
  }
  // The plane goes through the rectangle's position, which is its pivot and local origin, so x and
  // y are in the same space as GetRect.
  return rect.InverseTransformPoint(*world).ToVector2();
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen_point,
                                                        const Camera* camera) {
  // Tested first because a zero scale on either axis cannot be inverted to get back to local
  // space.
  Vector3 scale = rect.LossyScale();
  if (scale.x == 0.0f || scale.y == 0.0f) {
    return false;
  }
  std::optional<Vector2> local = ScreenPointToLocalPointInRectangle(rect, screen_point, camera);
  if (!local) {
    return false;
  }
  Rect area = rect.GetRect();
  return local->x >= area.XMin() && local->x <= area.XMax() && local->y >= area.YMin() &&
         local->y <= area.YMax();
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world_point) {
  if (camera == nullptr) {
    return world_point.ToVector2();
  }
  return camera->WorldToScreenPoint(world_point).ToVector2();
}

}  // namespace engine

#pragma once

#include <optional>

#include "platform/engine/camera.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

// Screen points against rectangles, through a camera or, with none, for a
// canvas on the screen itself (screen pixels are world units there).
class RectTransformUtility {
 public:
  // The ray a screen point casts: the camera's, or straight into the screen.
  static Ray ScreenPointToRay(const Camera* camera, Vector2 screen_point);
  // Where the ray meets the rectangle's plane, in world space; empty when it
  // runs along the plane or meets it behind its origin.
  static std::optional<Vector3> ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                                   Vector2 screen_point,
                                                                   const Camera* camera);
  // The same point in the rectangle's local space.
  static std::optional<Vector2> ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                   Vector2 screen_point,
                                                                   const Camera* camera);
  // Whether the point falls inside the rectangle (edges included); never for
  // a rectangle shrunk to nothing by a zero scale.
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen_point,
                                           const Camera* camera);
  // The screen point of a world point: through the camera, or the point's x
  // and y without one.
  static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world_point);
};

}  // namespace engine

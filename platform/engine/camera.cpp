/*
 * Keeps the list of enabled cameras and converts points between world, view, viewport and screen
 * space. A world point is turned into the camera's own axes, divided by half the view's size at
 * its depth, and spread over the camera's pixels; the way back runs the same steps in reverse. The
 * pixel rectangle is computed from the application's facts at each call, so nothing has to be
 * refreshed when the screen size changes. Enabling and disabling maintain the shared list from
 * which the drawing order and the main camera are derived.
 */
#include "platform/engine/camera.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/application.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/mathf.hpp"
#include "platform/engine/render_texture.hpp"

namespace engine {

namespace {

std::vector<Camera*>& Enabled() {
  // Never destroyed: components that outlive static destruction still
  // leave it safely.
  static auto* cameras = new std::vector<Camera*>();
  return *cameras;
}

// Depths this close to the camera plane divide as if they were this far, so
// projections stay finite.
constexpr float kSmallestDepth = 1e-6f;

float SafeDepth(float z) noexcept {
  if (std::fabs(z) >= kSmallestDepth) {
    return z;
  }
  // The sign is kept, so a point just behind the camera still divides by a negative depth; zero
  // counts as in front.
  return z < 0.0f ? -kSmallestDepth : kSmallestDepth;
}

}  // namespace

// The list holds plain pointers, so a camera must leave it before its memory goes. Erasing one
// that OnDisable already removed does nothing.
Camera::~Camera() {
  std::erase(Enabled(), this);
}

// The copy constructor relies on this list of assignments, so a new setting must be added here or
// clones will get its default. The target texture is shared with the source, not duplicated.
void Camera::CopySettings(const Camera& other) noexcept {
  orthographic_ = other.orthographic_;
  field_of_view_ = other.field_of_view_;
  orthographic_size_ = other.orthographic_size_;
  near_clip_plane_ = other.near_clip_plane_;
  far_clip_plane_ = other.far_clip_plane_;
  depth_ = other.depth_;
  culling_mask_ = other.culling_mask_;
  rect_ = other.rect_;
  target_texture_ = other.target_texture_;
}

void Camera::OnEnable() {
  // A camera enters the list once even if enabled twice, and keeps its first place.
  if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) {
    Enabled().push_back(this);
  }
}

void Camera::OnDisable() {
  std::erase(Enabled(), this);
}

const std::vector<Camera*>& Camera::AllCameras() noexcept {
  return Enabled();
}

std::vector<Camera*> Camera::InDepthOrder() {
  std::vector<Camera*> cameras = Enabled();
  // Sorting a copy leaves the shared list in enabling order, which the stable sort then uses for
  // ties: depths 1, 0, 0 come out as second, third, first.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth_ < b->depth_; });
  return cameras;
}

Camera* Camera::Main() {
  std::vector<Camera*> cameras = InDepthOrder();
  return cameras.empty() ? nullptr : cameras.front();
}

void Camera::SetFieldOfView(float degrees) {
  // The finite check comes first because std::clamp would let a NaN through. Stopping at 179 keeps
  // the half angle below 90 degrees, where the tangent has no finite value.
  field_of_view_ = std::clamp(RequireFinite(degrees, "fieldOfView"), 1e-3f, 179.0f);
}

void Camera::SetViewportRect(Rect rect) {
  rect_ = Rect(RequireFinite(rect.x, "rect.x"), RequireFinite(rect.y, "rect.y"),
               RequireFinite(rect.width, "rect.width"), RequireFinite(rect.height, "rect.height"));
}

Rect Camera::PixelRect() const {
  auto facts = Application::Facts();
  float width = static_cast<float>(facts->screen_width);
  float height = static_cast<float>(facts->screen_height);
  return {rect_.x * width, rect_.y * height, rect_.width * width, rect_.height * height};
}

float Camera::Aspect() const {
  Rect pixels = PixelRect();
  return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

float Camera::FrustumHeightAt(float distance) const noexcept {
  if (orthographic_) {
    return 2.0f * orthographic_size_;
  }
  // With a field of view of 60 degrees and a distance of 10 this is 2 * 10 * tan(30°), about
  // 11.55.
  return 2.0f * distance * std::tan(field_of_view_ * 0.5f * Mathf::kDeg2Rad);
}

Vector3 Camera::ToView(Vector3 world) const {
  const Transform& transform = GetTransform();
  return Quaternion::Inverse(transform.Rotation()) * (world - transform.Position());
}

Vector3 Camera::FromView(Vector3 view) const {
  const Transform& transform = GetTransform();
  return transform.Position() + transform.Rotation() * view;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 view = ToView(world);
  // The orthographic height ignores distance, so 1 is only a filler there. In perspective at 60
  // degrees and depth 10 the half height is about 5.77, so a view y of 5.77 lands on viewport y 1.
  float half_height = 0.5f * FrustumHeightAt(orthographic_ ? 1.0f : SafeDepth(view.z));
  float half_width = half_height * Aspect();
  float x = half_width != 0.0f ? view.x / half_width : 0.0f;
  float y = half_height != 0.0f ? view.y / half_height : 0.0f;
  return {0.5f + 0.5f * x, 0.5f + 0.5f * y, view.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  // In perspective the view has no size at depth 0, so there each viewport point maps to the
  // camera's own position.
  float half_height = 0.5f * FrustumHeightAt(viewport.z);
  float half_width = half_height * Aspect();
  Vector3 view{(viewport.x * 2.0f - 1.0f) * half_width, (viewport.y * 2.0f - 1.0f) * half_height, viewport.z};
  return FromView(view);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  Rect pixels = PixelRect();
  return {pixels.width != 0.0f ? (screen.x - pixels.x) / pixels.width : 0.0f,
          pixels.height != 0.0f ? (screen.y - pixels.y) / pixels.height : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  Rect pixels = PixelRect();
  return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, near_clip_plane_});
  if (orthographic_) {
    return {origin, GetTransform().Forward()};
  }
  // A second point on the same pixel, one unit deeper, gives the direction even when the near
  // plane is 0 and the origin is the camera itself.
  Vector3 further = ScreenToWorldPoint({screen.x, screen.y, near_clip_plane_ + 1.0f});
  return {origin, (further - origin).Normalized()};
}

}  // namespace engine

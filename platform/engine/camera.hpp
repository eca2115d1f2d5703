#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/finite.hpp"
#include "platform/engine/rect.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

class Camera;
class RenderTexture;

// A half-line from origin along a unit direction.
struct Ray {
  Vector3 origin;
  Vector3 direction;
  Vector3 GetPoint(float distance) const noexcept { return origin + direction * distance; }
};

// What a camera hands its post-process components once its canvases are
// resolved: the image drawn so far and where a step writes its result (both
// of the frame's size). The next step reads what this one wrote.
struct RenderedFrame {
  Camera* camera = nullptr;
  int width = 0;
  int height = 0;
  std::shared_ptr<RenderTexture> source;
  std::shared_ptr<RenderTexture> destination;
};

// A component on a camera's object that works on the frame after the camera
// has drawn it (a blur capture), while it is enabled.
class PostProcess {
 public:
  virtual ~PostProcess() = default;
  virtual void OnRenderImage(RenderedFrame& frame) = 0;
};

// A view of the scene: it looks along its object's forward axis (left-handed,
// y up). Screen points are pixels from the bottom-left corner of the screen
// (engine::Application::Facts()) with z the depth in world units in front of
// the camera; viewport points are 0..1 over the camera's part of the screen.
// The camera's scale plays no part, so a zero scale changes nothing.
class Camera : public Cloneable<Camera> {
 public:
  Camera() = default;
  // A clone's settings; it joins the cameras when it is enabled.
  Camera(const Camera& other) : Cloneable(other) { CopySettings(other); }
  ~Camera() override;
  std::string_view TypeName() const noexcept override { return "Camera"; }

  bool Orthographic() const noexcept { return orthographic_; }
  void SetOrthographic(bool orthographic) noexcept { orthographic_ = orthographic; }
  // The float setters below throw std::invalid_argument for a NaN or an
  // infinity.
  // Vertical field of view in degrees, 1e-3 to 179.
  float FieldOfView() const noexcept { return field_of_view_; }
  void SetFieldOfView(float degrees);
  // Half the view's height in world units (orthographic).
  float OrthographicSize() const noexcept { return orthographic_size_; }
  void SetOrthographicSize(float size) { orthographic_size_ = RequireFinite(size, "orthographicSize"); }
  float NearClipPlane() const noexcept { return near_clip_plane_; }
  void SetNearClipPlane(float distance) { near_clip_plane_ = RequireFinite(distance, "nearClipPlane"); }
  float FarClipPlane() const noexcept { return far_clip_plane_; }
  void SetFarClipPlane(float distance) { far_clip_plane_ = RequireFinite(distance, "farClipPlane"); }
  // Cameras draw in increasing depth, a later one over an earlier one.
  float Depth() const noexcept { return depth_; }
  void SetDepth(float depth) { depth_ = RequireFinite(depth, "depth"); }
  // The render layers (bit per layer) the camera draws.
  int CullingMask() const noexcept { return culling_mask_; }
  void SetCullingMask(int mask) noexcept { culling_mask_ = mask; }
  // The camera's part of the screen, in viewport units.
  Rect ViewportRect() const noexcept { return rect_; }
  void SetViewportRect(Rect rect);

  // Where the camera's final image goes each frame (its size is the camera's
  // pixel size); null keeps no image.
  const std::shared_ptr<RenderTexture>& TargetTexture() const noexcept { return target_texture_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { target_texture_ = std::move(texture); }

  Rect PixelRect() const;
  int PixelWidth() const { return static_cast<int>(PixelRect().width); }
  int PixelHeight() const { return static_cast<int>(PixelRect().height); }
  float Aspect() const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the screen point.
  Ray ScreenPointToRay(Vector3 screen) const;

  // The world height the view spans at a distance in front of the camera.
  float FrustumHeightAt(float distance) const noexcept;

  // Enabled cameras on active objects, in the order they became so.
  static const std::vector<Camera*>& AllCameras() noexcept;
  // The same, by increasing depth (ties keep that order): the order they draw.
  static std::vector<Camera*> InDepthOrder();
  // The first camera to draw, or null: there are no tags to mark one.
  static Camera* Main();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void CopySettings(const Camera& other) noexcept;
  // The point in the camera's own axes, and back.
  Vector3 ToView(Vector3 world) const;
  Vector3 FromView(Vector3 view) const;

  bool orthographic_ = false;
  float field_of_view_ = 60.0f;
  float orthographic_size_ = 5.0f;
  float near_clip_plane_ = 0.3f;
  float far_clip_plane_ = 1000.0f;
  float depth_ = 0.0f;
  int culling_mask_ = -1;
  Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
  std::shared_ptr<RenderTexture> target_texture_;
};

}  // namespace engine

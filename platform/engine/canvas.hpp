#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/camera.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/finite.hpp"
#include "platform/engine/object.hpp"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// Extra vertex data a canvas hands its shaders, as bit flags.
enum AdditionalCanvasShaderChannels : int {
  kShaderChannelNone = 0,
  kShaderChannelTexCoord1 = 1,
  kShaderChannelTexCoord2 = 2,
  kShaderChannelTexCoord3 = 4,
  kShaderChannelNormal = 8,
  kShaderChannelTangent = 16,
};

// Where a graphic stands in the drawing order (docs/engine.md, "Drawing
// order"): compared member by member, a smaller key draws first and is hit
// last.
struct DrawingKey {
  int sorting_layer = 0;
  int sorting_order = 0;
  int overlay = 0;            // 1 for canvases on the screen itself
  float camera_depth = 0.0f;  // of the camera a canvas is drawn by
  float nearness = 0.0f;      // minus the distance from that camera
  int hierarchy = 0;          // place in the scene, depth first
  friend bool operator<(const DrawingKey& a, const DrawingKey& b) noexcept;
};

// The root of a drawn UI tree. A root canvas lays out its rectangle: over
// the screen (overlay, and camera mode without a camera), or facing its
// camera at the plane distance (camera mode), or not at all (world space).
// A nested canvas draws with its root unless it overrides the sorting.
// Canvases sit on objects whose transform is a RectTransform.
class Canvas : public Cloneable<Canvas> {
 public:
  Canvas() = default;
  Canvas(const Canvas& other) = default;
  ~Canvas() override;
  std::string_view TypeName() const noexcept override { return "Canvas"; }

  RenderMode GetRenderMode() const noexcept { return render_mode_; }
  void SetRenderMode(RenderMode mode) noexcept { render_mode_ = mode; }
  Camera* WorldCamera() const noexcept { return world_camera_.Get(); }
  void SetWorldCamera(Camera* camera) { world_camera_ = MakeHandle(camera); }
  float PlaneDistance() const noexcept { return plane_distance_; }
  // Throws std::invalid_argument for a NaN or an infinity, as SetScaleFactor.
  void SetPlaneDistance(float distance) { plane_distance_ = RequireFinite(distance, "planeDistance"); }
  int SortingOrder() const noexcept { return sorting_order_; }
  void SetSortingOrder(int order) noexcept { sorting_order_ = order; }
  bool OverrideSorting() const noexcept { return override_sorting_; }
  void SetOverrideSorting(bool override_sorting) noexcept { override_sorting_ = override_sorting; }
  const std::string& SortingLayerName() const noexcept { return sorting_layer_name_; }
  void SetSortingLayerName(std::string name) { sorting_layer_name_ = std::move(name); }
  int AdditionalShaderChannels() const noexcept { return shader_channels_; }
  void SetAdditionalShaderChannels(int channels) noexcept { shader_channels_ = channels; }
  // Canvas pixels per screen pixel of a screen canvas.
  float ScaleFactor() const noexcept { return scale_factor_; }
  // Not above 0 falls back to 1.
  void SetScaleFactor(float factor);

  bool IsRootCanvas() const noexcept;
  // The outermost canvas above (or this one).
  Canvas& RootCanvas() noexcept;
  const Canvas& RootCanvas() const noexcept;
  // The sorting in force: this canvas's own when it is a root or overrides,
  // its parent canvas's otherwise.
  int EffectiveSortingLayer() const;
  int EffectiveSortingOrder() const;
  // The camera that sees this canvas's tree, or null for the screen itself.
  Camera* EventCamera() const;
  // The distance a camera-mode root stands from its camera: the plane
  // distance, kept between a perspective camera's clip planes.
  float CameraDistance() const;
  // The drawing key of an element of this canvas at a place in the scene.
  DrawingKey KeyAt(int hierarchy) const;

  // Lays out a root canvas and rebuilds the meshes of the dirty graphics it
  // draws (nested canvases included).
  void Resolve();
  // Resolves every enabled root canvas now.
  static void ForceUpdateCanvases();
  static const std::vector<Canvas*>& AllCanvases() noexcept;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void RemapReferences(const CloneMap& copies) override;

 private:
  void LayOut(RectTransform& rect);

  RenderMode render_mode_ = RenderMode::ScreenSpaceOverlay;
  Handle<Camera> world_camera_;
  float plane_distance_ = 100.0f;
  int sorting_order_ = 0;
  bool override_sorting_ = false;
  std::string sorting_layer_name_{"Default"};
  int shader_channels_ = kShaderChannelNone;
  float scale_factor_ = 1.0f;
};

// Fades and gates a UI subtree: the alphas of nested groups multiply until a
// group that ignores its parents.
class CanvasGroup : public Cloneable<CanvasGroup> {
 public:
  std::string_view TypeName() const noexcept override { return "CanvasGroup"; }

  float Alpha() const noexcept { return alpha_; }
  void SetAlpha(float alpha) noexcept;
  bool Interactable() const noexcept { return interactable_; }
  void SetInteractable(bool interactable) noexcept { interactable_ = interactable; }
  bool BlocksRaycasts() const noexcept { return blocks_raycasts_; }
  void SetBlocksRaycasts(bool blocks) noexcept { blocks_raycasts_ = blocks; }
  bool IgnoreParentGroups() const noexcept { return ignore_parent_groups_; }
  void SetIgnoreParentGroups(bool ignore) noexcept { ignore_parent_groups_ = ignore; }

  // What the enabled groups on an object and above it make of it.
  static float AlphaAt(const GameObject& object);
  static bool InteractableAt(const GameObject& object);
  static bool BlocksRaycastsAt(const GameObject& object);

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
  bool ignore_parent_groups_ = false;
};

}  // namespace engine

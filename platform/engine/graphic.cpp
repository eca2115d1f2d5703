/*
 * Decides when a drawn element's mesh is out of date, builds that mesh, and tests whether a screen
 * point hits the element. Setters and a running colour fade only set dirty marks; Rebuild later
 * turns the rectangle and the tinted colour into geometry, passes it through the object's mesh
 * modifiers and records the rectangle it was built for. NeedsRebuild compares that record with the
 * current rectangle, so a resize needs no mark of its own. Hit testing reads the hierarchy and not
 * the mesh.
 */
#include "platform/engine/graphic.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/rect_transform_utility.hpp"
#include "platform/engine/world.hpp"

namespace engine {

Graphic::Graphic() = default;

// The tint, the fade, the dirty marks and the mesh keep their initial values: a copy starts
// untinted, dirty and with a mesh of its own, so rebuilding it leaves the source's geometry alone.
Graphic::Graphic(const Graphic& other)
    : Component(other),
      color_(other.color_),
      material_(other.material_),
      raycast_target_(other.raycast_target_) {}

void Graphic::SetColor(Color color) {
  if (!(color_ == color)) {
    color_ = color;
    SetVerticesDirty();
  }
}

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  SetMaterialDirty();
}

std::shared_ptr<Material> Graphic::DefaultMaterial() {
  static const auto material = std::make_shared<Material>(Shader::Ensure(std::string(Shader::kUIDefault)));
  return material;
}

std::shared_ptr<Material> Graphic::MaterialForRendering() const {
  return material_ ? material_ : DefaultMaterial();
}

void Graphic::CrossFadeColor(Color target, float duration) {
  // The negated comparison also sends a NaN duration here, to the immediate change.
  if (!(duration > 0.0f)) {
    tint_ = tint_from_ = tint_to_ = target;
    fade_duration_ = 0.0f;
  } else {
    // Starts from the tint now showing, so a fade begun during another one continues without a
    // jump.
    tint_from_ = tint_;
    tint_to_ = target;
    fade_duration_ = duration;
    fade_elapsed_ = 0.0f;
  }
  SetVerticesDirty();
}

void Graphic::Update() {
  if (fade_duration_ <= 0.0f) {
    return;
  }
  fade_elapsed_ += GetWorld().GetTime().unscaled_delta_time;
  // With a duration of 0.5 and 0.2 elapsed, t is 0.4; the cap keeps a long frame from overshooting
  // the target.
  float t = std::min(fade_elapsed_ / fade_duration_, 1.0f);
  tint_ = Color::Lerp(tint_from_, tint_to_, t);
  if (t >= 1.0f) {
    // Zero marks the fade as finished: the next Update returns early and no longer dirties the
    // mesh.
    fade_duration_ = 0.0f;
  }
  SetVerticesDirty();
}

bool Graphic::NeedsRebuild() const noexcept {
  return IsDirty() || !(GetPixelAdjustedRect() == built_rect_);
}

float Graphic::InheritedAlpha() const {
  return CanvasGroup::AlphaAt(GetGameObject());
}

Canvas* Graphic::GetCanvas() const {
  for (const Transform* at = &GetTransform(); at != nullptr; at = at->Parent()) {
    for (Canvas* canvas : at->GetGameObject().GetComponents<Canvas>()) {
      if (canvas->IsActiveAndEnabled()) {
        return canvas;
      }
    }
  }
  return nullptr;
}

RectTransform* Graphic::GetRectTransform() const noexcept {
  GameObject* object = FindGameObject();
  return object != nullptr ? dynamic_cast<RectTransform*>(&object->GetTransform()) : nullptr;
}

Rect Graphic::GetPixelAdjustedRect() const noexcept {
  RectTransform* rect = GetRectTransform();
  return rect != nullptr ? rect->GetRect() : Rect();
}

void Graphic::OnPopulateMesh(VertexHelper& geometry) {
  geometry.Clear();
  Rect rect = GetPixelAdjustedRect();
  Color32 color = VertexColor();
  geometry.AddVert(Vector3(rect.XMin(), rect.YMin()), color, {0, 0, 0, 0});
  geometry.AddVert(Vector3(rect.XMin(), rect.YMax()), color, {0, 1, 0, 0});
  geometry.AddVert(Vector3(rect.XMax(), rect.YMax()), color, {1, 1, 0, 0});
  geometry.AddVert(Vector3(rect.XMax(), rect.YMin()), color, {1, 0, 0, 0});
  geometry.AddTriangle(0, 1, 2);
  geometry.AddTriangle(2, 3, 0);
}

void Graphic::Rebuild() {
  VertexHelper geometry;
  OnPopulateMesh(geometry);
  // A copy: a modifier may add components while the list is walked.
  const std::vector<std::shared_ptr<Component>> components = GetGameObject().Components();
  for (const auto& component : components) {
    auto* modifier = dynamic_cast<MeshModifier*>(component.get());
    if (modifier != nullptr && !component->IsDestroyed() && component->IsActiveAndEnabled()) {
      modifier->ModifyMesh(geometry);
    }
  }
  // Refills the existing mesh object, so holders of SharedMesh see the new geometry.
  geometry.FillMesh(*mesh_);
  built_rect_ = GetPixelAdjustedRect();
  vertices_dirty_ = material_dirty_ = false;
  ++rebuild_count_;
}

bool Graphic::Raycast(Vector2 screen_point, const Camera* event_camera) {
  RectTransform* rect = GetRectTransform();
  if (!IsActiveAndEnabled() || !raycast_target_ || rect == nullptr ||
      !RectTransformUtility::RectangleContainsScreenPoint(*rect, screen_point, event_camera) ||
      !CanvasGroup::BlocksRaycastsAt(GetGameObject())) {
    return false;
  }
  Canvas* canvas = GetCanvas();
  // Walks from the graphic's own object up to the canvas's object, whose filters still count
  // because the break comes after them. With no canvas the walk goes on to the root.
  for (Transform* at = &GetTransform(); at != nullptr; at = at->Parent()) {
    const std::vector<std::shared_ptr<Component>> components = at->GetGameObject().Components();
    for (const auto& component : components) {
      auto* filter = dynamic_cast<RaycastFilter*>(component.get());
      if (filter != nullptr && !component->IsDestroyed() && component->IsActiveAndEnabled() &&
          !filter->IsRaycastLocationValid(screen_point, event_camera)) {
        return false;
      }
    }
    if (canvas != nullptr && &at->GetGameObject() == canvas->FindGameObject()) {
      break;
    }
  }
  return true;
}

Graphic* BaseMeshEffect::GetGraphic() const noexcept {
  GameObject* object = FindGameObject();
  return object != nullptr ? object->GetComponent<Graphic>() : nullptr;
}

void BaseMeshEffect::MarkGraphicDirty() const noexcept {
  if (Graphic* graphic = GetGraphic()) {
    graphic->SetVerticesDirty();
  }
}

}  // namespace engine

#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/canvas.hpp"
#include "platform/engine/color.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/vertex_helper.hpp"

namespace engine {

// A component on a graphic's object (or above it) that may turn a hit away:
// every enabled filter from the graphic up to its canvas must accept a point
// for the graphic to be hit there.
class RaycastFilter {
 public:
  virtual ~RaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screen_point, const Camera* event_camera) = 0;
};

// A component on a graphic's object that changes its geometry each time the
// graphic rebuilds its mesh, in component order.
class MeshModifier {
 public:
  virtual ~MeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& geometry) = 0;
};

// Something a canvas draws: a rectangle's geometry in a colour and a
// material. Changing what the geometry depends on marks it dirty; the Render
// phase rebuilds dirty meshes (OnPopulateMesh, then the mesh modifiers).
class Graphic : public Component {
 public:
  Graphic();
  std::string_view TypeName() const noexcept override { return "Graphic"; }

  Color GetColor() const noexcept { return color_; }
  void SetColor(Color color);
  // Null draws with the default material (shader "UI/Default").
  std::shared_ptr<Material> GetMaterial() const noexcept { return material_; }
  void SetMaterial(std::shared_ptr<Material> material);
  // The material in force: the graphic's own or the default one.
  std::shared_ptr<Material> MaterialForRendering() const;
  static std::shared_ptr<Material> DefaultMaterial();
  bool RaycastTarget() const noexcept { return raycast_target_; }
  void SetRaycastTarget(bool target) noexcept { raycast_target_ = target; }

  // The colour a selectable's transition lays over the graphic's own; a
  // fade reaches it over the duration (unscaled time), 0 at once.
  Color TintColor() const noexcept { return tint_; }
  void CrossFadeColor(Color target, float duration);
  // The canvas-group alpha over this graphic.
  float InheritedAlpha() const;

  // The nearest enabled canvas at or above the object, or null.
  Canvas* GetCanvas() const;
  RectTransform* GetRectTransform() const noexcept;
  // The graphic's rectangle in local space (empty without a rectangle).
  Rect GetPixelAdjustedRect() const noexcept;

  void SetVerticesDirty() noexcept { vertices_dirty_ = true; }
  void SetMaterialDirty() noexcept { material_dirty_ = true; }
  void SetAllDirty() noexcept { vertices_dirty_ = material_dirty_ = true; }
  bool IsDirty() const noexcept { return vertices_dirty_ || material_dirty_; }
  // Dirty, or its rectangle changed since the last build.
  bool NeedsRebuild() const noexcept;
  // Builds the mesh now: the geometry, then each enabled mesh modifier on the
  // object in component order; clears the dirty marks.
  void Rebuild();
  // The last geometry built.
  const Mesh& GetMesh() const noexcept { return *mesh_; }
  // The same mesh shared, for holders that outlive a call (scripts).
  std::shared_ptr<Mesh> SharedMesh() const noexcept { return mesh_; }
  int RebuildCount() const noexcept { return rebuild_count_; }

  // Whether the graphic is hit at a screen point: active, a raycast target,
  // inside its rectangle and accepted by every filter up to its canvas.
  bool Raycast(Vector2 screen_point, const Camera* event_camera);

 protected:
  Graphic(const Graphic& other);
  // The geometry; by default one quad over the rectangle in the colour.
  virtual void OnPopulateMesh(VertexHelper& geometry);
  // The vertex colour: the graphic's colour under the transition's tint.
  Color32 VertexColor() const noexcept { return Color32(color_ * tint_); }
  void OnEnable() override { SetAllDirty(); }
  void Update() override;

 private:
  Color color_ = Color::White();
  std::shared_ptr<Material> material_;
  bool raycast_target_ = true;
  Color tint_ = Color::White();
  Color tint_from_ = Color::White();
  Color tint_to_ = Color::White();
  float fade_duration_ = 0.0f;
  float fade_elapsed_ = 0.0f;
  bool vertices_dirty_ = true;
  bool material_dirty_ = true;
  int rebuild_count_ = 0;
  Rect built_rect_;
  std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

// A graphic that takes part in masking and may filter its own hits: a
// derived graphic overrides IsRaycastLocationValid to turn points away.
class MaskableGraphic : public Graphic, public RaycastFilter {
 public:
  std::string_view TypeName() const noexcept override { return "MaskableGraphic"; }
  bool Maskable() const noexcept { return maskable_; }
  void SetMaskable(bool maskable) noexcept { maskable_ = maskable; }
  bool IsRaycastLocationValid(Vector2 /*screen_point*/, const Camera* /*event_camera*/) override {
    return true;
  }

 protected:
  MaskableGraphic() = default;
  MaskableGraphic(const MaskableGraphic& other) = default;

 private:
  bool maskable_ = true;
};

// A component that modifies its object's graphic's mesh; enabling or
// disabling it marks the graphic dirty.
class BaseMeshEffect : public Component, public MeshModifier {
 public:
  std::string_view TypeName() const noexcept override { return "BaseMeshEffect"; }
  Graphic* GetGraphic() const noexcept;

 protected:
  BaseMeshEffect() = default;
  BaseMeshEffect(const BaseMeshEffect& other) = default;
  void OnEnable() override { MarkGraphicDirty(); }
  void OnDisable() override { MarkGraphicDirty(); }

 private:
  void MarkGraphicDirty() const noexcept;
};

}  // namespace engine

#pragma once

#include <array>
#include <vector>

#include "platform/engine/color.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/engine/vector4.hpp"

namespace engine {

// A vertex of UI geometry.
struct UIVertex {
  Vector3 position;
  Vector3 normal = Vector3::Back();
  Vector4 tangent{1.0f, 0.0f, 0.0f, -1.0f};
  Color32 color{255, 255, 255, 255};
  Vector4 uv0;
  Vector4 uv1;
  Vector4 uv2;
  Vector4 uv3;
};

// The geometry of one graphic while it is built: vertices and the triangles
// over them. Mesh modifiers work on it before it fills the graphic's mesh.
class VertexHelper {
 public:
  void Clear() noexcept {
    vertices_.clear();
    indices_.clear();
  }
  int CurrentVertCount() const noexcept { return static_cast<int>(vertices_.size()); }
  int CurrentIndexCount() const noexcept { return static_cast<int>(indices_.size()); }

  void AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
  void AddVert(Vector3 position, Color32 color, Vector4 uv0);
  // Throws std::out_of_range for an index that names no vertex.
  void AddTriangle(int a, int b, int c);
  // Four corners in order around the quad, as two triangles.
  void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
  // Vertices and indices (three per triangle) added after the present ones.
  void AddUIVertexStream(const std::vector<UIVertex>& vertices, const std::vector<int>& indices);
  // A triangle list: every three vertices make a triangle.
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& vertices);
  // The triangles as a list of three vertices each.
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;

  // Throw std::out_of_range for an index that names no vertex.
  UIVertex PopulateUIVertex(int index) const;
  void SetUIVertex(const UIVertex& vertex, int index);

  const std::vector<UIVertex>& Vertices() const noexcept { return vertices_; }
  const std::vector<int>& Indices() const noexcept { return indices_; }

  // Replaces the mesh's content with this geometry, one triangle sub-mesh.
  void FillMesh(Mesh& mesh) const;

 private:
  void RequireVertex(int index) const;

  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine

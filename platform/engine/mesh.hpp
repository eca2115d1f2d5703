#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/color.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/engine/vector4.hpp"

namespace engine {

enum class MeshTopology { Triangles = 0, Lines = 3 };

// Geometry as data: vertices with their colours, normals, tangents and four
// texture-coordinate channels, and index lists per sub-mesh.
class Mesh : public Object {
 public:
  static constexpr int kUVChannels = 4;

  explicit Mesh(std::string name = {}) : Object(std::move(name)) {}
  std::string_view TypeName() const noexcept override { return "Mesh"; }

  // Drops the vertices and the indices; one empty triangle sub-mesh stays.
  void Clear();

  const std::vector<Vector3>& Vertices() const noexcept { return vertices_; }
  // Setting the vertices drops the indices when they no longer fit.
  void SetVertices(std::vector<Vector3> vertices);
  int VertexCount() const noexcept { return static_cast<int>(vertices_.size()); }
  const std::vector<Vector3>& Normals() const noexcept { return normals_; }
  const std::vector<Vector4>& Tangents() const noexcept { return tangents_; }
  const std::vector<Color32>& Colors32() const noexcept { return colors_; }
  // Channel 0..3; throws std::out_of_range otherwise.
  const std::vector<Vector4>& GetUVs(int channel) const;
  // Per-vertex lists hold one entry per vertex or none; throw
  // std::invalid_argument otherwise.
  void SetNormals(std::vector<Vector3> normals);
  void SetTangents(std::vector<Vector4> tangents);
  void SetColors32(std::vector<Color32> colors);
  void SetUVs(int channel, std::vector<Vector4> uvs);

  int SubMeshCount() const noexcept { return static_cast<int>(sub_meshes_.size()); }
  // At least 1; new sub-meshes are empty triangle lists.
  void SetSubMeshCount(int count);
  // Sub-mesh 0..SubMeshCount()-1; throw std::out_of_range otherwise.
  const std::vector<int>& GetIndices(int sub_mesh) const;
  MeshTopology GetTopology(int sub_mesh) const;
  // Throws std::invalid_argument for an index outside the vertices or a count
  // the topology cannot use (triangles by 3, lines by 2).
  void SetIndices(std::vector<int> indices, MeshTopology topology, int sub_mesh = 0);
  void SetTriangles(std::vector<int> triangles, int sub_mesh = 0) {
    SetIndices(std::move(triangles), MeshTopology::Triangles, sub_mesh);
  }

 private:
  struct SubMesh {
    MeshTopology topology = MeshTopology::Triangles;
    std::vector<int> indices;
  };
  template <class T>
  void RequirePerVertex(const std::vector<T>& list, const char* what) const;
  const SubMesh& At(int sub_mesh) const;

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector4> tangents_;
  std::vector<Color32> colors_;
  std::array<std::vector<Vector4>, kUVChannels> uvs_;
  std::vector<SubMesh> sub_meshes_{SubMesh{}};
};

}  // namespace engine

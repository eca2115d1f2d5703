/*
 * Collects UI vertices and triangle indices and hands them to a Mesh. Triangles refer to vertices
 * by position in the shared list, so vertices must be added before the triangles that use them,
 * and the bulk adders offset incoming indices by the count already present. Mesh modifiers can
 * read the geometry out, change it and put it back before FillMesh copies it over.
 */
#include "platform/engine/vertex_helper.hpp"

#include <stdexcept>
#include <string>

namespace engine {

void VertexHelper::RequireVertex(int index) const {
  if (index < 0 || index >= CurrentVertCount()) {
    throw std::out_of_range("the geometry has no vertex " + std::to_string(index));
  }
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector4 uv0) {
  UIVertex vertex;
  vertex.position = position;
  vertex.color = color;
  vertex.uv0 = uv0;
  vertices_.push_back(vertex);
}

// All three indices are checked before the insert, so a bad one leaves the triangle list
// unchanged.
void VertexHelper::AddTriangle(int a, int b, int c) {
  RequireVertex(a);
  RequireVertex(b);
  RequireVertex(c);
  indices_.insert(indices_.end(), {a, b, c});
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
  int start = CurrentVertCount();
  vertices_.insert(vertices_.end(), quad.begin(), quad.end());
  // The two triangles share the diagonal from start to start + 2. With 4 vertices present they are
  // (4, 5, 6) and (6, 7, 4).
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>& vertices, const std::vector<int>& indices) {
  int start = CurrentVertCount();
  if (indices.size() % 3 != 0) {
    throw std::invalid_argument("triangle indices come in threes");
  }
  // Indices count within the added vertices, not the whole geometry. Checking them before anything
  // is appended keeps a throw from leaving half a stream behind.
  for (int index : indices) {
    if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
      throw std::out_of_range("the added geometry has no vertex " + std::to_string(index));
    }
  }
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  for (int index : indices) {
    // With 4 vertices already present, an incoming index 2 becomes 6.
    indices_.push_back(start + index);
  }
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& vertices) {
  // Leftover vertices that make no full triangle are dropped: of 8, the first 6 are added.
  std::size_t whole = vertices.size() - vertices.size() % 3;
  int start = CurrentVertCount();
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(whole));
  for (std::size_t i = 0; i < whole; ++i) {
    indices_.push_back(start + static_cast<int>(i));
  }
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  // One vertex goes out per index, so shared corners are repeated: a quad's 4 vertices become 6.
  stream.reserve(indices_.size());
  for (int index : indices_) {
    stream.push_back(vertices_[static_cast<std::size_t>(index)]);
  }
}

UIVertex VertexHelper::PopulateUIVertex(int index) const {
  RequireVertex(index);
  return vertices_[static_cast<std::size_t>(index)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int index) {
  RequireVertex(index);
  vertices_[static_cast<std::size_t>(index)] = vertex;
}

void VertexHelper::FillMesh(Mesh& mesh) const {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;
  std::vector<Color32> colors;
  std::array<std::vector<Vector4>, Mesh::kUVChannels> uvs;
  for (const UIVertex& vertex : vertices_) {
    positions.push_back(vertex.position);
    normals.push_back(vertex.normal);
    tangents.push_back(vertex.tangent);
    colors.push_back(vertex.color);
    uvs[0].push_back(vertex.uv0);
    uvs[1].push_back(vertex.uv1);
    uvs[2].push_back(vertex.uv2);
    uvs[3].push_back(vertex.uv3);
  }
  mesh.Clear();
  mesh.SetVertices(std::move(positions));
  mesh.SetNormals(std::move(normals));
  mesh.SetTangents(std::move(tangents));
  mesh.SetColors32(std::move(colors));
  for (int channel = 0; channel < Mesh::kUVChannels; ++channel) {
    mesh.SetUVs(channel, std::move(uvs[static_cast<std::size_t>(channel)]));
  }
  mesh.SetTriangles(indices_);
}

}  // namespace engine

/*
 * Keeps a mesh's per-vertex lists and sub-mesh indices consistent with its vertex list. The
 * vertices come first: the setters for normals, tangents, colours, texture coordinates and indices
 * check against the current vertex count and throw on a mismatch. Replacing the vertices does not
 * throw for old data that no longer fits but drops it. Setters check before they store, so a
 * rejected call leaves the mesh as it was.
 */
#include "platform/engine/mesh.hpp"

#include <stdexcept>

namespace engine {

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  colors_.clear();
  for (auto& channel : uvs_) {
    channel.clear();
  }
  sub_meshes_.assign(1, SubMesh{});
}

template <class T>
void Mesh::RequirePerVertex(const std::vector<T>& list, const char* what) const {
  // An empty list passes for any vertex count, which is how a caller removes an attribute.
  if (!list.empty() && list.size() != vertices_.size()) {
    throw std::invalid_argument(std::string("mesh \"") + GetName() + "\" has " +
                                std::to_string(vertices_.size()) + " vertices but " +
                                std::to_string(list.size()) + " " + what);
  }
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  // Size is the whole test: new vertices of the same count keep the old normals, colours and so
  // on, even if the positions differ.
  auto fits = [this](const auto& list) { return list.empty() || list.size() == vertices_.size(); };
  if (!fits(normals_))
    normals_.clear();
  if (!fits(tangents_))
    tangents_.clear();
  if (!fits(colors_))
    colors_.clear();
  for (auto& channel : uvs_) {
    if (!fits(channel))
      channel.clear();
  }
  for (SubMesh& sub_mesh : sub_meshes_) {
    for (int index : sub_mesh.indices) {
      // One bad index empties the whole sub-mesh but keeps its topology. Going from 4 vertices to
      // 3 with indices 0 1 2 0 2 3, the 3 fails and both triangles go. The break is needed because
      // clear() invalidates the running loop's iterators.
      if (index >= VertexCount()) {
        sub_mesh.indices.clear();
        break;
      }
    }
  }
}

const std::vector<Vector4>& Mesh::GetUVs(int channel) const {
  if (channel < 0 || channel >= kUVChannels) {
    throw std::out_of_range("texture coordinate channels are 0 to 3");
  }
  return uvs_[static_cast<std::size_t>(channel)];
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
  RequirePerVertex(normals, "normals");
  normals_ = std::move(normals);
}

void Mesh::SetTangents(std::vector<Vector4> tangents) {
  RequirePerVertex(tangents, "tangents");
  tangents_ = std::move(tangents);
}

void Mesh::SetColors32(std::vector<Color32> colors) {
  RequirePerVertex(colors, "colours");
  colors_ = std::move(colors);
}

void Mesh::SetUVs(int channel, std::vector<Vector4> uvs) {
  // Called for its range check alone; the returned list is ignored.
  GetUVs(channel);
  RequirePerVertex(uvs, "texture coordinates");
  uvs_[static_cast<std::size_t>(channel)] = std::move(uvs);
}

void Mesh::SetSubMeshCount(int count) {
  // Shrinking drops sub-meshes from the end with their indices; those that remain are untouched.
  sub_meshes_.resize(static_cast<std::size_t>(count < 1 ? 1 : count));
}

const Mesh::SubMesh& Mesh::At(int sub_mesh) const {
  if (sub_mesh < 0 || sub_mesh >= SubMeshCount()) {
    throw std::out_of_range("mesh \"" + GetName() + "\" has no sub-mesh " + std::to_string(sub_mesh));
  }
  return sub_meshes_[static_cast<std::size_t>(sub_mesh)];
}

const std::vector<int>& Mesh::GetIndices(int sub_mesh) const {
  return At(sub_mesh).indices;
}

MeshTopology Mesh::GetTopology(int sub_mesh) const {
  return At(sub_mesh).topology;
}

void Mesh::SetIndices(std::vector<int> indices, MeshTopology topology, int sub_mesh) {
  // Throws for a bad sub-mesh before anything else is looked at, so the unchecked subscript below
  // stays in range.
  At(sub_mesh);
  std::size_t group = topology == MeshTopology::Triangles ? 3 : 2;
  if (indices.size() % group != 0) {
    throw std::invalid_argument("mesh \"" + GetName() + "\": " + std::to_string(indices.size()) +
                                " indices do not make whole " +
                                (topology == MeshTopology::Triangles ? "triangles" : "lines"));
  }
  for (int index : indices) {
    if (index < 0 || index >= VertexCount()) {
      throw std::invalid_argument("mesh \"" + GetName() + "\" has no vertex " + std::to_string(index));
    }
  }
  SubMesh& target = sub_meshes_[static_cast<std::size_t>(sub_mesh)];
  target.topology = topology;
  target.indices = std::move(indices);
}

}  // namespace engine

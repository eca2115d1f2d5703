/*
 * Enlarges a graphic's triangles so the outline shader has room to draw around the original shape.
 * Start checks the material's shader and, on a match, enables the extra vertex channels, writes
 * colour and width to the material and marks the mesh dirty. ModifyMesh then copies the triangles
 * into the shared scratch list, has them edited in place and puts them back. The width feeds both
 * mesh and material, so a later change needs SetParams for the shader and _Refresh for the
 * vertices.
 */
#include "widgets/outline_script.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/canvas.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/shader.hpp"
#include "platform/framework/log.hpp"

namespace Brem {

namespace {

using engine::Vector2;

// Edges no longer than this count as having no direction, which avoids dividing by zero.
constexpr float kShortestEdge = 0.00001f;

Vector2 Flat(const engine::Vector3& v) { return {v.x, v.y}; }
Vector2 Flat(const engine::Vector4& v) { return {v.x, v.y}; }

Vector2 NormalisedOrZero(Vector2 edge) {
  const float length = edge.Magnitude();
  return length > kShortestEdge ? Vector2{edge.x / length, edge.y / length} : Vector2{};
}

// The texture step for one unit along an edge; none for a degenerate edge.
float PerUnit(float offset, Vector2 edge) {
  const float length = edge.Magnitude();
  return length > kShortestEdge ? offset / length : 0.0f;
}

// Scratch for one rebuild, shared by every outline (main thread only).
std::vector<engine::UIVertex>& Scratch() {
  static std::vector<engine::UIVertex> vertices;
  return vertices;
}

}  // namespace

void OutlineScript::RegisterShader() { engine::Shader::Ensure(std::string(kShaderName)); }

void OutlineScript::Start() {
  if (CheckShader()) {
    SetShaderChannels();
    SetParams();
    _Refresh();
  }
}

void OutlineScript::ModifyMesh(engine::VertexHelper& geometry) {
  auto& vertices = Scratch();
  geometry.GetUIVertexStream(vertices);
  _ProcessVertices(vertices);
  // The triangles are already copied out; clearing here makes the grown ones replace the originals
  // instead of joining them.
  geometry.Clear();
  geometry.AddUIVertexTriangleStream(vertices);
}

bool OutlineScript::CheckShader() {
  const engine::Graphic* graphic = GetGraphic();
  if (graphic == nullptr) {
    framework::Log::Error("No Graphic Component !");
    return false;
  }
  const auto material = graphic->GetMaterial();
  if (material == nullptr) {
    framework::Log::Error("No Material !");
    return false;
  }
  if (material->GetShader() == nullptr || material->GetShader()->GetName() != kShaderName) {
    framework::Log::Error("Shader is Not quorvin/ui/OutlineShader");
    return false;
  }
  return true;
}

void OutlineScript::SetShaderChannels() {
  const engine::Graphic* graphic = GetGraphic();
  engine::Canvas* canvas = graphic != nullptr ? graphic->GetCanvas() : nullptr;
  if (canvas != nullptr) {
    // Adds to the mask instead of overwriting it, so channels already enabled on the canvas stay
    // on.
    canvas->SetAdditionalShaderChannels(canvas->AdditionalShaderChannels() | engine::kShaderChannelTexCoord1 |
                                        engine::kShaderChannelTexCoord2);
  }
}

void OutlineScript::SetParams() {
  const engine::Graphic* graphic = GetGraphic();
  const auto material = graphic != nullptr ? graphic->GetMaterial() : nullptr;
  if (material != nullptr) {
    material->SetColor("_OutlineColor", OutlineColor);
    material->SetFloat("_OutlineWidth", static_cast<float>(OutlineWidth));
  }
}

void OutlineScript::_Refresh() {
  if (engine::Graphic* graphic = GetGraphic(); graphic != nullptr) {
    graphic->SetVerticesDirty();
  }
}

void OutlineScript::_ProcessVertices(std::vector<engine::UIVertex>& vertices) const {
  const float width = static_cast<float>(OutlineWidth);
  for (std::size_t i = 0; i + 3 <= vertices.size(); i += 3) {
    engine::UIVertex* corner[3] = {&vertices[i], &vertices[i + 1], &vertices[i + 2]};
    // Copies are taken first because the corner loop overwrites the vertices while still relying
    // on the original edges and bounds.
    const Vector2 pa = Flat(corner[0]->position);
    const Vector2 pb = Flat(corner[1]->position);
    const Vector2 pc = Flat(corner[2]->position);
    const Vector2 ta = Flat(corner[0]->uv0);
    const Vector2 tb = Flat(corner[1]->uv0);
    const Vector2 tc = Flat(corner[2]->uv0);
    const Vector2 low = Vector2::Min(Vector2::Min(pa, pb), pc);
    const Vector2 high = Vector2::Max(Vector2::Max(pa, pb), pc);
    const Vector2 centre{(low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f};

    const Vector2 e1 = pb - pa;
    const Vector2 e2 = pc - pb;
    // Takes the more horizontal of the two edges as the x edge. For corners (0,0), (0,10),
    // (10,10), e1 is vertical and e2 horizontal, so e2 becomes x_edge.
    const bool first_is_x = std::fabs(NormalisedOrZero(e1).x) > std::fabs(NormalisedOrZero(e2).x);
    const Vector2 x_edge = first_is_x ? e1 : e2;
    const Vector2 y_edge = first_is_x ? e2 : e1;
    const Vector2 x_uv = first_is_x ? tb - ta : tc - tb;
    const Vector2 y_uv = first_is_x ? tc - tb : tb - ta;
    // An edge running left or down flips the sign, so an outward step still widens the texture
    // range.
    const float sx = x_edge.x > 0.0f ? 1.0f : -1.0f;
    const float sy = y_edge.y > 0.0f ? 1.0f : -1.0f;
    const Vector2 uv_min = Vector2::Min(Vector2::Min(ta, tb), tc);
    const Vector2 uv_max = Vector2::Max(Vector2::Max(ta, tb), tc);

    for (engine::UIVertex* vertex : corner) {
      const float dx = vertex->position.x > centre.x ? width : -width;
      const float dy = vertex->position.y > centre.y ? width : -width;
      vertex->position.x += dx;
      vertex->position.y += dy;
      // In that triangle, with width 1 and u growing by 0.5 along x_edge, the corner at x 0 moves
      // to -1, along_x is -0.1 and u shifts by -0.05, so the glyph is not stretched.
      const float along_x = PerUnit(dx, x_edge) * sx;
      const float along_y = PerUnit(dy, y_edge) * sy;
      vertex->uv0.x += x_uv.x * along_x + y_uv.x * along_y;
      vertex->uv0.y += x_uv.y * along_x + y_uv.y * along_y;
      vertex->uv1 = {uv_min.x, uv_min.y, 0.0f, 0.0f};
      vertex->uv2 = {uv_max.x, uv_max.y, 0.0f, 0.0f};
    }
  }
}

}  // namespace Brem

#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/color.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/vertex_helper.hpp"

namespace Brem {

// Outlines text (or any graphic of textured quads) in one pass: grows every
// triangle by the width, widens its texture coordinates to match, and hands
// the glyph's own texture rectangle to the outline shader in uv1 and uv2.
class OutlineScript : public engine::BaseMeshEffect {
 public:
  static constexpr std::string_view kShaderName = "quorvin/ui/OutlineShader";
  // Registers the outline shader (parameters "_OutlineColor", "_OutlineWidth")
  // unless one of its name exists.
  static void RegisterShader();

  std::string_view TypeName() const noexcept override { return "OutlineScript"; }

  void ModifyMesh(engine::VertexHelper& geometry) override;
  // Whether the graphic draws with the outline shader; logs why not.
  bool CheckShader();
  void SetShaderChannels();
  // The shader parameters from the two fields, set only at initialisation.
  void SetParams();
  void _Refresh();

  engine::Color OutlineColor = engine::Color::White();
  int OutlineWidth = 0;

 protected:
  void Start() override;

 private:
  void _ProcessVertices(std::vector<engine::UIVertex>& vertices) const;
};

}  // namespace Brem

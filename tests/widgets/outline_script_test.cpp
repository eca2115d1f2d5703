// The outline effect: quads grown by the width with their texture widened to
// match, the glyph rectangle in uv1 and uv2, and the shader check at start.

#include "widgets/outline_script.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/image.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/shader.hpp"
#include "tests/platform/engine/ui_test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace brem_test {
namespace {

using Brem::OutlineScript;
using engine::UIVertex;
using engine::Vector2;
using engine::Vector4;

// A glyph quad from (0, 0) to (10, 20) showing texture (0.2, 0.4)-(0.7, 0.9)
// as two triangles, as text builds them.
engine::VertexHelper Glyph() {
  // Corners run bottom left, top left, top right, bottom right. The triangles 0 1 2 and 2 3 0
  // share corners 0 and 2, so the expanded stream has six entries in the order 0, 1, 2, 2, 3, 0.
  engine::VertexHelper geometry;
  const engine::Color32 white{255, 255, 255, 255};
  geometry.AddVert({0, 0, 0}, white, {0.2f, 0.4f, 0.0f, 0.0f});
  geometry.AddVert({0, 20, 0}, white, {0.2f, 0.9f, 0.0f, 0.0f});
  geometry.AddVert({10, 20, 0}, white, {0.7f, 0.9f, 0.0f, 0.0f});
  geometry.AddVert({10, 0, 0}, white, {0.7f, 0.4f, 0.0f, 0.0f});
  geometry.AddTriangle(0, 1, 2);
  geometry.AddTriangle(2, 3, 0);
  return geometry;
}

// Compares all four parts, including the z and w that callers leave out of the expected value,
// with a small tolerance for float rounding.
void ExpectNear4(Vector4 actual, Vector4 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
  EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

class OutlineScriptTest : public engine_test::UiTest {
 protected:
  // The member initializers below run before this body, so the outline is added before the shader
  // is registered. That is enough, because the shader is first needed when the outline starts in a
  // world step.
  OutlineScriptTest() { OutlineScript::RegisterShader(); }

  // Calls ModifyMesh directly, with no frame involved. Each call begins with a fresh glyph, so
  // growth from one width does not add to the next.
  std::vector<UIVertex> Processed(int width) {
    outline.OutlineWidth = width;
    engine::VertexHelper geometry = Glyph();
    outline.ModifyMesh(geometry);
    std::vector<UIVertex> stream;
    geometry.GetUIVertexStream(stream);
    return stream;
  }

  // The order of these members matters: each initializer uses the one before it, from canvas to
  // box to the components on the box.
  engine::Canvas& canvas = MakeCanvas("Canvas");
  engine::RectTransform& box = Box("Label", canvas.GetTransform(), {0, 0}, {10, 20});
  engine::Image& image = box.GetGameObject().AddComponent<engine::Image>();
  OutlineScript& outline = box.GetGameObject().AddComponent<OutlineScript>();
};

TEST_F(OutlineScriptTest, QuadsGrowByTheWidthWithTheirTextureWidenedToMatch) {
  // Texture per unit: 0.05 along x (0.5 over 10) and 0.025 along y (0.5 over 20).
  struct Case {
    int width;
    std::vector<Vector2> positions;
    std::vector<Vector2> uvs;
  };
  // Six entries per case, in stream order. For width 2 the texture widens by 2 * 0.05 = 0.1 along
  // x, so 0.2 to 0.7 becomes 0.1 to 0.8, and by 2 * 0.025 = 0.05 along y, so 0.4 to 0.9 becomes
  // 0.35 to 0.95. Width 0 must leave the quad unchanged.
  const std::vector<Case> cases = {
      {2,
       {{-2, -2}, {-2, 22}, {12, 22}, {12, 22}, {12, -2}, {-2, -2}},
       {{0.1f, 0.35f}, {0.1f, 0.95f}, {0.8f, 0.95f}, {0.8f, 0.95f}, {0.8f, 0.35f}, {0.1f, 0.35f}}},
      {0,
       {{0, 0}, {0, 20}, {10, 20}, {10, 20}, {10, 0}, {0, 0}},
       {{0.2f, 0.4f}, {0.2f, 0.9f}, {0.7f, 0.9f}, {0.7f, 0.9f}, {0.7f, 0.4f}, {0.2f, 0.4f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const auto stream = Processed(c.width);
    // Stops the test on a wrong size, since the loop indexes the six expected entries by the
    // stream's length.
    ASSERT_EQ(stream.size(), 6u);
    for (std::size_t k = 0; k < stream.size(); ++k) {
      SCOPED_TRACE(k);
      ExpectNear4(Vector4(stream[k].position), Vector4(c.positions[k].x, c.positions[k].y));
      ExpectNear4(stream[k].uv0, Vector4(c.uvs[k].x, c.uvs[k].y));
      // uv1 and uv2 keep the lowest and highest texture corners of the ungrown glyph, so the same
      // values are expected for both widths.
      ExpectNear4(stream[k].uv1, Vector4(0.2f, 0.4f));
      ExpectNear4(stream[k].uv2, Vector4(0.7f, 0.9f));
    }
  }
}

TEST_F(OutlineScriptTest, DegenerateTrianglesAndEmptyMeshesStayFinite) {
  outline.OutlineWidth = 3;
  engine::VertexHelper empty;
  outline.ModifyMesh(empty);
  EXPECT_EQ(empty.CurrentVertCount(), 0);

  // Three identical vertices span no distance, so texture per unit would be 0 / 0. The texture
  // coordinate has to stay at 0.5 despite the width of 3.
  engine::VertexHelper point;
  for (int k = 0; k < 3; ++k) {
    point.AddVert({5, 5, 0}, {255, 255, 255, 255}, {0.5f, 0.5f, 0.0f, 0.0f});
  }
  point.AddTriangle(0, 1, 2);
  outline.ModifyMesh(point);
  for (const auto& vertex : point.Vertices()) {
    EXPECT_TRUE(std::isfinite(vertex.uv0.x) && std::isfinite(vertex.uv0.y));
    ExpectNear4(vertex.uv0, Vector4(0.5f, 0.5f));
  }
}

TEST_F(OutlineScriptTest, TheShaderIsCheckedOnceAtStartWithItsErrorLine) {
  struct Case {
    const char* what;
    std::shared_ptr<engine::Material> material;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"another shader", std::make_shared<engine::Material>(engine::Shader::Ensure("UI/Default")),
       "Shader is Not quorvin/ui/OutlineShader"},
      {"no material", nullptr, "No Material !"},
  };
  {
    // This capture ends with its block, so anything logged by that start is not counted in the
    // cases below.
    test_support::LogCapture fixture_start;  // the fixture's own outline starts first
    world.Step(0.1f);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RectTransform& other = Box(c.what, canvas.GetTransform(), {0, 0}, {10, 10});
    // The material is set before the world steps, because the check at start looks at what the
    // graphic has by then.
    other.GetGameObject().AddComponent<engine::Image>().SetMaterial(c.material);
    other.GetGameObject().AddComponent<OutlineScript>();
    test_support::LogCapture log;
    world.Step(0.1f);
    // The first step runs the check; this second one would add another record if the check were
    // repeated every frame, and exactly one is expected.
    world.Step(0.1f);
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, c.error);
    EXPECT_EQ(records[0].level, framework::LogLevel::Error);
    // Removes the object so that each case runs with only its own extra outline in the world.
    world.DestroyImmediate(other.GetGameObject());
  }
}

TEST_F(OutlineScriptTest, WithoutAGraphicTheCheckFails) {
  engine::RectTransform& bare = Box("Bare", canvas.GetTransform(), {0, 0}, {10, 10});
  auto& lonely = bare.GetGameObject().AddComponent<OutlineScript>();
  test_support::LogCapture log;
  // Called directly instead of through a world step, so the fixture's own outline does not start
  // and the log holds this one record.
  EXPECT_FALSE(lonely.CheckShader());
  const auto records = log.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "No Graphic Component !");
  EXPECT_EQ(records[0].level, framework::LogLevel::Error);
}

TEST_F(OutlineScriptTest, TheParametersAreSetOnlyAtStartWhileTheGrowthFollowsTheField) {
  // Find suffices here because the fixture's constructor has already registered the shader.
  auto material = std::make_shared<engine::Material>(engine::Shader::Find(OutlineScript::kShaderName));
  image.SetMaterial(material);
  outline.OutlineColor = engine::Color(1, 0, 0, 1);
  outline.OutlineWidth = 2;
  test_support::LogCapture log;
  // The first step starts the outline, which copies colour and width into the material. An empty
  // log means the shader check passed.
  world.Step(0.1f);
  EXPECT_TRUE(log.Records().empty());
  EXPECT_EQ(material->GetFloat("_OutlineWidth"), 2.0f);
  EXPECT_EQ(material->GetColor("_OutlineColor"), engine::Color(1, 0, 0, 1));
  // Masking with 3 keeps the two low bits, so other channels the canvas may have enabled do not
  // affect the comparison. These two channels carry uv1 and uv2.
  EXPECT_EQ(canvas.AdditionalShaderChannels() & 3, engine::kShaderChannelTexCoord1 | engine::kShaderChannelTexCoord2);

  // Changed after the start, so the material must keep its 2 while the next mesh rebuild picks up
  // the 5.
  outline.OutlineWidth = 5;
  world.Step(0.1f);
  EXPECT_EQ(material->GetFloat("_OutlineWidth"), 2.0f);
  // Rebuilds the mesh explicitly so that the outline's ModifyMesh runs with the new width.
  image.Rebuild();
  const auto& positions = image.GetMesh().Vertices();
  ASSERT_FALSE(positions.empty());
  // Finds the leftmost vertex. Growth by 5 puts it at -10; the old width of 2 would give -7.
  float low = positions[0].x;
  for (const auto& p : positions) {
    low = std::min(low, p.x);
  }
  EXPECT_NEAR(low, -5.0f - 5.0f, 1e-4f);  // the 10-wide image from -5, grown by 5
}

}  // namespace
}  // namespace brem_test

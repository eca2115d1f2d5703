// Engine.LineRenderer, Engine.RenderTexture, Engine.RenderTextureFormat and
// Engine.Graphics.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/line_renderer.hpp"
#include "platform/engine/render_texture.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::LineRenderer;
using engine::RenderTexture;
using engine::RenderTextureFormat;
using engine::Vector3;

void RegisterLineRenderer() {
  ComponentClass<LineRenderer>("Engine.LineRenderer")
      .Base<engine::Component>()
      .Property("positionCount", &LineRenderer::PositionCount, &LineRenderer::SetPositionCount)
      .Property("useWorldSpace", &LineRenderer::UseWorldSpace, &LineRenderer::SetUseWorldSpace)
      .Property("startWidth", &LineRenderer::StartWidth, &LineRenderer::SetStartWidth)
      .Property("endWidth", &LineRenderer::EndWidth, &LineRenderer::SetEndWidth)
      .Property("widthMultiplier", &LineRenderer::WidthMultiplier, &LineRenderer::SetWidthMultiplier)
      .Property("startColor", &LineRenderer::StartColor, &LineRenderer::SetStartColor)
      .Property("endColor", &LineRenderer::EndColor, &LineRenderer::SetEndColor)
      .Property("sharedMaterial", &LineRenderer::SharedMaterial, &LineRenderer::SetSharedMaterial)
      .Property("material", &LineRenderer::SharedMaterial, &LineRenderer::SetSharedMaterial)
      .Property("sortingOrder", &LineRenderer::SortingOrder, &LineRenderer::SetSortingOrder)
      .Method("SetPosition", &LineRenderer::SetPosition)
      .Method("GetPosition", &LineRenderer::GetPosition)
      .Method("GetWorldPosition", &LineRenderer::GetWorldPosition)
      .Method("SetPositions",
              [](LineRenderer& self, std::vector<Vector3> positions) { self.SetPositions(std::move(positions)); })
      .Method("GetPositions", [](const LineRenderer& self) { return self.GetPositions(); });
}

void RegisterRenderTextures() {
  scripting::Enum<RenderTextureFormat>("Engine.RenderTextureFormat")
      .Value("ARGB32", RenderTextureFormat::ARGB32)
      .Value("Default", RenderTextureFormat::Default)
      .Value("ARGBHalf", RenderTextureFormat::ARGBHalf)
      .Value("RGB565", RenderTextureFormat::RGB565)
      .Value("R8", RenderTextureFormat::R8);
  scripting::Class<RenderTexture>("Engine.RenderTexture")
      .Base<engine::Texture2D>()
      .Constructor([](int width, int height, int /*depth*/, RenderTextureFormat format) {
        return std::make_shared<RenderTexture>("", width, height, format);
      }, scripting::Defaults(0, RenderTextureFormat::Default))
      .Property("format", &RenderTexture::Format)
      .Static("GetTemporary",
              [](int width, int height, int /*depth*/, RenderTextureFormat format) {
                return RenderTexture::GetTemporary(width, height, format);
              },
              scripting::Defaults(0, RenderTextureFormat::Default))
      .Static("ReleaseTemporary", &RenderTexture::ReleaseTemporary);
  scripting::StaticClass("Engine.Graphics")
      .Static("Blit",
              [](const engine::Texture2D& source, engine::Texture2D& destination,
                 std::shared_ptr<engine::Material> material, int pass) {
                engine::Graphics::Blit(source, destination, material.get(), pass);
              },
              scripting::Defaults(std::shared_ptr<engine::Material>(), 0));
}

}  // namespace

void RegisterRenderData() {
  RegisterLineRenderer();
  RegisterRenderTextures();
}

}  // namespace exports

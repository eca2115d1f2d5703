// Engine.Texture2D, Engine.Sprite, Engine.SpriteAtlas, Engine.Font,
// Engine.Shader, Engine.Material and Engine.Mesh.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/material.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/engine/shader.hpp"
#include "platform/engine/texture.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::Color;
using engine::Color32;
using engine::Material;
using engine::Mesh;
using engine::MeshTopology;
using engine::Rect;
using engine::Shader;
using engine::Sprite;
using engine::Texture2D;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// Gives scripts the assets that drawing needs and ways to create several of them. Textures feed
// sprites through Sprite.Create, a shader found by name feeds a new material, and a mesh starts
// empty and is filled through its setters. What a script creates is made with std::make_shared, so
// it can be shared between the script and the native objects that keep it. RegisterUiAssets runs
// the three groups, none of which passes a result to another.
void RegisterImages() {
  using engine::FilterMode;
  scripting::Enum<FilterMode>("Engine.FilterMode")
      .Value("Point", FilterMode::Point)
      .Value("Bilinear", FilterMode::Bilinear)
      .Value("Trilinear", FilterMode::Trilinear);
  // Width and height are given to the constructor and have no setter afterwards. SetPixels32 takes
  // its vector by value and moves it on, which spares a second copy of what may be a large array.
  scripting::Class<Texture2D>("Engine.Texture2D")
      .Base<engine::Object>()
      .Constructor([](int width, int height) { return std::make_shared<Texture2D>("", width, height); })
      .Property("width", &Texture2D::Width)
      .Property("height", &Texture2D::Height)
      .Property("filterMode", &Texture2D::GetFilterMode, &Texture2D::SetFilterMode)
      .Method("GetPixel", &Texture2D::GetPixel)
      .Method("SetPixels32",
              [](Texture2D& self, std::vector<Color32> pixels) { self.SetPixels(std::move(pixels)); });
  // The pivot a script gives is a fraction of the rectangle, as sprites are
  // made in the scripts' engine; the sprite keeps it in pixels.
  scripting::Class<Sprite>("Engine.Sprite")
      .Base<engine::Object>()
      .Static("Create",
              [](std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot) {
                // Scale multiplies component by component: a pivot of (0.5, 0.5) on a rectangle of
                // 100 by 40 is stored as (50, 20), and that is what the pivot property gives back.
                // The position of the rectangle within the texture plays no part, since just its
                // size is used.
                return std::make_shared<Sprite>("", std::move(texture), rect,
                                                Vector2::Scale(pivot, rect.Size()));
              })
      .Property("texture", &Sprite::Texture)
      .Property("rect", &Sprite::GetRect)
      .Property("pivot", &Sprite::Pivot)
      .Property("textureRect", &Sprite::TextureCoordinates);
  // No constructor is registered for the atlas; its sprites are reached through GetSprite.
  scripting::Class<engine::SpriteAtlas>("Engine.SpriteAtlas")
      .Base<engine::Object>()
      .Property("spriteCount", &engine::SpriteAtlas::SpriteCount)
      .Method("GetSprite", &engine::SpriteAtlas::GetSprite);
  scripting::Class<engine::Font>("Engine.Font")
      .Base<engine::Object>()
      .Constructor([](std::string name) { return std::make_shared<engine::Font>(std::move(name)); })
      .Property("advance", &engine::Font::Advance, &engine::Font::SetAdvance);
}

void RegisterMaterials() {
  // Scripts get a shader through Find, as no constructor is registered. Its renderQueue has no
  // setter here, while the one on Material can be assigned.
  scripting::Class<Shader>("Engine.Shader")
      .Base<engine::Object>()
      .Property("renderQueue", &Shader::RenderQueue)
      .Static("Find", [](const std::string& name) { return Shader::Find(name); });
  // The two constructors are told apart by their argument. A shader gives a new material that uses
  // it; a material gives a copy made by the copy constructor, a separate object on which later
  // calls such as SetFloat do not act on the source.
  scripting::Class<Material>("Engine.Material")
      .Base<engine::Object>()
      .Constructor(
          [](std::shared_ptr<Shader> shader) { return std::make_shared<Material>(std::move(shader)); })
      .Constructor([](const Material& source) { return std::make_shared<Material>(source); })
      .Property("shader", &Material::GetShader, &Material::SetShader)
      .Property("renderQueue", &Material::RenderQueue, &Material::SetRenderQueue)
      .Method("GetFloat", &Material::GetFloat)
      .Method("SetFloat", &Material::SetFloat)
      .Method("GetColor", &Material::GetColor)
      .Method("SetColor", &Material::SetColor)
      .Method("GetVector", &Material::GetVector)
      .Method("SetVector", &Material::SetVector)
      .Method("GetTexture", &Material::GetTexture)
      .Method("SetTexture", &Material::SetTexture)
      .Method("HasProperty", &Material::HasProperty);
}

// Some data can be set in two ways that end in the same native call: assigning vertices and
// calling SetVertices, or assigning colors32 and calling SetColors. A change to one of those
// setters therefore affects both routes.
void RegisterMesh() {
  scripting::Enum<MeshTopology>("Engine.MeshTopology")
      .Value("Triangles", MeshTopology::Triangles)
      .Value("Lines", MeshTopology::Lines);
  // For the four methods registered with Defaults(0), the last argument may be left out and is
  // then 0. GetUVs and SetUVs have no default, so a script has to pass each of their arguments.
  scripting::Class<Mesh>("Engine.Mesh")
      .Base<engine::Object>()
      .Constructor([] { return std::make_shared<Mesh>(); })
      .Property("vertices", &Mesh::Vertices, &Mesh::SetVertices)
      .Property("normals", &Mesh::Normals, &Mesh::SetNormals)
      .Property("tangents", &Mesh::Tangents, &Mesh::SetTangents)
      .Property("colors32", &Mesh::Colors32, &Mesh::SetColors32)
      .Property("vertexCount", &Mesh::VertexCount)
      .Property("subMeshCount", &Mesh::SubMeshCount, &Mesh::SetSubMeshCount)
      .Method("Clear", &Mesh::Clear)
      .Method("SetVertices", &Mesh::SetVertices)
      .Method("SetColors", &Mesh::SetColors32)
      .Method("GetUVs", &Mesh::GetUVs)
      .Method("SetUVs", &Mesh::SetUVs)
      .Method("GetIndices", &Mesh::GetIndices, scripting::Defaults(0))
      .Method("SetIndices", &Mesh::SetIndices, scripting::Defaults(0))
      .Method("GetTopology", &Mesh::GetTopology, scripting::Defaults(0))
      .Method("SetTriangles", &Mesh::SetTriangles, scripting::Defaults(0));
}

}  // namespace

void RegisterUiAssets() {
  RegisterImages();
  RegisterMaterials();
  RegisterMesh();
}

}  // namespace exports

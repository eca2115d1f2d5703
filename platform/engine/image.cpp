/*
 * Draws a sprite as one quad over the rectangle; changing either sprite only marks the graphic
 * dirty, and the next rebuild picks up the one in force.
 */
#include "platform/engine/image.hpp"

namespace engine {

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  sprite_ = std::move(sprite);
  SetAllDirty();
}

void Image::SetOverrideSprite(std::shared_ptr<Sprite> sprite) {
  override_sprite_ = std::move(sprite);
  SetAllDirty();
}

void Image::SetNativeSize() {
  if (ActiveSprite() && GetRectTransform() != nullptr) {
    RectTransform& rect = *GetRectTransform();
    Vector2 size = ActiveSprite()->GetRect().Size();
    // Bringing the anchors together removes any stretch with the parent, so the size delta alone
    // is the size: a 64 by 32 sprite gives 64 by 32.
    rect.SetAnchorMax(rect.AnchorMin());
    rect.SetSizeDelta(size);
  }
}

void Image::OnPopulateMesh(VertexHelper& geometry) {
  geometry.Clear();
  Rect rect = GetPixelAdjustedRect();
  Rect uv = ActiveSprite() ? ActiveSprite()->TextureCoordinates() : Rect(0, 0, 1, 1);
  Color32 color = VertexColor();
  // Corners pair with texture corners: coordinates spanning x 0.5 to 1 put 0.5 on the left
  // vertices.
  geometry.AddVert(Vector3(rect.XMin(), rect.YMin()), color, {uv.XMin(), uv.YMin(), 0, 0});
  geometry.AddVert(Vector3(rect.XMin(), rect.YMax()), color, {uv.XMin(), uv.YMax(), 0, 0});
  geometry.AddVert(Vector3(rect.XMax(), rect.YMax()), color, {uv.XMax(), uv.YMax(), 0, 0});
  geometry.AddVert(Vector3(rect.XMax(), rect.YMin()), color, {uv.XMax(), uv.YMin(), 0, 0});
  geometry.AddTriangle(0, 1, 2);
  geometry.AddTriangle(2, 3, 0);
}

}  // namespace engine

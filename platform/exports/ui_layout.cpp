// Engine.RectTransform, Engine.RectTransformUtility, Engine.Camera,
// Engine.Ray, Engine.Canvas, Engine.CanvasGroup and Engine.SortingLayer.

#include <vector>

#include "platform/engine/canvas.hpp"
#include "platform/engine/handle_list.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/rect_transform_utility.hpp"
#include "platform/engine/render_texture.hpp"
#include "platform/engine/sorting_layers.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/out.hpp"

namespace exports {

namespace {

using engine::Camera;
using engine::Canvas;
using engine::CanvasGroup;
using engine::RectTransform;
using engine::RectTransformUtility;
using engine::Vector2;
using engine::Vector3;

void RegisterRectTransform() {
  scripting::Enum<RectTransform::Axis>("Engine.RectTransformAxis")
      .Value("Horizontal", RectTransform::Axis::Horizontal)
      .Value("Vertical", RectTransform::Axis::Vertical);
  ComponentClass<RectTransform>("Engine.RectTransform")
      .Base<engine::Transform>()
      .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
      .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
      .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
      .Property("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
      .Property("anchoredPosition3D", &RectTransform::AnchoredPosition3D,
                &RectTransform::SetAnchoredPosition3D)
      .Property("offsetMin", &RectTransform::OffsetMin, &RectTransform::SetOffsetMin)
      .Property("offsetMax", &RectTransform::OffsetMax, &RectTransform::SetOffsetMax)
      .Property("rect", &RectTransform::GetRect)
      .Method("GetWorldCorners",
              [](const RectTransform& self) {
                auto corners = self.GetWorldCorners();
                return std::vector<Vector3>(corners.begin(), corners.end());
              })
      .Method("GetLocalCorners",
              [](const RectTransform& self) {
                auto corners = self.GetLocalCorners();
                return std::vector<Vector3>(corners.begin(), corners.end());
              })
      .Method("ForceUpdateRectTransforms", &RectTransform::ForceUpdateRectTransforms)
      .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors)
      .Method("Stretch", &RectTransform::Stretch);

  // The conversions answer (found, point) as the scripts' out parameters do.
  scripting::StaticClass("Engine.RectTransformUtility")
      .Static(
          "ScreenPointToLocalPointInRectangle",
          [](const RectTransform& rect, Vector2 point, const Camera* camera, scripting::Out<Vector2> local) {
            auto found = RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, point, camera);
            local = found.value_or(Vector2());
            return found.has_value();
          })
      .Static(
          "ScreenPointToWorldPointInRectangle",
          [](const RectTransform& rect, Vector2 point, const Camera* camera, scripting::Out<Vector3> world) {
            auto found = RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, point, camera);
            world = found.value_or(Vector3());
            return found.has_value();
          })
      .Static("RectangleContainsScreenPoint",
              [](const RectTransform& rect, Vector2 point, const Camera* camera) {
                return RectTransformUtility::RectangleContainsScreenPoint(rect, point, camera);
              })
      .Static("WorldToScreenPoint", [](const Camera* camera, Vector3 world) {
        return RectTransformUtility::WorldToScreenPoint(camera, world);
      });
}

void RegisterCamera() {
  scripting::Class<engine::Ray>("Engine.Ray", scripting::kValueType)
      .Constructor([](Vector3 origin, Vector3 direction) {
        return engine::Ray{origin, direction.Normalized()};
      })
      .Field("origin", &engine::Ray::origin)
      .Field("direction", &engine::Ray::direction)
      .Method("GetPoint", &engine::Ray::GetPoint);
  ComponentClass<Camera>("Engine.Camera")
      .Base<engine::Component>()
      .Property("orthographic", &Camera::Orthographic, &Camera::SetOrthographic)
      .Property("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView)
      .Property("orthographicSize", &Camera::OrthographicSize, &Camera::SetOrthographicSize)
      .Property("nearClipPlane", &Camera::NearClipPlane, &Camera::SetNearClipPlane)
      .Property("farClipPlane", &Camera::FarClipPlane, &Camera::SetFarClipPlane)
      .Property("depth", &Camera::Depth, &Camera::SetDepth)
      .Property("cullingMask", &Camera::CullingMask, &Camera::SetCullingMask)
      .Property("rect", &Camera::ViewportRect, &Camera::SetViewportRect)
      .Property("targetTexture", &Camera::TargetTexture, &Camera::SetTargetTexture)
      .Property("pixelRect", &Camera::PixelRect)
      .Property("pixelWidth", &Camera::PixelWidth)
      .Property("pixelHeight", &Camera::PixelHeight)
      .Property("aspect", &Camera::Aspect)
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
      .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
      .Method("ScreenPointToRay", &Camera::ScreenPointToRay)
      .StaticProperty("main", &Camera::Main)
      .StaticProperty("allCameras", [] { return engine::LiveHandles(Camera::AllCameras()); })
      .StaticProperty("allCamerasCount", [] { return static_cast<int>(Camera::AllCameras().size()); });
}

void RegisterCanvas() {
  using engine::RenderMode;
  scripting::Enum<RenderMode>("Engine.RenderMode")
      .Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
      .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
      .Value("WorldSpace", RenderMode::WorldSpace);
  scripting::StaticClass("Engine.AdditionalCanvasShaderChannels")
      .Constant("None", int{engine::kShaderChannelNone})
      .Constant("TexCoord1", int{engine::kShaderChannelTexCoord1})
      .Constant("TexCoord2", int{engine::kShaderChannelTexCoord2})
      .Constant("TexCoord3", int{engine::kShaderChannelTexCoord3})
      .Constant("Normal", int{engine::kShaderChannelNormal})
      .Constant("Tangent", int{engine::kShaderChannelTangent});
  ComponentClass<Canvas>("Engine.Canvas")
      .Base<engine::Component>()
      .Property("renderMode", &Canvas::GetRenderMode, &Canvas::SetRenderMode)
      .Property("worldCamera", &Canvas::WorldCamera, &Canvas::SetWorldCamera)
      .Property("planeDistance", &Canvas::PlaneDistance, &Canvas::SetPlaneDistance)
      .Property("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder)
      .Property("overrideSorting", &Canvas::OverrideSorting, &Canvas::SetOverrideSorting)
      .Property("sortingLayerName", &Canvas::SortingLayerName,
                [](Canvas& self, std::string name) { self.SetSortingLayerName(std::move(name)); })
      .Property("additionalShaderChannels", &Canvas::AdditionalShaderChannels,
                &Canvas::SetAdditionalShaderChannels)
      .Property("scaleFactor", &Canvas::ScaleFactor, &Canvas::SetScaleFactor)
      .Property("isRootCanvas", &Canvas::IsRootCanvas)
      .Property("rootCanvas", [](Canvas& self) { return &self.RootCanvas(); })
      .Static("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
  ComponentClass<CanvasGroup>("Engine.CanvasGroup")
      .Base<engine::Component>()
      .Property("alpha", &CanvasGroup::Alpha, &CanvasGroup::SetAlpha)
      .Property("interactable", &CanvasGroup::Interactable, &CanvasGroup::SetInteractable)
      .Property("blocksRaycasts", &CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
      .Property("ignoreParentGroups", &CanvasGroup::IgnoreParentGroups, &CanvasGroup::SetIgnoreParentGroups);
  scripting::StaticClass("Engine.SortingLayer")
      .StaticProperty("layers", [] { return engine::SortingLayers::Names(); })
      .Static("GetLayerValueFromName",
              [](const std::string& name) { return engine::SortingLayers::Position(name); });
}

}  // namespace

void RegisterUiLayout() {
  RegisterRectTransform();
  RegisterCamera();
  RegisterCanvas();
}

}  // namespace exports

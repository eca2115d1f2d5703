// The engine's and the framework's component types in the registry templates
// and AddComponent go through, under the names scripts know them by.

#include "platform/engine/component_types.hpp"
#include "platform/engine/transform.hpp"
#include "platform/exports/groups.hpp"
#include "platform/framework/managers.hpp"

namespace exports {

namespace {

using engine::ComponentTypes;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void RegisterEngineComponentTypes() {
  ComponentTypes::Describe<engine::Component>("Engine.Component");
  ComponentTypes::Register<Transform>("Engine.Transform")
      .Base<engine::Component>()
      .Property<Vector3>("localPosition", &Transform::SetLocalPosition)
      .Property<Quaternion>("localRotation", &Transform::SetLocalRotation)
      .Property<Vector3>("localEulerAngles", &Transform::SetLocalEulerAngles)
      .Property<Vector3>("localScale", &Transform::SetLocalScale);
}

// The framework makes one of each manager; templates and scripts only name them.
void RegisterFrameworkComponentTypes() {
  ComponentTypes::Describe<framework::FrameworkComponent>("Framework.FrameworkComponent")
      .Base<engine::Component>();
#define BREM_DESCRIBE_MANAGER(type, name) \
  ComponentTypes::Describe<framework::type>("Framework." #type).Base<framework::FrameworkComponent>();
  BREM_FRAMEWORK_MANAGERS(BREM_DESCRIBE_MANAGER)
#undef BREM_DESCRIBE_MANAGER
}

}  // namespace

void RegisterComponentTypes() {
  RegisterEngineComponentTypes();
  RegisterUIComponentTypes();
  RegisterRenderComponentTypes();
  RegisterMotionComponentTypes();
  RegisterFrameworkComponentTypes();
}

}  // namespace exports

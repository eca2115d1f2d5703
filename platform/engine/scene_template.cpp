/*
 * Turns loaded template data into live scene objects, and reports a template's name and size.
 * Instantiate walks the flat node list twice: the first pass creates objects and components and
 * records them in a Copy by node and component index; the second runs SetUp on each component,
 * which sets properties and binds events by looking targets up in that Copy. The passes cannot be
 * merged, since a reference may lead to a node later in the list.
 */
#include "platform/engine/scene_template.hpp"

#include <vector>

#include "platform/engine/scene_template_data.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace {

// The live objects and components of one copy, by node.
struct Copy {
  std::vector<GameObject*> objects;
  std::vector<std::vector<Component*>> components;

  // Usable once the first pass of Instantiate is over. For example {-1, kObject} gives null, {2,
  // kObject} the object of node 2, and {2, 0} that node's first declared component.
  Object* Resolve(const TemplateTarget& target) const {
    if (target.node < 0) {
      return nullptr;
    }
    GameObject* object = objects[static_cast<std::size_t>(target.node)];
    if (target.component == TemplateTarget::kObject) {
      return object;
    }
    if (target.component == TemplateTarget::kTransform) {
      return &object->GetTransform();
    }
    return components[static_cast<std::size_t>(target.node)][static_cast<std::size_t>(target.component)];
  }
};

void SetUp(const TemplateComponent& described, Component& component, const Copy& copy) {
  for (const TemplateAssignment& assignment : described.assignments) {
    switch (assignment.property->kind) {
      case PropertyKind::Reference:
        assignment.property->set(component, copy.Resolve(assignment.targets.front()));
        break;
      case PropertyKind::ReferenceArray: {
        std::vector<Object*> targets;
        targets.reserve(assignment.targets.size());
        for (const TemplateTarget& target : assignment.targets) {
          targets.push_back(copy.Resolve(target));
        }
        assignment.property->set(component, std::move(targets));
        break;
      }
      default:
        assignment.property->set(component, assignment.value);
        break;
    }
  }
  for (const TemplateBinding& binding : described.bindings) {
    // The loader resolves a binding to a component or the transform, never to the scene object
    // itself, which this cast relies on. The listener keeps a handle, so a call after the target
    // is gone does nothing.
    Handle<Component> target(MakeHandle(static_cast<Component*>(copy.Resolve(binding.target))));
    const MethodDescription* method = binding.method;
    binding.event->add_listener(component, [target, method] {
      if (Component* live = target.Get()) {
        method->call(*live);
      }
    });
  }
  if (!described.enabled) {
    component.SetEnabled(false);
  }
}

}  // namespace

const std::string& SceneTemplate::Name() const noexcept {
  return data_->name;
}

std::size_t SceneTemplate::ObjectCount() const noexcept {
  return data_->nodes.size();
}

GameObject& SceneTemplate::Instantiate(World& world, Transform* parent) const {
  if (parent != nullptr && (&parent->GetWorld() != &world || parent->GetGameObject().IsDestroyed())) {
    throw std::invalid_argument("the parent of the copy of template \"" + data_->name +
                                "\" is not in this scene");
  }
  const auto& nodes = data_->nodes;
  Copy copy;
  copy.objects.resize(nodes.size());
  copy.components.resize(nodes.size());

  // Built inactive at the scene root, so nothing runs on a partial copy and a
  // failure leaves the parent as it was.
  GameObject& root = world.CreateGameObject(nodes.front().name);
  root.SetActive(false);
  try {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const TemplateNode& node = nodes[i];
      // Pre-order guarantees that the parent's entry in copy.objects is already filled here.
      GameObject& object =
          i == 0 ? root
                 : world.CreateGameObject(
                       node.name, &copy.objects[static_cast<std::size_t>(node.parent)]->GetTransform());
      // The root stays inactive whatever its node says; its own flag is applied last.
      if (i != 0) {
        object.SetActive(node.active);
      }
      object.SetLayer(node.layer);
      copy.objects[i] = &object;
      auto& components = copy.components[i];
      components.reserve(node.components.size());
      for (const TemplateComponent& described : node.components) {
        // Added in declared order, so a position here equals the component index stored in a
        // TemplateTarget.
        components.push_back(&described.type->AddTo(object));
      }
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const auto& described_components = nodes[i].components;
      for (std::size_t c = 0; c < described_components.size(); ++c) {
        SetUp(described_components[c], *copy.components[i][c], copy);
      }
    }
    // Still inside the try, so a failure to attach also destroys the copy.
    root.GetTransform().SetParent(parent, false);
  } catch (...) {
    world.DestroyImmediate(root);
    throw;
  }
  root.SetActive(nodes.front().active);
  return root;
}

}  // namespace engine

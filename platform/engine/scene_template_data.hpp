#pragma once

// The loaded form of a template, shared by its loader and its instantiation.

#include <string>
#include <vector>

#include "platform/engine/component_types.hpp"
#include "platform/engine/scene_template.hpp"

namespace engine {

// A scene object or component of the same copy, by node and by the index of
// the component among the node's declared ones.
struct TemplateTarget {
  static constexpr int kObject = -1;     // the scene object itself
  static constexpr int kTransform = -2;  // its transform, not declared
  int node = -1;                         // -1: null
  int component = kObject;
};

struct TemplateAssignment {
  const PropertyDescription* property = nullptr;
  PropertyValue value;                  // every kind but references
  std::vector<TemplateTarget> targets;  // references: one, or the array's
};

struct TemplateBinding {
  const EventDescription* event = nullptr;
  TemplateTarget target;
  const MethodDescription* method = nullptr;
};

struct TemplateComponent {
  const ComponentType* type = nullptr;
  bool enabled = true;
  std::vector<TemplateAssignment> assignments;
  std::vector<TemplateBinding> bindings;
};

struct TemplateNode {
  std::string name;
  int parent = -1;
  bool active = true;
  int layer = 0;
  std::vector<TemplateComponent> components;
  std::vector<int> children;
};

struct SceneTemplate::Data {
  std::string name;
  std::vector<TemplateNode> nodes;  // pre-order: parents before their children
};

}  // namespace engine

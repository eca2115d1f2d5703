// Framework.ConfigComponent and Framework.DataNodeComponent.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/config_component.hpp"
#include "platform/framework/data_node_component.hpp"
#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/lua_value.hpp"

namespace exports {

namespace {

using framework::ConfigComponent;
using framework::DataNode;
using framework::DataNodeComponent;
using scripting::LuaType;
using scripting::LuaValue;

// Defaults supplies the trailing fallback argument of the getters when a script leaves it out, for
// example 0 for GetInt and false for GetBool.
void RegisterConfig() {
  using scripting::Defaults;
  ComponentClass<ConfigComponent>("Framework.ConfigComponent")
      .Base<framework::FrameworkComponent>()
      .Property("Count", &ConfigComponent::Count)
      .Method("AddConfig", &ConfigComponent::AddConfig)
      .Method("ParseData", &ConfigComponent::ParseData)
      .Method("HasConfig", &ConfigComponent::HasConfig)
      .Method("RemoveConfig", &ConfigComponent::RemoveConfig)
      .Method("RemoveAllConfigs", &ConfigComponent::RemoveAllConfigs)
      .Method("GetBool", &ConfigComponent::GetBool, Defaults(false))
      .Method("GetInt", &ConfigComponent::GetInt, Defaults(0))
      .Method("GetFloat", &ConfigComponent::GetFloat, Defaults(0.0f))
      .Method("GetString", &ConfigComponent::GetString, Defaults(std::string_view()));
}

// Visits whichever alternative the node holds. The monostate case needs its own branch because it
// has no script value to convert; it becomes a default LuaValue, the counterpart of the Nil case
// in FromLua.
LuaValue ToLua(const DataNode::Value& value) {
  return std::visit(
      [](const auto& held) -> LuaValue {
        if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>) {
          return {};
        } else {
          return held;
        }
      },
      value);
}

// Keeps integers and other numbers apart, so 3 is stored as an integer and 1.5 as a floating-point
// number. A type without a case, such as a table, and an accessor that yields nothing both leave
// the switch and reach the throw.
DataNode::Value FromLua(const LuaValue& value) {
  switch (value.Type()) {
    case LuaType::Nil:
      return {};
    case LuaType::Boolean:
      return value.ToBoolean();
    case LuaType::Integer:
      if (const auto integer = value.Integer()) {
        return *integer;
      }
      break;
    case LuaType::Number:
      if (const auto number = value.Number()) {
        return *number;
      }
      break;
    case LuaType::String:
      if (const std::string* text = value.String()) {
        return *text;
      }
      break;
    default:
      break;
  }
  throw std::invalid_argument("data nodes hold nil, booleans, numbers and strings, not a " +
                              scripting::LuaTypeName(value.Type()));
}

// Nodes are reached by path: the tree owns them, so scripts hold no node.
void RegisterDataNode() {
  // SetData converts its value before the tree is touched, so a rejected value throws and leaves
  // the nodes as they were. GetData returns a converted value and HasNode only a boolean, which
  // keeps node pointers on the C++ side.
  ComponentClass<DataNodeComponent>("Framework.DataNodeComponent")
      .Base<framework::FrameworkComponent>()
      .Method("GetData",
              [](DataNodeComponent& nodes, std::string_view path) { return ToLua(nodes.GetData(path)); })
      .Method("SetData", [](DataNodeComponent& nodes, std::string_view path,
                            const LuaValue& value) { nodes.SetData(path, FromLua(value)); })
      .Method("HasNode",
              [](DataNodeComponent& nodes, std::string_view path) { return nodes.GetNode(path) != nullptr; })
      .Method("RemoveNode",
              [](DataNodeComponent& nodes, std::string_view path) { return nodes.RemoveNode(path); })
      .Method("Clear", &DataNodeComponent::Clear);
}

}  // namespace

// The one function here with external linkage; the helpers above sit in the unnamed namespace and
// are reached only through it.
void RegisterDataManagers() {
  RegisterConfig();
  RegisterDataNode();
}

}  // namespace exports

// Framework.DebuggerWindow and Framework.DebuggerComponent: scripts create
// pages of the program's types and register them.

#include <memory>
#include <string>

#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/debugger_component.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

void RegisterDebugger() {
  using framework::DebuggerComponent;
  using framework::DebuggerWindow;
  scripting::Class<DebuggerWindow>("Framework.DebuggerWindow");
  ComponentClass<DebuggerComponent>("Framework.DebuggerComponent")
      .Base<framework::FrameworkComponent>()
      .Method("RegisterDebuggerWindow",
              [](DebuggerComponent& debugger, std::string path, std::shared_ptr<DebuggerWindow> window) {
                debugger.RegisterDebuggerWindow(std::move(path), std::move(window));
              })
      .Method("GetDebuggerWindow", [](const DebuggerComponent& debugger,
                                      const std::string& path) { return debugger.GetDebuggerWindow(path); })
      .Method("GetDebuggerWindowPaths", &DebuggerComponent::GetDebuggerWindowPaths);
}

}  // namespace exports

#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/scripting/type_info.hpp"

namespace Brem {

// A template's authored component lists and child lookup, for scripts.
class UIBinder final : public engine::Cloneable<UIBinder> {
 public:
  std::string_view TypeName() const noexcept override { return "UIBinder"; }

  std::vector<engine::Handle<engine::Object>> BindComponents;
  std::vector<std::string> ArrayUINames;

  // The forms' child lookup, from TRANS or this binder's own transform.
  engine::Object* GetComponent(const scripting::TypeInfo* type, const std::string& url, engine::Transform* trans);

 protected:
  void RemapReferences(const engine::CloneMap& copies) override;
};

}  // namespace Brem

/*
 * Remaps a cloned binder's component handles through the clone map, and looks up children from a
 * given transform or, when that is null, its own.
 */
#include "lua_host/ui_binder.hpp"

#include "lua_host/child_lookup.hpp"
#include "platform/engine/clone_map.hpp"

namespace Brem {

void UIBinder::RemapReferences(const engine::CloneMap& copies) {
  copies.RemapAll(BindComponents);
}

engine::Object* UIBinder::GetComponent(const scripting::TypeInfo* type, const std::string& url,
                                       engine::Transform* trans) {
  return FindChildComponent(trans != nullptr ? *trans : GetTransform(), type, url);
}

}  // namespace Brem

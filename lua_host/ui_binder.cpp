#include "lua_host/ui_binder.hpp"

#include "lua_host/child_lookup.hpp"

namespace Brem {

engine::Object* UIBinder::GetComponent(const scripting::TypeInfo* type, const std::string& url,
                                       engine::Transform* trans) {
  return FindChildComponent(trans != nullptr ? *trans : GetTransform(), type, url);
}

}  // namespace Brem

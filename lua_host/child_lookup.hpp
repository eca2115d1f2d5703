#pragma once

#include <string_view>

#include "platform/engine/object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/scripting/type_info.hpp"

namespace Brem {

// A script's lookup of a child: from START down the slash-separated path URL
// (START itself for an empty one), the scene object when TYPE is the scene
// object type, otherwise the first component of TYPE there (the transform for
// the transform types). Null when the child or the component is missing.
// Throws std::invalid_argument for a TYPE that is none.
engine::Object* FindChildComponent(engine::Transform& start, const scripting::TypeInfo* type, std::string_view url);

}  // namespace Brem

#pragma once

// Any exported object a script hands in, for native code that works on
// registered types as data (the JSON helper reads and fills them by their
// properties).

#include <memory>

namespace engine {
class Object;
}

namespace scripting {

class TypeInfo;

struct NativeObject {
  const TypeInfo* type = nullptr;  // its exact registered type
  void* object = nullptr;          // an object of exactly `type`
  // Holds an engine object alive while native code uses it; the Lua argument
  // holds records and values.
  std::shared_ptr<engine::Object> keep;
};

}  // namespace scripting

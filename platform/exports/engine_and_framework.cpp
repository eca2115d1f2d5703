#include "platform/exports/engine_and_framework.hpp"

#include "platform/exports/groups.hpp"

namespace exports {

void RegisterEngineAndFramework() {
  // A function-local static runs once even when two threads race to it.
  static const bool registered = [] {
    RegisterVectors();
    RegisterQuaternion();
    RegisterColorAndRect();
    RegisterMathfAndRandom();
    RegisterScene();
    RegisterTransform();
    RegisterTimeAndDevice();
    RegisterFrameworkEntry();
    RegisterEvents();
    RegisterProcedures();
    RegisterSettingsAndLocalization();
    RegisterDataManagers();
    RegisterManagers();
    return true;
  }();
  (void)registered;
}

}  // namespace exports

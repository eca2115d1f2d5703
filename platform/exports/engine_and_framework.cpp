#include "platform/exports/engine_and_framework.hpp"

#include "platform/exports/groups.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

void RegisterEngineAndFramework() {
  scripting::RegisterOnce([] {
    RegisterVectors();
    RegisterQuaternion();
    RegisterColorAndRect();
    RegisterMathfAndRandom();
    RegisterScene();
    RegisterTransform();
    RegisterColor32AndMatrix4x4();
    RegisterUiLayout();
    RegisterUiAssets();
    RegisterUiGraphics();
    RegisterUiEvents();
    RegisterRenderData();
    RegisterParticles();
    RegisterScrollViews();
    RegisterTweens();
    RegisterMotion();
    RegisterTimeAndDevice();
    RegisterFrameworkEntry();
    RegisterEvents();
    RegisterProcedures();
    RegisterSettingsAndLocalization();
    RegisterDataManagers();
    RegisterNetwork();
    RegisterWebTransfers();
    RegisterDebugger();
    RegisterResourceUpdates();
    RegisterAssetLoading();
    RegisterUIAndObjectPools();
    RegisterSoundPlaying();
    RegisterEntities();
    RegisterManagers();
    RegisterComponentTypes();
  });
}

}  // namespace exports
